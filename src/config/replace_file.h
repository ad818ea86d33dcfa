// The replacement file udt_replace.ini: section settings, keys Replace and
// Substitute.
#pragma once

namespace nrv {

// The path of the replacement file in folder, as a new string; null when
// memory runs out.
char16_t* ReplaceFilePath(const char16_t* folder);

// Reads key of section settings from the file at path; a non-empty value
// (at most 511 units) is stored as a new string in value, which otherwise
// keeps what it holds.
void ReadSetting(const char16_t* key, const char16_t* path, char16_t*& value);

// Reads both keys of the file at path, when something exists there, into
// replace and substitute (which start empty), and decodes their escapes
// only when both hold a value; a lone one stays as read, undecoded, and the
// text builder uses the pair only whole.
void ReadReplacementPair(const char16_t* path, char16_t*& replace, char16_t*& substitute);

}  // namespace nrv
