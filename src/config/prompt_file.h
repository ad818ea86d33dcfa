// The prompt file udt%05d.ini: created with a prompt when missing, and read
// for its CAPITAL value, the prompt a reader takes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nrv {

// The longest prompt: a longer value is cut to its first units, as the
// replacement file's values are, before its escapes are decoded.  Spoken
// before every capital's name, a prompt of this length already makes a
// capital take a thousand items.
inline constexpr std::size_t kMostPromptUnits = 511;

// The path of the prompt file of language in folder, as a new string:
// folder, the separator, udt, the number in five digits (a minus sign among
// them) and .ini.  Null when memory runs out.
char16_t* PromptFilePath(const char16_t* folder, std::int32_t language);

// Creates the file with its default content, prompt as the CAPITAL value,
// when nothing exists under path; an existing file is never changed.
void CreatePromptFile(const char16_t* path, const char16_t* prompt);

// Reads the file's CAPITAL value: false when the file cannot be opened or
// read; otherwise true, with *prompt the value (escapes decoded) as a new
// string, or null when the file holds none.
bool ReadPromptFile(const char16_t* path, char16_t** prompt);

}  // namespace nrv
