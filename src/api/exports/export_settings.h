// The nine exports' settings: the setting functions behind SetPunctuation,
// SetNumbers, SetCustomPunctuation and SetCharacterRanges, which write the
// process-wide LibraryState, the ActionMatrix that Init builds, and
// ClassifyChar, which classifies under them.  Each setter returns what its
// export returns: 0 accepted, 1 rejected (SetCharacterSets always 0).
#pragma once

#include <cstdint>

namespace nrv {

std::int32_t SetPunctuationLevel(std::int32_t level);
std::int32_t SetNumbersMode(std::int32_t mode);
std::int32_t SetCustomRow(const char16_t* row);
std::int32_t SetCharacterSets(const char16_t* mark, const char16_t* blank, const char16_t* plain);

// The classification: the CharAction of a unit with its record's flags and
// class, under the reading settings and the ConversionMode in force.
std::int32_t ClassifyChar(std::uint32_t unit, std::uint8_t flags, std::int32_t char_class);

// Fills all six rows of the ActionMatrix from the built-in rows.
void BuildActionMatrix();

// Makes the membership sets match the character set strings again, after
// those strings were changed (SetCharacterSets, the last Close).
void RebuildCharSets();

}  // namespace nrv
