// The reading settings (punctuation level and its custom row, numbers mode,
// character sets), the ActionMatrix built from them, and ClassifyChar.
#include "convert/reading_settings.h"
#include "api/library_state.h"
#include "convert/char_info.h"
#include "platform/allocator.h"

namespace nrv {
namespace {

// One digit per CharClass 0..11 for levels 0..5; level 5 is the custom row.
constexpr const char16_t* kFixedRows[kLevelCount] = {
    u"011111111111", u"011111112111", u"011112122111",
    u"011112122211", u"021122222211", u"000000000000",
};

std::int32_t action_of_digit(char16_t digit) {
    switch (digit) {
        case u'0':
            return ActionBlank;
        case u'1':
            return ActionChar;
        case u'2':
            return ActionName;
        default:
            return ActionAltName;  // '3' and every other unit
    }
}

void fill_row(ReadingSettings& settings, int level, const char16_t* row) {
    for (int c = 0; c < kClassCount; ++c) {
        settings.action_matrix[level][c] = action_of_digit(row[c]);
    }
}

// Replaces *slot with a copy of s, or with nothing when s is absent or empty
// (or memory runs out).
void replace_set(char16_t*& slot, const char16_t* s) {
    release(slot);
    slot = (s != nullptr && s[0] != 0) ? copy_string(s) : nullptr;
}

// KnownChars: the units of PlainChars, then MarkChars, then BlankChars.
char16_t* join_known_chars() {
    const char16_t* parts[] = {library_state.plain_chars, library_state.mark_chars,
                               library_state.blank_chars};
    std::size_t total = 0;
    for (const char16_t* p : parts) total += p != nullptr ? string_length(p) : 0;
    char16_t* joined = new_string(total);
    if (joined == nullptr) return nullptr;
    std::size_t n = 0;
    for (const char16_t* p : parts) {
        for (; p != nullptr && *p != 0; ++p) joined[n++] = *p;
    }
    return joined;
}

}  // namespace

void FillActionMatrix(ReadingSettings& settings) {
    for (int level = 0; level < kLevelCount; ++level) fill_row(settings, level, kFixedRows[level]);
}

void FillCustomRow(ReadingSettings& settings, const char16_t* row) {
    fill_row(settings, kLevelCount - 1, row);
}

void BuildActionMatrix() {
    FillActionMatrix(library_state);
    SettingsChanged();
}

std::int32_t ClassifyChar(std::uint32_t unit, std::uint8_t flags, std::int32_t char_class) {
    return Classify(library_state, unit, flags, char_class);
}

namespace {

// The classification, with in(set) saying whether the text's unit (or every
// unit of a code point or a sequence) is a member of set.
template <class In>
std::int32_t classify_by(const ReadingSettings& s, In in, std::uint8_t flags,
                         std::int32_t char_class) {
    if (s.conversion_mode == 4) {
        if ((flags & NameFlag) != 0) return ActionName;
        return in(s.mark_set) ? ActionMarked : ActionName;
    }
    if (s.conversion_mode == 5) return ActionAltName;

    // A class without a column, or a level outside the matrix, has no cell.
    if (static_cast<std::uint32_t>(char_class) >= kClassCount ||
        static_cast<std::uint32_t>(s.punctuation_level) >= kLevelCount) {
        return ActionDrop;
    }
    std::int32_t cell = s.action_matrix[s.punctuation_level][char_class];
    switch (cell) {
        case ActionChar:
            if (!in(s.known_set)) return ActionName;
            return in(s.blank_set) ? ActionBlank : ActionChar;
        case ActionName:
            return (flags & NameFlag) != 0 ? ActionName : ActionMarked;
        default:
            return cell;
    }
}

}  // namespace

std::int32_t Classify(const ReadingSettings& s, std::uint32_t unit, std::uint8_t flags,
                      std::int32_t char_class) {
    return classify_by(
        s, [unit](const CharSet& set) { return set.contains(unit); }, flags, char_class);
}

std::int32_t ClassifyUnits(const ReadingSettings& s, const char16_t* units, std::size_t length,
                           std::uint8_t flags, std::int32_t char_class) {
    const auto every_unit_in = [units, length](const CharSet& set) {
        for (std::size_t i = 0; i < length; ++i) {
            if (!set.contains(units[i])) return false;
        }
        return true;
    };
    return classify_by(s, every_unit_in, flags, char_class);
}

std::int32_t SetPunctuationLevel(std::int32_t level) {
    if (static_cast<std::uint32_t>(level) >= kLevelCount) return 1;
    library_state.punctuation_level = level;
    return 0;
}

std::int32_t SetNumbersMode(std::int32_t mode) {
    if (static_cast<std::uint32_t>(mode) > 2) return 1;
    library_state.numbers_mode = mode;
    return 0;
}

std::int32_t SetCustomRow(const char16_t* row) {
    if (row == nullptr) return 1;
    std::size_t n = 0;
    while (n <= kClassCount && row[n] != 0) ++n;
    if (n != kClassCount) return 1;
    fill_row(library_state, kLevelCount - 1, row);
    SettingsChanged();
    return 0;
}

std::int32_t SetCharacterSets(const char16_t* mark, const char16_t* blank, const char16_t* plain) {
    LibraryState& s = library_state;
    replace_set(s.blank_chars, blank);
    replace_set(s.mark_chars, mark);
    replace_set(s.plain_chars, plain);
    release(s.known_chars);
    s.known_chars = join_known_chars();
    RebuildCharSets();
    return 0;
}

void RebuildCharSets() {
    LibraryState& s = library_state;
    s.blank_set.clear();
    s.blank_set.add(s.blank_chars);
    s.mark_set.clear();
    s.mark_set.add(s.mark_chars);
    s.known_set.clear();
    s.known_set.add(s.known_chars);
    SettingsChanged();
}

}  // namespace nrv
