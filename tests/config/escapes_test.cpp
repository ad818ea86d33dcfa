/*
 * Checks that DecodeEscapes turns a backslash and up to four units behind it into one unit,
 * working in place on a string that ends in NUL. The first test runs a table of inputs and
 * compares the text up to the first NUL. The second puts guard units behind the terminator and
 * checks that they survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/escapes.h"

namespace nrv {
namespace {

struct EscapeCase {
    const char* description;
    std::u16string input;
    std::u16string expected;  // up to the first NUL
};

const EscapeCase kEscapeCases[] = {
    {"four digits", u"\\0041", u"A"},
    {"an escape between text", u"ab\\0020cd", u"ab cd"},
    {"the units after the digits go with them", u"\\41zz", u"A"},
    {"a decoded backslash is not decoded again", u"\\005C0041", u"\\0041"},
    {"a minus sign negates", u"\\-001", u"\uFFFF"},
    {"a 0x prefix", u"\\0x41", u"A"},
    {"no digits give a NUL that ends the string", u"ab\\zzzzcd", u"ab"},
    {"a string without a backslash", u"plain text", u"plain text"},
    {"leading white space and a plus sign", u"\\ +41x", u"Ax"},
    {"small letters as digits", u"\\00e9", u"\u00E9"},
    {"two escapes in a row", u"\\0048\\0069!", u"Hi!"},
    {"only the low 16 bits of a negative number", u"\\-0x1", u"\uFFFF"},
    {"a double quote", u"say \\0022hi\\0022", u"say \"hi\""},
    {"three units before the end are all read", u"ab\\041", u"abA"},
    {"one unit before the end", u"ab\\7", u"ab\u0007"},
    {"a backslash at the very end", u"ab\\", u"ab"},
    {"an empty string", u"", u""},
};

TEST(DecodeEscapes, DecodesEachEscapeIntoOneUnit) {
    for (const EscapeCase& c : kEscapeCases) {
        std::u16string s = c.input;
        DecodeEscapes(s.data());
        // Decoding shortens the text but not s, so c_str() is used to stop at the first NUL and
        // leave old units behind it out.
        EXPECT_EQ(std::u16string(s.c_str()), c.expected) << c.description;
    }
}

TEST(DecodeEscapes, NeverReadsOrWritesPastTheTerminator) {
    // Guard units behind the terminator must be neither read as digits nor
    // moved into the string.
    for (const char16_t* input : {u"\\", u"\\4", u"\\41", u"\\041", u"x\\0041"}) {
        std::u16string s = std::u16string(input) + u'\0' + u"4142";
        // The tail is the terminator and the guard units, "4142", which would pass as digits.
        std::u16string tail = s.substr(s.find(u'\0'));
        DecodeEscapes(s.data());
        // The length before decoding gives the terminator's old place.
        std::size_t end = std::char_traits<char16_t>::length(input);
        EXPECT_EQ(s.substr(end), tail) << "input length " << end;
    }
    // A null pointer must simply return; a crash would fail the test.
    DecodeEscapes(nullptr);
}

}  // namespace
}  // namespace nrv
