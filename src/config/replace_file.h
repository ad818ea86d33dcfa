// The replacement file udt_replace.ini: section settings, keys Replace and
// Substitute.
#pragma once

namespace nrv {

// Reads key of section settings from the file at path; a non-empty value
// (at most 511 units) is stored as a new string in value, which otherwise
// keeps what it holds.
void ReadSetting(const char16_t* key, const char16_t* path, char16_t*& value);

}  // namespace nrv
