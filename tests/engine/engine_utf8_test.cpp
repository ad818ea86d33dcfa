// UTF-8 in and out: exact results on a small language (other scripts,
// emoji, names, marks, lone surrogates), every kind of ill-formed byte with
// its offset, the capacity rule at a character's border, and agreement with
// nrv_convert_positions on the corpus in every reading case, with the
// reading options off and on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_support.h"
#include "support/fixture_data.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

// The fill values go into the output buffers before a call. An entry that still holds its fill
// value afterwards was not written, which is how the tests below check both that a refused call
// writes nothing and that a short buffer is not overrun.
constexpr char kUntouched = '\x5A';
constexpr std::uint8_t kUntouchedAttribute = 0xA5;
// About 3.7 billion, far beyond the length of any text built here, so a position that a filling
// call skipped also fails the corpus test's check that each position lies inside the text.
constexpr std::uint32_t kUntouchedPosition = 0xDEADBEEF;

// The UTF-8 form of a code point.
std::string utf8_of(std::uint32_t c) {
    // The ranges are tried from the shortest form up, so each code point gets its shortest
    // encoding: U+00E9 is past 0x7F and becomes C3 A9. Surrogate values are not refused here and
    // would come out as three bytes, so callers must replace them first or drop the text.
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The top four bits go into the lead byte and six bits into each byte after it: U+20AC
        // gives E2 82 AC.
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bits lead and three groups of six follow: U+1F600 gives F0 9F 98 80.
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// One conversion's result, from the engine or worked out by expected_utf8, so that the two can be
// compared field by field. Entry i of attributes and of positions belongs to byte i of out. The
// offset in bad has a meaning only when status is NRV_E_BAD_UTF8.
struct Utf8Converted {
    nrv_status status = NRV_OK;
    std::size_t size = 0;
    std::string out;
    std::vector<std::uint8_t> attributes;
    std::vector<std::uint32_t> positions;
    std::size_t bad = 0;
};

// Sizes, then fills exactly size bytes, attributes and positions; the
// filling call must give the size the sizing call gave.
Utf8Converted convert_utf8(nrv_reader* reader, const std::string& text, std::uint32_t flags = 0) {
    Utf8Converted c;
    // Null outputs with capacity 0 ask for the size alone; a bad sequence is already reported by
    // this call.
    c.status = nrv_convert_utf8(reader, text.data(), text.size(), flags, nullptr, nullptr, nullptr,
                                0, &c.size, &c.bad);
    // After a refused sizing call the three outputs stay empty, so callers check status before
    // they compare.
    if (c.status != NRV_OK) return c;
    // The buffers have exactly the size just reported, with no spare room, so the filling call
    // succeeds only if both calls agree on it. For an empty result the vectors' data() may be
    // null, but that of a std::string is not.
    c.out.assign(c.size, kUntouched);
    c.attributes.assign(c.size, kUntouchedAttribute);
    c.positions.assign(c.size, kUntouchedPosition);
    std::size_t filled = 0;
    c.status = nrv_convert_utf8(reader, text.data(), text.size(), flags, c.out.data(),
                                c.attributes.data(), c.positions.data(), c.size, &filled, &c.bad);
    EXPECT_EQ(filled, c.size) << "the filling call's size";
    return c;
}

// The output grouped by source offset: "[n]" before the bytes of the
// character at byte n of the text, a marked byte run in braces.
std::string grouped(const Utf8Converted& c) {
    // Walks the bytes once and compares each position with the one before it. A new group starts
    // where the position changes, so bytes from one source character share one "[n]" even when
    // several names or blanks came out of it.
    std::string s;
    bool in_mark = false;
    for (std::size_t i = 0; i < c.out.size(); ++i) {
        const bool marked = c.attributes[i] == NRV_ATTRIBUTE_MARKED;
        // The brace is closed before the next "[n]" is written, also when the next byte is marked
        // too but comes from another character. Two marked characters at offsets 1 and 2 therefore
        // read "[1]{*}[2]{*}". in_mark is false at byte 0, so i - 1 is not evaluated there.
        if (in_mark && (!marked || c.positions[i] != c.positions[i - 1])) s += '}';
        if (i == 0 || c.positions[i] != c.positions[i - 1]) {
            s += '[';
            s += std::to_string(c.positions[i]);
            s += ']';
        }
        if (marked && (!in_mark || c.positions[i] != c.positions[i - 1])) s += '{';
        in_mark = marked;
        s += c.out[i];
    }
    // A mark that runs to the last byte has no following byte to close it.
    if (in_mark) s += '}';
    return s;
}

// The small language with a few characters beyond ASCII: é and the euro
// sign with records of their own, ideographs and surrogates through their
// groups' records (letters: read as themselves at level 0, named at 4),
// and every other character by the name "other" from level 4 on.
std::vector<FixtureRecord> wider_language() {
    // The names and levels here are what the expected strings below spell out, so a change to a
    // record changes those strings too. The '*' inherited from the small language has no NameFlag
    // and supplies the marked unit.
    std::vector<FixtureRecord> records = small_language();
    records.push_back({0x00E9, udt_format::NameFlag, 1, u"e acute", u""});
    records.push_back({0x20AC, udt_format::NameFlag, 5, u"euro sign", u""});
    records.push_back({udt_format::kPseudoIdeograph, udt_format::NameFlag, 1, u"ideograph", u""});
    records.push_back({udt_format::kPseudoSurrogate, udt_format::NameFlag, 1, u"half", u""});
    records.push_back({udt_format::kPseudoOther, udt_format::NameFlag, 5, u"other", u""});
    return records;
}

// Each test gets its own data folder, engine and reader_; TearDown of the base class releases the
// last two. Within one test reader_ keeps its settings from case to case, so a test sets what it
// depends on.
class Utf8 : public EngineReaderTest {
  protected:
    void SetUp() override { open_reader(wider_language()); }
};

// Runs a table of settings and texts, each on a reader of its own, and compares the grouped form,
// so that one string checks bytes, offsets and marks together.
TEST_F(Utf8, WritesEachCharacterWithTheOffsetThatProducedIt) {
    using Setup = std::function<void(nrv_reader*)>;
    const auto level = [](std::int32_t l) {
        // Captures by value, because the returned function runs after level has returned. A failed
        // ASSERT leaves only this lambda: the case goes on and its comparison still runs.
        return [=](nrv_reader* r) { ASSERT_EQ(nrv_reader_set_level(r, l), NRV_OK); };
    };
    // Units are paired by index: with replace "ab" and substitute D83D DE00, a becomes the high
    // half and b the low half, which then join into one character of four bytes.
    const auto replacing = [](std::u16string replace, std::u16string substitute) {
        return [=](nrv_reader* r) {
            ASSERT_EQ(nrv_reader_set_replacement(r, replace.data(), replace.size(),
                                                 substitute.data(), substitute.size()),
                      NRV_OK);
        };
    };
    struct Case {
        const char* what;
        Setup setup;
        std::string text;
        std::string expected;
    } cases[] = {
        {"one to four bytes as they stand", level(0), "a\u00e9\u4e16\U0001F600b",
         "[0]a[1]\u00e9[3]\u4e16[6]\U0001F600[10]b"},
        {"names of characters of two and three bytes", level(4), "\u00e9\u20ac",
         "[0] e acute [2] euro sign "},
        {"a capital's prompt and the blanks of names", level(4), "Ab,",
         "[0] Caps  a [1] bee [2] comma "},
        {"both halves of a pair named, at the pair's offset", level(4), "a\U0001F600",
         "[0] a [1] half  half "},
        {"an ideograph by its group's name", level(4), "\u4e16b", "[0] ideograph [3] bee "},
        {"a marked unit is written as itself", level(4), "a*\u00e9", "[0] a [1]{*}[2] e acute "},
        {"a run of blanks", level(0), "\u00e9   b", "[0]\u00e9[2] [5] b"},
        {"a surrogate put out alone is U+FFFD", replacing(u"b", u"\xD800"), "ab", "[0]a[1]\uFFFD"},
        {"two replaced units that make a pair are one character", replacing(u"ab", u"\xD83D\xDE00"),
         "ab\u00e9", "[0]\U0001F600[2]\u00e9"},
        {"an empty text", level(4), "", ""},
        // U+0800 and U+1000 have plans in the slot that the plan of a 0 takes.
        {"a 0 byte is a character like any other", level(4), std::string("\0\u0800\u1000\0", 8),
         "[0] other [1] other [4] other [7] other "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh reader for each case, so that a level or replacement from one row cannot reach
        // the next.
        nrv_reader* reader = every_unit_reader();
        ASSERT_NE(reader, nullptr);
        c.setup(reader);
        const Utf8Converted got = convert_utf8(reader, c.text);
        EXPECT_EQ(got.status, NRV_OK);
        EXPECT_EQ(grouped(got), c.expected);
        nrv_reader_destroy(reader);
    }
}

TEST_F(Utf8, IllFormedTextGivesTheOffsetOfItsFirstBadSequenceAndWritesNothing) {
    // The offset is that of the sequence's first byte, not of the byte that breaks it: "abc"
    // followed by a cut E2 82 gives 3. Some rows sit right at a limit: ED A0 80 would be U+D800,
    // and F4 90 80 80 would be U+110000. The literal before "a" is split because a hex escape
    // would otherwise take the a as another digit.
    struct Case {
        const char* what;
        std::string text;
        std::size_t offset;
    } cases[] = {
        {"a stray continuation byte", "ab\x80", 2},
        {"a continuation byte after a whole character", "\xC3\xA9\xA9", 2},
        {"bytes that lead nothing", "a\xFF", 1},
        {"a lead byte past U+10FFFF's", "\xF5\x80\x80\x80", 0},
        {"an overlong two-byte form", "x\xC0\x80", 1},
        {"an overlong two-byte form of U+007F", "\xC1\xBF", 0},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0},
        {"an overlong four-byte form", "\U0001F600\xF0\x8F\xBF\xBF", 4},
        {"a high surrogate", "ab\xED\xA0\x80", 2},
        {"a low surrogate", "\xED\xBF\xBF", 0},
        {"a value past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a sequence cut by the end", "abc\xE2\x82", 3},
        {"a four-byte sequence cut by the end", "\xF0\x9F\x98", 0},
        {"a sequence cut by another character",
         "\xE2\x82"
         "a",
         0},
        {"only the first bad sequence counts", "\u00e9\xC3(\x80", 2},
        {"a 0 byte does not end the text", std::string("a\0\xFF", 3), 2},
    };
    // At level 4 letters come out as names, so the good characters before a bad sequence would
    // leave visible output if the engine wrote while it was still checking.
    ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects 99, so a call that leaves either value alone is noticed.
        std::size_t size = 99, bad = 99;
        EXPECT_EQ(nrv_convert_utf8(reader_, c.text.data(), c.text.size(), 0, nullptr, nullptr,
                                   nullptr, 0, &size, &bad),
                  NRV_E_BAD_UTF8);
        EXPECT_EQ(bad, c.offset);
        EXPECT_EQ(size, 0u);
        // Larger than the output of any good part in the table, so lack of room cannot be what
        // stops the call.
        char out[64];
        std::uint8_t attributes[64];
        std::uint32_t positions[64];
        std::memset(out, kUntouched, sizeof out);
        std::memset(attributes, kUntouchedAttribute, sizeof attributes);
        std::fill(std::begin(positions), std::end(positions), kUntouchedPosition);
        // Reset so that the filling call has to report the offset itself and the sizing call's
        // answer cannot pass for it.
        bad = 99;
        EXPECT_EQ(nrv_convert_utf8(reader_, c.text.data(), c.text.size(), 0, out, attributes,
                                   positions, 64, &size, &bad),
                  NRV_E_BAD_UTF8);
        EXPECT_EQ(bad, c.offset);
        // The whole buffer is checked, not just its start, since a write could land anywhere in
        // it.
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(out[i], kUntouched) << i;
            ASSERT_EQ(attributes[i], kUntouchedAttribute) << i;
            ASSERT_EQ(positions[i], kUntouchedPosition) << i;
        }
        // Without a place for the offset the status is the same.
        EXPECT_EQ(nrv_convert_utf8(reader_, c.text.data(), c.text.size(), 0, out, nullptr, nullptr,
                                   64, &size, nullptr),
                  NRV_E_BAD_UTF8);
    }
    // What follows the first 0 is not read when the text stops there.
    const std::string stopped("b\0\xFF", 3);
    const Utf8Converted got = convert_utf8(reader_, stopped, NRV_CONVERT_STOP_AT_NUL);
    EXPECT_EQ(got.status, NRV_OK);
    EXPECT_EQ(grouped(got), "[0] bee ");
}

// Each capacity from 0 to the size: below it NRV_E_TOO_SMALL with the size
// needed and nothing at or past the capacity, at it the whole output.  The
// texts end in characters of two, three and four bytes, so that some
// capacity cuts each.
TEST_F(Utf8, NothingAtOrPastTheCapacityWhereverItCutsACharacter) {
    struct Case {
        std::int32_t level;
        std::string text;
    } cases[] = {
        {0, "a\u00e9"}, {0, "a\u20ac"}, {0, "\U0001F600"}, {0, "a\U0001F600\u4e16"}, {4, "b,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(nrv_reader_set_level(reader_, c.level), NRV_OK);
        const Utf8Converted whole = convert_utf8(reader_, c.text);
        ASSERT_EQ(whole.status, NRV_OK);
        // With at least two bytes of output, the loop below has a capacity that is neither nothing
        // nor everything.
        ASSERT_GT(whole.size, 1u);
        for (std::size_t capacity = 0; capacity <= whole.size; ++capacity) {
            // Eight entries beyond the full size catch a write past the end inside the buffer,
            // where the loop below can see it.
            std::string out(whole.size + 8, kUntouched);
            std::vector<std::uint8_t> attributes(whole.size + 8, kUntouchedAttribute);
            std::vector<std::uint32_t> positions(whole.size + 8, kUntouchedPosition);
            std::size_t size = 0;
            const nrv_status status =
                nrv_convert_utf8(reader_, c.text.data(), c.text.size(), 0, out.data(),
                                 attributes.data(), positions.data(), capacity, &size, nullptr);
            // The size reported is the full one at every capacity, so a caller can allocate from a
            // failed call. For "aé", three bytes long, capacity 2 falls inside é and must give
            // NRV_E_TOO_SMALL with size 3.
            EXPECT_EQ(status, capacity < whole.size ? NRV_E_TOO_SMALL : NRV_OK) << capacity;
            EXPECT_EQ(size, whole.size) << capacity;
            // Starts at the capacity, so what a failed call leaves below it is not checked.
            for (std::size_t i = capacity; i < out.size(); ++i) {
                ASSERT_EQ(out[i], kUntouched) << "capacity " << capacity << ", byte " << i;
                ASSERT_EQ(attributes[i], kUntouchedAttribute) << capacity << ", " << i;
                ASSERT_EQ(positions[i], kUntouchedPosition) << capacity << ", " << i;
            }
            if (capacity == whole.size) {
                EXPECT_EQ(out.substr(0, capacity), whole.out);
            }
        }
    }
}

TEST_F(Utf8, RejectsWhatTheCallCannotTake) {
    const std::string text = "ab";
    char out[16];
    std::uint8_t attributes[16];
    std::uint32_t positions[16];
    std::size_t size = 0;
    // The calls run while the table is being built, in the order written, and share one set of
    // buffers; the loop afterwards only compares the statuses kept. Each row breaks one rule and
    // is otherwise a valid call.
    struct Case {
        const char* what;
        nrv_status status;
    } cases[] = {
        {"no reader",
         nrv_convert_utf8(nullptr, text.data(), 2, 0, out, nullptr, nullptr, 16, &size, nullptr)},
        {"no size",
         nrv_convert_utf8(reader_, text.data(), 2, 0, out, nullptr, nullptr, 16, nullptr, nullptr)},
        {"no text with a length",
         nrv_convert_utf8(reader_, nullptr, 2, 0, out, nullptr, nullptr, 16, &size, nullptr)},
        {"a capacity without output", nrv_convert_utf8(reader_, text.data(), 2, 0, nullptr, nullptr,
                                                       nullptr, 16, &size, nullptr)},
        {"attributes without output", nrv_convert_utf8(reader_, text.data(), 2, 0, nullptr,
                                                       attributes, nullptr, 0, &size, nullptr)},
        {"positions without output", nrv_convert_utf8(reader_, text.data(), 2, 0, nullptr, nullptr,
                                                      positions, 0, &size, nullptr)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, NRV_E_ARGUMENT) << c.what;
    // Where size_t has 32 bits, UINT32_MAX + 1 would wrap to 0 and ask for something else, so the
    // check runs only where the length can be expressed.
    if constexpr (sizeof(std::size_t) > 4) {
        // The text really holds two bytes, so the engine has to refuse by the length alone, before
        // it reads.
        EXPECT_EQ(nrv_convert_utf8(reader_, text.data(), std::size_t{UINT32_MAX} + 1, 0, nullptr,
                                   nullptr, nullptr, 0, &size, nullptr),
                  NRV_E_TOO_LONG);
    }
    // No text at all is an empty one, with the reading options on too, and
    // for the UTF-16 calls as well.
    for (const std::uint32_t options : {0u, 7u}) {
        ASSERT_EQ(nrv_reader_set_options(reader_, options), NRV_OK);
        // 99 shows whether the call stores a size at all, as the right answer is 0.
        size = 99;
        EXPECT_EQ(
            nrv_convert_utf8(reader_, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, &size, nullptr),
            NRV_OK);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(nrv_convert_utf8(reader_, nullptr, 0, 0, out, attributes, positions, 16, &size,
                                   nullptr),
                  NRV_OK);
        EXPECT_EQ(size, 0u);
        std::size_t count = 99;
        // Left without a value, since a count of 0 means there is no item to look at.
        nrv_item item;
        EXPECT_EQ(nrv_convert(reader_, nullptr, 0, 0, nullptr, 0, &count), NRV_OK);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(nrv_convert_positions(reader_, nullptr, 0, 0, &item, positions, 1, &count),
                  NRV_OK);
        EXPECT_EQ(count, 0u);
    }
}

// The items of nrv_convert_positions as UTF-8 by the rule the header gives,
// each byte with its item's attribute and its unit's character's offset.
Utf8Converted expected_utf8(nrv_reader* reader, const std::u16string& text,
                            const std::vector<std::uint32_t>& offset_of_unit) {
    // Calls the UTF-16 interface twice, for the count and then for the items, and encodes the
    // items one character at a time. The capacity is passed by value, so count can also receive
    // the second result.
    std::size_t count = 0;
    EXPECT_EQ(
        nrv_convert_positions(reader, text.data(), text.size(), 0, nullptr, nullptr, 0, &count),
        NRV_OK);
    std::vector<nrv_item> items(count);
    std::vector<std::uint32_t> positions(count);
    EXPECT_EQ(nrv_convert_positions(reader, text.data(), text.size(), 0, items.data(),
                                    positions.data(), count, &count),
              NRV_OK);
    Utf8Converted e;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = items[i].unit;
        // Remembered because joining a pair moves i on to the low half, while attribute and offset
        // are taken from the high half.
        const std::size_t first = i;
        // Two halves become one character only when they are neighbours in the output and have the
        // same attribute; a marked half beside an unmarked one gives two U+FFFD. D83D and DE00
        // join as 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && items[i + 1].unit >= 0xDC00 &&
            items[i + 1].unit <= 0xDFFF && items[i + 1].attribute == items[i].attribute) {
            c = 0x10000 + ((c - 0xD800) << 10) + (items[++i].unit - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        const std::string bytes = utf8_of(c);
        e.out += bytes;
        e.attributes.insert(e.attributes.end(), bytes.size(),
                            static_cast<std::uint8_t>(items[first].attribute));
        // positions holds indexes of UTF-16 units, and offset_of_unit turns them into byte
        // offsets. An emoji after one letter is unit 1 and byte 1, but the letter after it is unit
        // 3 and byte 5.
        e.positions.insert(e.positions.end(), bytes.size(), offset_of_unit[positions[first]]);
    }
    e.size = e.out.size();
    return e;
}

// Converts each text through both interfaces on the same reader with the same settings. It shows
// that the two agree, not what the right reading is; the tables above pin that down.
TEST(Utf8OnTheCorpus, AgreesWithTheUtf16ConversionInEveryReadingCase) {
    nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, 1033);
    ASSERT_NE(engine, nullptr);
    nrv_reader* reader = nullptr;
    ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
    // One text in both encodings. offset_of_unit has an entry for each unit of units, and
    // expected_utf8 indexes it without a bounds check.
    struct Text {
        std::u16string units;
        std::string bytes;
        std::vector<std::uint32_t> offset_of_unit;
    };
    std::vector<Text> texts;
    for (const std::u16string& units : corpus_texts()) {
        Text t{units, {}, {}};
        bool lone = false;
        for (std::size_t i = 0; i < units.size(); ++i) {
            std::uint32_t c = units[i];
            t.offset_of_unit.push_back(static_cast<std::uint32_t>(t.bytes.size()));
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
                // The low half gets the offset of its pair, since both come from the same four
                // bytes; this also keeps one entry per unit.
                t.offset_of_unit.push_back(t.offset_of_unit.back());
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                lone = true;  // no UTF-8 form
            }
            t.bytes += utf8_of(c);
        }
        // A text with an unpaired surrogate is dropped whole, since the bytes built for it would
        // be refused as ill-formed.
        if (!lone) texts.push_back(std::move(t));
    }
    // The literal texts supply 11 of these, and a corpus file that cannot be read adds just one
    // empty text, so the bound is not met unless lines from the files arrived.
    ASSERT_GT(texts.size(), 20u);
    // A text over the room a reader keeps, so that the room is released and
    // made again.
    Text long_text{std::u16string(70000, u'\u00e9'), std::string(), {}};
    for (std::uint32_t i = 0; i < 70000; ++i) {
        long_text.bytes += "\u00e9";
        // Each é is two bytes, so unit 3 starts at byte 6 and the whole text is 140000 bytes long.
        long_text.offset_of_unit.push_back(2 * i);
    }
    texts.push_back(long_text);
    // Every reading case, with the reading options off and all on (code
    // points, sequences and counted runs then give items of their own).
    const std::uint32_t all_options = NRV_READ_CODE_POINTS | NRV_READ_REPEATS | NRV_READ_NUMBERS;
    for (const std::uint32_t options : {0u, all_options}) {
        for (const ReadingCase& rc : reading_cases()) {
            apply(reader, rc);
            // Set in both rounds, as apply does not touch the options and the reader is the same
            // throughout.
            ASSERT_EQ(nrv_reader_set_options(reader, options), NRV_OK);
            SCOPED_TRACE("level " + std::to_string(rc.level) + " numbers " +
                         std::to_string(rc.numbers) + " mode " + std::to_string(rc.mode) +
                         " options " + std::to_string(options));
            for (const Text& t : texts) {
                const Utf8Converted expected = expected_utf8(reader, t.units, t.offset_of_unit);
                const Utf8Converted got = convert_utf8(reader, t.bytes);
                ASSERT_EQ(got.status, NRV_OK);
                ASSERT_EQ(got.out, expected.out);
                ASSERT_TRUE(got.attributes == expected.attributes);
                ASSERT_TRUE(got.positions == expected.positions);
                // Offsets stay inside the text and never go back, so the output can be followed
                // through the source from front to back.
                for (std::size_t i = 0; i < got.size; ++i) {
                    ASSERT_LT(got.positions[i], t.bytes.size()) << i;
                    if (i > 0) {
                        ASSERT_LE(got.positions[i - 1], got.positions[i]) << i;
                    }
                }
                // Without attributes and positions, the same bytes.
                std::string bare(got.size, kUntouched);
                // Compared with the full call's output, to show that leaving out the two optional
                // arrays changes neither the bytes nor the room they need.
                std::size_t size = 0;
                ASSERT_EQ(nrv_convert_utf8(reader, t.bytes.data(), t.bytes.size(), 0, bare.data(),
                                           nullptr, nullptr, bare.size(), &size, nullptr),
                          NRV_OK);
                ASSERT_EQ(bare, got.out);
            }
        }
    }
    // The reader goes before the engine it was created from, the same order as in TearDown.
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
}

}  // namespace
}  // namespace nrv::test
