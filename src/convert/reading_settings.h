// The setting functions behind the exports SetPunctuation, SetNumbers,
// SetCustomPunctuation and SetCharacterRanges.  Each returns what its export
// returns: 0 accepted, 1 rejected (SetCharacterSets always 0).
#pragma once

#include <cstdint>

namespace nrv {

std::int32_t SetPunctuationLevel(std::int32_t level);
std::int32_t SetNumbersMode(std::int32_t mode);
std::int32_t SetCustomRow(const char16_t* row);
std::int32_t SetCharacterSets(const char16_t* mark, const char16_t* blank, const char16_t* plain);

// Makes the membership sets match the character set strings again, after
// those strings were changed (SetCharacterSets, the last Close).
void RebuildCharSets();

}  // namespace nrv
