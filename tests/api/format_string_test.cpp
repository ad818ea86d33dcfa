/*
 * Checks FormatNewString, which builds a new string from a format and a list of strings and
 * numbers and gives null when it cannot.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/allocator.h"
#include "platform/format_string.h"

namespace nrv {
namespace {

// Frees the string when the scope ends, also when a failed ASSERT leaves the test early.
struct Owned {
    char16_t* s;
    ~Owned() { release(s); }
};

struct FormatCase {
    const char* description;
    const char16_t* format;
    const char16_t* folder;
    std::int32_t number;
    const char16_t* expected;
};

// The five in %05d is a least width that counts the sign: -1 gives -0001, while 100000 keeps its
// six digits. In the last row %d, %5d and %% are copied as they stand, and the number left unused
// is no error.
const FormatCase kCases[] = {
    {"prompt file of language 7", u"%s\\udt%05d.ini", u"C:\\lib", 7, u"C:\\lib\\udt00007.ini"},
    {"minus sign counts among the five", u"%s\\udt%05d.ini", u"C:\\lib", -1,
     u"C:\\lib\\udt-0001.ini"},
    {"five digits need no padding", u"%s\\udt%05d.ini", u"d", 1033, u"d\\udt01033.ini"},
    {"more than five digits", u"%s\\udt%05d.ini", u"d", 100000, u"d\\udt100000.ini"},
    {"the smallest integer", u"%s\\udt%05d.ini", u"d", INT32_MIN, u"d\\udt-2147483648.ini"},
    {"empty folder", u"%s\\udt%05d.ini", u"", 0, u"\\udt00000.ini"},
    {"other percent forms are copied", u"%s %d %5d %%", u"x", 0, u"x %d %5d %%"},
};

TEST(FormatNewString, FormatsStringsAndPaddedNumbers) {
    for (const FormatCase& c : kCases) {
        Owned result{FormatNewString(c.format, {c.folder, c.number})};
        ASSERT_NE(result.s, nullptr) << c.description;
        EXPECT_EQ(std::u16string(result.s), std::u16string(c.expected)) << c.description;
    }
}

TEST(FormatNewString, JoinsThreeStrings) {
    Owned joined{FormatNewString(u"%s%s%s", {u"ab", u"", u"c"})};
    ASSERT_NE(joined.s, nullptr);
    EXPECT_EQ(std::u16string(joined.s), u"abc");
}

// Null is the answer to a missing argument, a string where a number is due, a null string and a
// null format.
TEST(FormatNewString, ArgumentsThatDoNotFitGiveNone) {
    EXPECT_EQ(FormatNewString(u"%s%s", {u"a"}), nullptr);
    EXPECT_EQ(FormatNewString(u"%05d", {u"a"}), nullptr);
    EXPECT_EQ(FormatNewString(u"%s", {static_cast<const char16_t*>(nullptr)}), nullptr);
    EXPECT_EQ(FormatNewString(nullptr, {}), nullptr);
}

// The unchanged block count shows that the failed call keeps nothing.
TEST(FormatNewString, AllocationFailureGivesNone) {
    auto before = allocation_counters();
    fail_allocation(1, false);
    EXPECT_EQ(FormatNewString(u"%s", {u"a"}), nullptr);
    EXPECT_EQ(allocation_counters().live_blocks, before.live_blocks);
    // Ends the failure setting even if the call above made no allocation, so that it cannot reach
    // a later test.
    fail_allocation(0, false);
}

}  // namespace
}  // namespace nrv
