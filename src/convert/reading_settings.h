// The reading settings of one reader (the nine exports' or an engine
// reader's): the values a conversion reads, the bounds each setting takes,
// which both faces' setters check, the ActionMatrix built from them, and
// the classification, which reads them.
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

// The values a numeric setting takes, least..most, and its default.
struct SettingBounds {
    std::int64_t least = 0;
    std::int64_t most = 0;
    std::int64_t default_value = 0;
};
inline constexpr bool Within(const SettingBounds& bounds, std::int64_t value) {
    return value >= bounds.least && value <= bounds.most;
}

// The bounds of the settings, which both faces' setters check.  A level is
// 0..5 (5 the custom row), a numbers mode 0..2 (as written, one by one, in
// pairs), and a custom row one unit per class, none of them 0.
inline constexpr SettingBounds kLevelBounds{0, kLevelCount - 1, 0};
inline constexpr SettingBounds kNumbersModeBounds{0, 2, 0};
inline constexpr bool IsPunctuationLevel(std::int32_t level) {
    return Within(kLevelBounds, level);
}
inline constexpr bool IsNumbersMode(std::int32_t mode) {
    return Within(kNumbersModeBounds, mode);
}
bool IsCustomRow(const char16_t* row, std::size_t length);

}  // namespace nrv
