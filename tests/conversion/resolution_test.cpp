// Resolution of units without a record of their own through the pseudo-code
// records, and the '_' rule for names reached that way.
#include "conversion/conversion_fixture.h"

namespace nrv::test {
namespace {

// Every record is class 2, so with no character sets every unit is named.
const std::vector<FixtureRecord> kFallbackTable = {
    {0x0041, N, 2, u"own_a", u""},
    {0x4E00, N, 2, u"own_ideograph", u""},  // inside a fallback range
    {0x10000, N, 2, u"other_character", u""},
    {0x1001B, N, 2, u"cjk__ideograph", u""},
    {0x1001C, N, 2, u"hangul", u""},
    {0x1001D, N, 2, u"surrogate", u""},
    {0x1001E, N, 2, u"private_use", u""},
};

struct RangeCase {
    char16_t unit;
    const char16_t* name;
};

const RangeCase kRangeCases[] = {
    {0x3400, u"cjk  ideograph"},  {0x9FA5, u"cjk  ideograph"},  {0xF900, u"cjk  ideograph"},
    {0xFA2D, u"cjk  ideograph"},  {0x33FF, u"other character"}, {0x9FA6, u"other character"},
    {0xFA2E, u"other character"}, {0xAC00, u"hangul"},          {0xD7A3, u"hangul"},
    {0xD7A4, u"other character"}, {0xE000, u"private use"},     {0xF8FF, u"private use"},
    {0x0042, u"other character"}, {0x0041, u"own_a"},           {0x4E00, u"own_ideograph"},
};

class Resolution : public StartedLibrary {};

TEST_F(Resolution, RangeBoundsAreInclusiveAndOwnRecordsWin) {
    start(kFallbackTable);
    for (const RangeCase& c : kRangeCases) {
        std::u16string expected(1, u' ');
        expected.append(c.name).push_back(u' ');
        EXPECT_EQ(escaped(convert(std::u16string(1, c.unit))), escaped(expected))
            << "unit " << std::hex << static_cast<unsigned>(c.unit);
    }
}

TEST_F(Resolution, EachUnitOfASurrogatePairResolvesByItself) {
    start(kFallbackTable);
    EXPECT_EQ(escaped(convert(u"\U0001F600")), escaped(u" surrogate  surrogate "));
}

TEST_F(Resolution, FallbackIsLookedUpAfreshForEveryUnit) {
    start(kFallbackTable);
    // The same unit twice takes the '_' rule both times; an own record
    // between them keeps its '_'.
    EXPECT_EQ(escaped(convert(u"\uE000A\uE000")), escaped(u" private use  own_a  private use "));
}

TEST_F(Resolution, OnlyNamingActionsDecodeANameAndTheUnitIsWritten) {
    start(kFallbackTable);
    // Known and plain: the pseudo-code record's class cell reads the unit
    // itself, which is written as the unit, never as the pseudo-code.
    lib().SetCharacterRanges(nullptr, nullptr, udt(u"\u3400"));
    EXPECT_EQ(escaped(convert(u"\u3400")), escaped(u"\u3400"));
    lib().SetCharacterRanges(nullptr, udt(u"\u3400"), udt(u"A"));
    EXPECT_EQ(escaped(convert(u"A\u3400\u3400A")), "A  A") << "read as a blank";
}

TEST_F(Resolution, WithoutTheDefaultRecordOtherUnitsAreDropped) {
    start({{0x0041, N, 2, u"a", u""}, {0x1001B, N, 2, u"ideograph", u""}});
    EXPECT_EQ(escaped(convert(u"B\u3400A\u0020")), escaped(u" ideograph  a "));
}

}  // namespace
}  // namespace nrv::test
