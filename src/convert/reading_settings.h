// The reading settings: the setting functions behind the exports
// SetPunctuation, SetNumbers, SetCustomPunctuation and SetCharacterRanges,
// the ActionMatrix built from them, and ClassifyChar, which reads them.
// Each setter returns what its export returns: 0 accepted, 1 rejected
// (SetCharacterSets always 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/char_set.h"
#include "udt/udt_format.h"

namespace nrv {

inline constexpr int kLevelCount = 6;
inline constexpr int kClassCount = udt_format::kClassCount;

// The prompt in force until the prompt file gives another: five units, the
// last a blank.  Static, never released.
inline constexpr char16_t kBuiltInCapsPrompt[] = u"Caps ";

// What a conversion reads of its reader's settings.  The nine exports keep
// theirs in the process-wide LibraryState; each engine reader has its own.
struct ReadingSettings {
    std::int32_t punctuation_level = 0;
    std::int32_t numbers_mode = 0;
    std::int32_t conversion_mode = 0;

    // The sets as the classification tests them.
    CharSet blank_set;
    CharSet mark_set;
    CharSet known_set;

    // The replacement pair: the n-th unit of substitute_chars stands for the
    // n-th unit of replace_chars.  Both or neither, NUL-terminated.
    char16_t* replace_chars = nullptr;
    char16_t* substitute_chars = nullptr;

    // The CapsPrompt, NUL-terminated: kBuiltInCapsPrompt or an owned string.
    const char16_t* caps_prompt = kBuiltInCapsPrompt;

    // ActionMatrix[level][class]: the CharAction of each cell.
    std::int32_t action_matrix[kLevelCount][kClassCount] = {};
};

// The classification under the given settings: the CharAction of a unit
// with its record's flags and class.
std::int32_t Classify(const ReadingSettings& settings, std::uint32_t unit, std::uint8_t flags,
                      std::int32_t char_class);

// The classification of a code point or a sequence of the text, its units
// [units, units + length): a member of a set when each of its units is.
std::int32_t ClassifyUnits(const ReadingSettings& settings, const char16_t* units,
                           std::size_t length, std::uint8_t flags, std::int32_t char_class);

// Fills the six rows of settings' ActionMatrix from the built-in rows.
void FillActionMatrix(ReadingSettings& settings);

// Sets the custom row (level 5) of settings from twelve units.
void FillCustomRow(ReadingSettings& settings, const char16_t* row);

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
