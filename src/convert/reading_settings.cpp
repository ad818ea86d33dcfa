// The ActionMatrix built from the reading settings, and the classification.
#include "convert/reading_settings.h"

#include "convert/char_info.h"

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

}  // namespace

void FillActionMatrix(ReadingSettings& settings) {
    for (int level = 0; level < kLevelCount; ++level) fill_row(settings, level, kFixedRows[level]);
}

void FillCustomRow(ReadingSettings& settings, const char16_t* row) {
    fill_row(settings, kLevelCount - 1, row);
}

bool IsCustomRow(const char16_t* row, std::size_t length) {
    if (row == nullptr || length != kClassCount) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (row[i] == 0) return false;
    }
    return true;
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

}  // namespace nrv
