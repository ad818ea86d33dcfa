// Init and Close: starting and stopping the library, reference-counted.
#pragma once

#include <cstdint>

namespace nrv {

// Reads the prompt file at path and updates CapsPrompt and SavedCapsPrompt;
// a file that cannot be opened or read changes nothing.
void ReadCapsPrompt(const char16_t* path);

// Returns 0 started, 3 the language's table is not usable, 4 already started.
std::int32_t StartLibrary(const char16_t* data_folder, std::int32_t language);

// Counts a reference down; the last one destroys the table set and releases
// the character sets and the replacement pair.
void StopLibrary();

}  // namespace nrv
