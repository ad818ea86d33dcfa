// The text builder end to end: spacing around names, collapsed blanks, digit
// spacing, marked units, the capital prompt, and which parts of the output
// array it writes.
#include <cstring>

#include "conversion/conversion_fixture.h"

namespace nrv::test {
namespace {

// A small case that shows every step of a conversion: A (capital, class 2),
// a comma (named, class 4), a blank (class 0) and the digits 1 and 2
// (class 3), at level 4.
const std::vector<FixtureRecord> kWorkedCase = {
    {u' ', N, 0, u"space", u""}, {u',', N, 4, u"comma", u""}, {u'1', N, 3, u"one", u""},
    {u'2', N, 3, u"two", u""},   {u'A', C | N, 2, u"a", u""},
};

class WorkedCase : public StartedLibrary {};

TEST_F(WorkedCase, WithoutCharacterSetsEverythingIsNamed) {
    start(kWorkedCase);
    ASSERT_EQ(lib().SetPunctuation(4), 0);
    EXPECT_EQ(convert(u"A, 12"), u" Caps  a  comma  one  two ");
}

TEST_F(WorkedCase, WithLettersAndDigitsPlainAndDigitPairs) {
    start(kWorkedCase);
    ASSERT_EQ(lib().SetPunctuation(4), 0);
    ASSERT_EQ(lib().SetNumbers(2), 0);
    lib().SetCharacterRanges(nullptr, nullptr, udt(u"A0123456789"));
    EXPECT_EQ(convert(u"A, 12"), u"A comma 12 ");
}

// Units that cover each rule of the builder: x and y read as themselves,
// 1..5 digits, a blank, + a name "pk", % a capital with the name "mq " that
// ends in a blank, & a marked unit.  Level 1 names class 8.
const std::vector<FixtureRecord> kExamples = {
    {u' ', 0, 0, u"space", u""}, {u'%', C | N, 8, u"mq ", u""}, {u'&', 0, 8, u"amp", u""},
    {u'+', N, 8, u"pk", u""},    {u'1', N, 3, u"one", u""},     {u'2', N, 3, u"two", u""},
    {u'3', N, 3, u"three", u""}, {u'4', N, 3, u"four", u""},    {u'5', N, 3, u"five", u""},
    {u'x', N, 2, u"ex", u""},    {u'y', N, 2, u"why", u""},     {u'~', N, 99, u"tilde", u""},
};

struct BuilderCase {
    const char* description;
    const char16_t* text;
    int32_t numbers_mode;
    const char16_t* expected;
};

const BuilderCase kBuilderCases[] = {
    {"a run of blanks collapses; a char after it gets one more", u"x  y", 0, u"x  y"},
    {"a blank after a name writes nothing", u"+ x", 0, u" pk  x"},
    {"a char after a name stands two blanks after it", u"+x", 0, u" pk  x"},
    {"a marked unit keeps the break of the name before it", u"+&x", 0, u" pk [&] x"},
    {"capital prompt, and a name ending in a blank gets no other", u"%", 0, u" Caps  mq "},
    {"digits as they are", u"123x", 0, u"123x"},
    {"digits spaced singly", u"123x", 1, u" 1 2 3x"},
    {"digits in pairs; a char ends the open pair", u"123x", 2, u"12 3x"},
    {"a pair begun before a blank is completed after it", u"123 45", 2, u"12 3 4 5"},
    {"a digit after a name gets no blank", u"+1", 0, u" pk 1"},
    {"blanks at the start collapse", u"  x", 0, u"  x"},
    {"odd digits at the end", u"123", 2, u"12 3"},
    {"even digits at the end", u"12", 2, u"12 "},
    {"a digit pair is not closed by a name", u"1+2", 2, u"1 pk 2 "},
    {"a unit without a column is dropped", u"x~y", 0, u"xy"},
    {"a unit without a record is dropped", u"xzy", 0, u"xy"},
};

class BuilderRules : public StartedLibrary {};

TEST_F(BuilderRules, WorkedExamples) {
    start(kExamples);
    ASSERT_EQ(lib().SetPunctuation(1), 0);
    lib().SetCharacterRanges(nullptr, nullptr, udt(u"xy12345"));
    for (const BuilderCase& c : kBuilderCases) {
        ASSERT_EQ(lib().SetNumbers(c.numbers_mode), 0);
        EXPECT_EQ(escaped(convert(c.text)), escaped(c.expected)) << c.description;
    }
}

TEST_F(BuilderRules, TheFirstNulEndsTheText) {
    start(kExamples);
    lib().SetCharacterRanges(nullptr, nullptr, udt(u"xy"));
    EXPECT_EQ(escaped(convert(std::u16string(u"x\0y", 3))), "x");
}

TEST_F(BuilderRules, EmptyPromptAndEmptyName) {
    write_file(module_ / "udt01033.ini", "CAPITAL=\"\"");
    start({{u'%', C | N, 8, u"mq", u""}, {u'+', N, 8, u"", u""}, {u'x', N, 2, u"ex", u""}});
    ASSERT_EQ(lib().SetPunctuation(1), 0);
    lib().SetCharacterRanges(nullptr, nullptr, udt(u"x"));
    EXPECT_EQ(escaped(convert(u"%")), escaped(u"  mq ")) << "blank, no prompt, its blank, the name";
    // An empty name writes its leading blank only, and counts as a break.
    EXPECT_EQ(escaped(convert(u"+x")), escaped(u"  x"));
    EXPECT_EQ(escaped(convert(u"+ +")), escaped(u"  ")) << "a name is always preceded by a blank";
}

TEST_F(BuilderRules, ConversionModeFiveReadsSecondNames) {
    start({{u' ', N, 0, u"space", u"blank"}, {u'x', N, 2, u"ex", u"letter ex"}});
    EXPECT_EQ(escaped(convert(u"x x", 5)), escaped(u" letter ex  blank  letter ex "));
}

// Every item of the output array starts as this sentinel, so that the test
// sees exactly which fields the builder wrote.
constexpr UdtItem kSentinel = {0xEEEE, 0xBBBB, 0x5A5A5A5A};

struct AttributeCase {
    const char* description;
    const char16_t* text;
    int32_t numbers_mode;
    // Per produced item: 0 or 2 where the attribute must be written, -1 where
    // it must keep the sentinel.
    std::vector<int32_t> attributes;
    bool sets_attribute_past_end;  // the last units produced nothing
};

const AttributeCase kAttributeCases[] = {
    {"the second blank sets the attribute of the item after the first",
     u"x  y",
     0,
     {0, 0, 0, -1},
     false},
    {"a name writes only its leading blank's attribute", u"+", 0, {0, -1, -1, -1}, false},
    {"a marked unit gets attribute 2", u"+&", 0, {0, -1, -1, -1, 2}, false},
    {"single spacing leaves the digit's attribute", u"1", 1, {0, -1}, false},
    {"the blank closing a pair keeps the sentinel", u"12", 2, {0, 0, -1}, false},
    {"a text ending in a dropped unit", u"xz", 0, {0}, true},
    {"a text ending in a collapsed blank", u"x  ", 0, {0, 0}, true},
    {"a text of dropped units", u"zz", 0, {}, true},
};

TEST_F(BuilderRules, AttributesAndSpareBytes) {
    start(kExamples);
    ASSERT_EQ(lib().SetPunctuation(1), 0);
    lib().SetCharacterRanges(nullptr, nullptr, udt(u"xy12345"));
    for (const AttributeCase& c : kAttributeCases) {
        ASSERT_EQ(lib().SetNumbers(c.numbers_mode), 0);
        std::u16string text(c.text);
        int32_t count = lib().CreateUDTString(udt(text), nullptr, 0);
        ASSERT_EQ(count, static_cast<int32_t>(c.attributes.size())) << c.description;
        std::vector<UdtItem> items(c.attributes.size() + 4, kSentinel);
        ASSERT_EQ(lib().CreateUDTString(udt(text), items.data(), 0), count) << c.description;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].reserved, kSentinel.reserved) << c.description << " item " << i;
            int32_t want = i < c.attributes.size()                                 ? c.attributes[i]
                           : i == c.attributes.size() && c.sets_attribute_past_end ? 0
                                                                                   : -1;
            EXPECT_EQ(items[i].attribute, want < 0 ? kSentinel.attribute : want)
                << c.description << " item " << i;
            if (i >= c.attributes.size()) {
                EXPECT_EQ(items[i].unit, kSentinel.unit) << c.description << " item " << i;
            }
        }
    }
}

TEST_F(BuilderRules, EmptyTextTouchesNoItemAndStillSetsTheMode) {
    start({{u'x', N, 2, u"ex", u"letter ex"}});
    UdtItem item = kSentinel;
    EXPECT_EQ(lib().CreateUDTString(udt(u""), &item, 5), 0);
    EXPECT_EQ(std::memcmp(&item, &kSentinel, sizeof item), 0);
    // The mode set by the empty call holds for nothing else: each call sets its own.
    EXPECT_EQ(escaped(convert(u"x", 0)), escaped(u" ex "));
}

}  // namespace
}  // namespace nrv::test
