// The prompt file udt%05d.ini: created with the CapsPrompt in force when
// missing, and read for the CAPITAL value that becomes the CapsPrompt.
#pragma once

#include <cstddef>

namespace nrv {

// The longest prompt: a longer value is cut to its first units, as the
// replacement file's values are, before its escapes are decoded.  Spoken
// before every capital's name, a prompt of this length already makes a
// capital take a thousand items.
inline constexpr std::size_t kMostPromptUnits = 511;

// Creates the file with its default content when nothing exists under path;
// an existing file is never changed.
void CreatePromptFile(const char16_t* path);

// Reads the file and updates CapsPrompt and SavedCapsPrompt; a file that
// cannot be opened or read changes nothing.
void ReadCapsPrompt(const char16_t* path);

// Reads the file's CAPITAL value: false when the file cannot be opened or
// read; otherwise true, with *prompt the value (escapes decoded) as a new
// string, or null when the file holds none.
bool ReadPromptFile(const char16_t* path, char16_t** prompt);

}  // namespace nrv
