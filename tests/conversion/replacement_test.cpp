// The replacement step: units of Replace are converted as the unit at the
// same position of Substitute.
#include "conversion/conversion_fixture.h"

namespace nrv::test {
namespace {

// x and y are read as themselves, 1 is a digit, & is marked, + is named.
const std::vector<FixtureRecord> kTable = {
    {u'&', 0, 8, u"amp", u""}, {u'+', N, 8, u"plus", u""}, {u'1', N, 3, u"one", u""},
    {u'x', N, 2, u"ex", u""},  {u'y', N, 2, u"why", u""},
};

// One row per library start. A row's file is in place before Init, because the pair is read there
// and not at convert time.
struct ReplaceCase {
    const char* description;
    const char* file;  // udt_replace.ini, or null for none
    const char16_t* text;
    // Handed to convert unchanged. In mode 4 the pair is ignored, and x is named although the
    // character sets hold it, so "ax" gives " ex ".
    int32_t mode;
    const char16_t* expected;
};

// Neither a nor b has a record in kTable, so an unreplaced one vanishes from the output. That is
// how "ax" with only Replace set ends as "x", and how "ab" with the pair ab/x ends as "x".
const ReplaceCase kCases[] = {
    {"no replacement file", nullptr, u"ab", 0, u""},
    {"a substitute read as a char is written as the substitute",
     "[settings]\nReplace=ab\nSubstitute=xy\n", u"ab", 0, u"xy"},
    {"a unit twice in Replace takes its first position", "[settings]\nReplace=aa\nSubstitute=xy\n",
     u"a", 0, u"x"},
    {"no replacement in mode 4", "[settings]\nReplace=a\nSubstitute=x\n", u"ax", 4, u" ex "},
    {"Replace alone replaces nothing", "[settings]\nReplace=a\n", u"ax", 0, u"x"},
    {"Substitute alone replaces nothing", "[settings]\nSubstitute=x\n", u"ax", 0, u"x"},
    {"a shorter Substitute leaves the later units as they are",
     "[settings]\nReplace=ab\nSubstitute=x\n", u"ab", 0, u"x"},
    {"a substitute read as marked writes the input unit", "[settings]\nReplace=a\nSubstitute=&\n",
     u"a", 0, u"[a]"},
    {"a substitute read as a digit writes the input unit", "[settings]\nReplace=a\nSubstitute=1\n",
     u"a", 0, u"a"},
    {"a substitute read by name speaks the substitute's name",
     "[settings]\nReplace=a\nSubstitute=+\n", u"a", 0, u" plus "},
    {"escapes are decoded in both values", "[settings]\nReplace=\\0061\nSubstitute=\\0078\n", u"a",
     0, u"x"},
};

class Replacement : public StartedLibrary {};

TEST_F(Replacement, Cases) {
    for (const ReplaceCase& c : kCases) {
        // A fresh folder for each row keeps one row's udt_replace.ini from reaching the next.
        TempFolder module;
        if (c.file != nullptr) write_file(module / "udt_replace.ini", c.file);
        write_data_file(data_.path(), 1033, kTable);
        HostLibrary lib(module.path());
        ASSERT_EQ(lib.init(data_.path(), 1033), NRV_UDT_INIT_STARTED) << c.description;
        ASSERT_EQ(lib.SetPunctuation(1), 0);
        // Comes after Init, since a start drops the character sets. With x, y and 1 in the last
        // set, x is written as "x" instead of " ex ".
        lib.SetCharacterRanges(nullptr, nullptr, udt(u"xy1"));
        EXPECT_EQ(escaped(as_text(lib.convert(c.text, c.mode))), escaped(c.expected))
            << c.description;
        lib.Close();
    }
}

}  // namespace
}  // namespace nrv::test
