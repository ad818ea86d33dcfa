#include <gtest/gtest.h>

#include <string>

#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "convert/char_info.h"
#include "convert/reading_settings.h"
#include "support/core_state.h"

namespace nrv {
namespace {

class ReadingSettings : public ::testing::Test {
  protected:
    void SetUp() override { test::reset_library_state(); }
    void TearDown() override { test::reset_library_state(); }
};

// The row of a level as digits again: 0 blank, 1 char, 2 name, 3 alt name.
std::string row_digits(int level) {
    std::string digits;
    for (int c = 0; c < kClassCount; ++c) {
        switch (library_state.action_matrix[level][c]) {
            case ActionBlank:
                digits += '0';
                break;
            case ActionChar:
                digits += '1';
                break;
            case ActionName:
                digits += '2';
                break;
            case ActionAltName:
                digits += '3';
                break;
            default:
                digits += '?';
                break;
        }
    }
    return digits;
}

// What a listener relies on in the fixed levels: each level names what the
// level below it names and more, and blanks, letters, digits, other scripts
// and ideographs are never named at any of them.
TEST_F(ReadingSettings, FixedLevelsNameMoreAsTheyRise) {
    BuildActionMatrix();
    const int never_named[] = {0, 2, 3, 10, 11};
    for (int level = 0; level < 5; ++level) {
        for (int c : never_named) EXPECT_NE(row_digits(level)[c], '2') << level << " " << c;
        if (level == 0) continue;
        const std::string below = row_digits(level - 1), here = row_digits(level);
        int named_below = 0, named_here = 0;
        for (int c = 0; c < kClassCount; ++c) {
            if (below[c] == '2') {
                EXPECT_EQ(here[c], '2') << "level " << level << " class " << c;
            }
            named_below += below[c] == '2';
            named_here += here[c] == '2';
        }
        EXPECT_GT(named_here, named_below) << "level " << level;
    }
}

TEST_F(ReadingSettings, CustomRowReplacesRowFiveUntilTheMatrixIsRebuilt) {
    BuildActionMatrix();
    EXPECT_EQ(SetCustomRow(u"012301230123"), 0);
    EXPECT_EQ(row_digits(5), "012301230123");
    EXPECT_EQ(SetCustomRow(u"abcdefghijkl"), 0) << "letters read as the alternative name";
    EXPECT_EQ(row_digits(5), "333333333333");
    EXPECT_EQ(library_state.punctuation_level, 0) << "the level is not changed";
    BuildActionMatrix();
    EXPECT_EQ(row_digits(5), "000000000000");
}

TEST_F(ReadingSettings, RejectedCustomRowsChangeNothing) {
    BuildActionMatrix();
    ASSERT_EQ(SetCustomRow(u"222222222222"), 0);
    const char16_t* rejected[] = {nullptr, u"", u"22222222222", u"2222222222222"};
    for (const char16_t* row : rejected) {
        EXPECT_EQ(SetCustomRow(row), 1);
        EXPECT_EQ(row_digits(5), "222222222222");
    }
}

TEST_F(ReadingSettings, SettersCheckTheirRange) {
    struct Case {
        std::int32_t (*set)(std::int32_t);
        const std::int32_t* stored;
        std::int32_t highest;
    };
    const Case cases[] = {{SetPunctuationLevel, &library_state.punctuation_level, 5},
                          {SetNumbersMode, &library_state.numbers_mode, 2}};
    for (const Case& c : cases) {
        for (std::int32_t v = 0; v <= c.highest; ++v) {
            EXPECT_EQ(c.set(v), 0);
            EXPECT_EQ(*c.stored, v);
        }
        for (std::int32_t v : {c.highest + 1, -1, INT32_MIN, INT32_MAX}) {
            EXPECT_EQ(c.set(v), 1) << v;
            EXPECT_EQ(*c.stored, c.highest) << "a rejected value leaves the last accepted one";
        }
    }
}

// One row per cell and condition of the classification in the matrix modes.
struct ClassifyCase {
    const char* description;
    const char16_t* row;  // the custom row, used at level 5
    std::uint8_t flags;
    char16_t unit;
    std::int32_t expected;
};

TEST_F(ReadingSettings, ClassifyCharInTheMatrixModes) {
    // Class 0 is a blank cell, class 1 a char cell, class 2 a name cell and
    // class 3 an alternative-name cell.
    const ClassifyCase cases[] = {
        {"blank cell", u"012300000000", 0, u'x', ActionBlank},
        {"char cell, no known chars set", u"012300000000", 0, u'z', ActionName},
        {"char cell, known and blank", u"012300000000", 0, u'b', ActionBlank},
        {"char cell, known, not blank", u"012300000000", 0, u'p', ActionChar},
        {"char cell, marked counts as known", u"012300000000", 0, u'm', ActionChar},
        {"name cell with NameFlag", u"012300000000", NameFlag, u'x', ActionName},
        {"name cell without NameFlag", u"012300000000", CapitalFlag, u'x', ActionMarked},
        {"name cell ignores BlankChars", u"012300000000", 0, u'b', ActionMarked},
        {"alternative-name cell", u"012300000000", 0, u'x', ActionAltName},
    };
    const std::int32_t classes[] = {0, 1, 1, 1, 1, 2, 2, 2, 3};
    BuildActionMatrix();
    SetPunctuationLevel(5);
    SetCustomRow(cases[0].row);
    SetCharacterSets(u"m", u"b", u"p");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ClassifyCase& c = cases[i];
        EXPECT_EQ(ClassifyChar(c.unit, c.flags, classes[i]), c.expected) << c.description;
    }
}

TEST_F(ReadingSettings, FixedLevelsNameOrMarkTheirClasses) {
    BuildActionMatrix();
    SetCharacterSets(nullptr, nullptr, u"a");
    // Class 8 with a known unit: read as itself at level 0, named or marked
    // from level 1 on as NameFlag says.
    EXPECT_EQ(ClassifyChar(u'a', NameFlag, 8), ActionChar);
    SetPunctuationLevel(1);
    EXPECT_EQ(ClassifyChar(u'a', NameFlag, 8), ActionName);
    EXPECT_EQ(ClassifyChar(u'a', 0, 8), ActionMarked);
    // Class 0 is a blank at every fixed level; level 5 reads everything as
    // a blank until a custom row is set.
    for (std::int32_t level = 0; level < 6; ++level) {
        SetPunctuationLevel(level);
        EXPECT_EQ(ClassifyChar(u' ', 0, 0), ActionBlank) << level;
    }
    EXPECT_EQ(ClassifyChar(u'a', NameFlag, 8), ActionBlank);
}

TEST_F(ReadingSettings, ClassWithoutColumnIsDropped) {
    BuildActionMatrix();
    for (std::int32_t c : {12, 200, 255}) EXPECT_EQ(ClassifyChar(u'a', NameFlag, c), ActionDrop);
}

TEST_F(ReadingSettings, ConversionModesFourAndFiveIgnoreTheMatrix) {
    BuildActionMatrix();
    SetCharacterSets(u"a", nullptr, u"b");
    library_state.conversion_mode = 4;
    EXPECT_EQ(ClassifyChar(u'a', NameFlag, 2), ActionName) << "NameFlag wins over MarkChars";
    EXPECT_EQ(ClassifyChar(u'a', 0, 2), ActionMarked);
    EXPECT_EQ(ClassifyChar(u'A', 0, 2), ActionName) << "membership is exact";
    EXPECT_EQ(ClassifyChar(u'b', 0, 0), ActionName);
    library_state.conversion_mode = 5;
    EXPECT_EQ(ClassifyChar(u' ', 0, 0), ActionAltName);
    EXPECT_EQ(ClassifyChar(u'a', NameFlag, 99), ActionAltName);
}

TEST_F(ReadingSettings, CharacterSetsAreCopiedAndJoined) {
    char16_t mark[] = u"m";
    EXPECT_EQ(SetCharacterSets(mark, u"b", u"pq"), 0);
    mark[0] = u'x';
    EXPECT_EQ(std::u16string(library_state.known_chars), u"pqmb");
    EXPECT_EQ(std::u16string(library_state.mark_chars), u"m");

    EXPECT_EQ(SetCharacterSets(nullptr, u"b", u""), 0);
    EXPECT_EQ(library_state.mark_chars, nullptr);
    EXPECT_EQ(library_state.plain_chars, nullptr) << "an empty set is absent";
    EXPECT_EQ(std::u16string(library_state.known_chars), u"b");
    EXPECT_TRUE(library_state.known_set.contains(u'b'));
    EXPECT_FALSE(library_state.known_set.contains(u'm'));

    EXPECT_EQ(SetCharacterSets(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(library_state.known_chars), u"");
    EXPECT_FALSE(library_state.known_set.contains(u'b'));
}

}  // namespace
}  // namespace nrv
