// Where udt convert cuts a long line, and the UTF-8 reading that lets it
// take a line in blocks.
#include <gtest/gtest.h>

#include "text_pieces.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// Checks where a long UTF-16 text is cut, how many bytes at the end of a block belong to an
// unfinished UTF-8 sequence, and the conversion that appends UTF-8 to UTF-16 text. The last two
// judge a sequence cut short differently: the tail count gives the bytes to hold back, while the
// conversion reports a fault at the lead byte. A caller that reads in blocks therefore has to take
// the tail off before it converts.
TEST(TextPieces, ACutFallsJustAfterTheLastBlankRunWithinTheLimit) {
    static const struct {
        const char* description;
        std::u16string_view units;
        std::size_t limit;
        std::size_t expected;
    } kCases[] = {
        {"a text that fits is one piece", u"ab cd", 5, 5},
        {"just after the last blank before the limit", u"ab cd ef gh", 8, 6},
        {"after the whole run of blanks, not inside it", u"abc   defgh", 8, 6},
        {"a run that ends at the limit", u"abcdef  gh ij", 8, 8},
        {"a run that goes on past the limit: after the blank before it", u"abcd ef   gh", 8, 5},
        {"a run past the limit and no blank before: at the limit", u"abcdef   gh", 8, 8},
        {"a blank in the first half is not taken", u"a bcdefghijk", 8, 8},
        {"no blank: at the limit", u"abcdefghijk", 8, 8},
        {"no blank: before a pair that the limit would split", u"abcdefg\U0001F600xyz", 8, 7},
        {"a pair that ends at the limit stays whole", u"abcdef\U0001F600xyz", 8, 8},
    };
    // In "abcd ef   gh" the blanks stand at 4 and at 7 to 9. The second run crosses the limit of
    // 8, so the cut falls after the blank at 4 and gives 5. In "a bcdefghijk" a cut after the
    // blank would give 2, less than half of 8, so the piece takes all 8 units.
    for (const auto& c : kCases) {
        EXPECT_EQ(FirstPieceLength(c.units, c.limit), c.expected) << c.description;
    }
}

TEST(Utf8Blocks, AnUnfinishedSequenceAtTheEndIsKeptForTheNextBlock) {
    static const struct {
        const char* description;
        std::string_view bytes;
        std::size_t tail;
    } kCases[] = {
        {"ASCII", "abc", 0},
        {"a whole two-byte sequence", "a\xC3\xA9", 0},
        {"the lead of two bytes", "a\xC3", 1},
        {"two of three bytes", "a\xE4\xB8", 2},
        {"three of four bytes", "\xF0\x9F\x98", 3},
        {"a whole four-byte sequence", "\xF0\x9F\x98\x80", 0},
        {"a stray continuation byte is a fault, not a tail", "a\x80", 0},
        {"an invalid lead is a fault, not a tail", "a\xFF", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IncompleteUtf8Tail(c.bytes), c.tail) << c.description;
    }
}

TEST(Utf8Blocks, AppendingKeepsWhatWasThereAndReportsTheFirstBadByte) {
    std::u16string out = u"x";
    EXPECT_TRUE(AppendUtf8AsUtf16("a\xC3\xA9\xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, u"xa\u00E9\U0001F600");

    static const struct {
        const char* description;
        std::string_view bytes;
        std::size_t bad_at;
    } kBad[] = {
        {"a stray continuation byte", "ab\x80", 2},
        {"a lead without its continuation", "ab\xC3(", 2},
        {"a sequence cut by the end", "ab\xE4\xB8", 2},
        {"an overlong form", "\xC0\x80", 0},
        {"an encoded surrogate", "a\xED\xA0\x80", 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
    };
    for (const auto& c : kBad) {
        std::u16string units = u"x";
        // 99 is none of the expected offsets, so a call that fails without setting bad_at is
        // noticed.
        std::size_t bad_at = 99;
        EXPECT_FALSE(AppendUtf8AsUtf16(c.bytes, units, &bad_at)) << c.description;
        EXPECT_EQ(bad_at, c.bad_at) << c.description;
        // What came before the fault stays appended after the x. Widening each byte to one unit is
        // right only because those bytes are ASCII in each case.
        EXPECT_EQ(units, u"x" + std::u16string(c.bytes.begin(),
                                               c.bytes.begin() + static_cast<long>(c.bad_at)))
            << c.description;
    }
}

}  // namespace
}  // namespace nrv::udt_tool
