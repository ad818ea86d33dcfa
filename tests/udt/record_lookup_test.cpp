// FindRecord and DecodeName on tables the writer made, and on copies with
// single fields patched to reach outside their regions.
#include <gtest/gtest.h>

#include <functional>

#include "platform/allocator.h"
#include "udt/record_lookup.h"
#include "udt_fixture.h"

namespace nrv::test {
namespace {

using data_writer::WriteDataFile;

TEST(FindRecord, FindsFirstLastAndNothingBetween) {
    struct Case {
        const char* description;
        std::uint32_t code;
        bool found;
    };
    // The codes in the file run from 0x0009 to 0x10000. The misses cover both ends and the gaps
    // between records, and 0xFFFFFFFF would come out below every record if codes were compared as
    // signed numbers.
    const Case cases[] = {
        {"first record", 0x0009, true},
        {"last record, a pseudo-code", 0x10000, true},
        {"0xFFFF, just before the pseudo-code", 0xFFFF, true},
        {"neighbour in the middle", 0x0029, true},
        {"below the first", 0x0000, false},
        {"between two neighbours", 0x002A, false},
        {"between 0xFFFF and 0x10000's neighbours", 0xFFFE, false},
        {"above the last", 0x10001, false},
        {"largest code", 0xFFFFFFFF, false},
    };
    BufferTable loaded(small_file());
    UdtTable& t = loaded.table();
    ASSERT_EQ(t.status, TableReady);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const CharRecord* record = FindRecord(t, c.code);
        if (c.found) {
            // Stops the test here, since the next line reads through the pointer.
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record_code(*record), c.code);
        } else {
            EXPECT_EQ(record, nullptr);
        }
    }
}

// Every size from no records to a few levels of halving: each record is
// found and each gap between codes is not.
TEST(FindRecord, SearchesEveryTableSize) {
    // With n records the codes are the odd numbers 1 to 2n - 1 and the probes run from 0 to 2n.
    // For n = 3 the records are 1, 3 and 5, and 0, 2, 4 and 6 must be missed: below the first, in
    // each gap and above the last. For n = 0 the table must still load as ready, and the one probe
    // finds nothing.
    for (std::uint32_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(testing::Message() << "records: " << n);
        DataFileSource source;
        for (std::uint32_t i = 0; i < n; ++i) source.records.push_back({2 * i + 1, 0, 1, u"", u""});
        BufferTable loaded(WriteDataFile(source));
        ASSERT_EQ(loaded.table().status, TableReady);
        for (std::uint32_t code = 0; code <= 2 * n; ++code) {
            const CharRecord* record = FindRecord(loaded.table(), code);
            if (code % 2 == 1) {
                ASSERT_NE(record, nullptr) << "code " << code;
                EXPECT_EQ(record_code(*record), code);
            } else {
                EXPECT_EQ(record, nullptr) << "code " << code;
            }
        }
    }
}

// Records of code points above 0xFFFF lie among the pseudo-codes' records
// in code order; the index and the plain search both still find every
// pseudo-code and every 16-bit unit, and the new records too.
TEST(FindRecord, CodePointsAboveFFFFLieAmongThePseudoCodes) {
    DataFileSource source;
    const std::uint32_t codes[] = {0x0041,  0xFFFF,  0x10000, 0x10001, 0x1001B, 0x1001C,
                                   0x1001D, 0x1001E, 0x1001F, 0x1F600, 0x10FFFF};
    for (std::uint32_t code : codes) source.records.push_back({code, 0, 1, u"", u""});
    // Each pass loads a table of its own, so the one that is searched has never had an index built
    // on it.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "searched");
        BufferTable loaded(WriteDataFile(source));
        UdtTable& t = loaded.table();
        ASSERT_EQ(t.status, TableReady);
        if (indexed) BuildRecordIndex(t);
        // Confirms that the pass takes the path it is named for. Without this a build that left no
        // index could go unnoticed, because the lookups would still succeed by searching.
        EXPECT_EQ(t.index.state, indexed ? RecordIndex::Built : RecordIndex::NotBuilt);
        for (std::uint32_t code : codes) {
            const CharRecord* record = LookupRecord(t, code);
            ASSERT_NE(record, nullptr) << std::hex << code;
            EXPECT_EQ(record_code(*record), code);
        }
        // The absent codes sit next to present ones, 0x0042 after 0x0041 and 0x1F601 after
        // 0x1F600, or just above the last record, as 0x110000 does. An index that answered with a
        // nearby record would be caught here.
        for (std::uint32_t code : {0x0042u, 0x10002u, 0x1F601u, 0x110000u}) {
            EXPECT_EQ(LookupRecord(t, code), nullptr) << std::hex << code;
        }
    }
}

TEST(FindRecord, FindsNothingInATableThatIsNotReady) {
    BufferTable loaded(small_file());
    // The status is changed after a good load, so the record for 0x0009 is still in the buffer.
    // Only the status check can make the lookup return null.
    loaded.table().status = TableInvalid;
    EXPECT_EQ(FindRecord(loaded.table(), 0x0009), nullptr);
}

// Chooses which of a record's two names a test looks at.
enum Which { First, Second };

// Gives the offset as the record stores it, counted in two-byte units from the start of the name
// pool.
std::uint32_t name_offset(UdtTable& table, std::uint32_t code, Which which) {
    const CharRecord* record = FindRecord(table, code);
    if (record == nullptr) {
        ADD_FAILURE() << "no record " << code;
        // The ASSERT macros need a function that returns void, so a missing record is reported as
        // a failure and the caller goes on with offset 0.
        return 0;
    }
    return which == First ? record_first_name(*record) : record_second_name(*record);
}

TEST(DecodeName, ExpandsEachFormOfEntry) {
    struct Case {
        const char* description;
        std::uint32_t code;
        Which which;
        std::uint16_t head;  // the entry's first unit, to show which form is decoded
        std::u16string expected;
    };
    // The head unit tells the form and the length, and the length includes the head itself. With
    // the top bit set the entry is a literal: 0x800F is 15 units, the head and the 14 units of
    // "right  bracket". Without it the entry is a word list: 3 means the head and two word
    // indices. The least values are therefore 0x8001 for an empty literal and 1 for an empty list.
    const Case cases[] = {
        {"literal 0x8000 + 3 of two units", 0x005B, Second, 0x8003, u"ab"},
        {"literal 0x8000 + 1", 0x0009, First, 0x8001, u""},
        {"word list of two words", 0x0028, First, 3, u"left paren"},
        {"word list of one word, no blank", 0x0028, Second, 2, u"paren"},
        {"word list of the same index twice", 0x0029, Second, 3, u"paren paren"},
        {"literal keeping a double blank", 0x005D, Second, 0x800F, u"right  bracket"},
        {"literal keeping a leading blank, ending at the content's end", 0x10000, Second, 0x8006,
         u" lead"},
        {"underscores stay", 0x10000, First, 0x800D, u"default_name"},
    };
    const std::string file = small_file();
    BufferTable loaded(file);
    UdtTable& t = loaded.table();
    ASSERT_EQ(t.status, TableReady);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::uint32_t offset = name_offset(t, c.code, c.which);
        // The offset is widened before it is doubled, so the product cannot wrap at 32 bits.
        // Checking the head first makes sure that the entry really has the form the case
        // describes.
        EXPECT_EQ(get_u16(file, layout_of(file).name_pool + 2 * std::size_t{offset}), c.head);
        EXPECT_EQ(escaped(decode(t, offset)), escaped(c.expected));
    }
}

// Entries of a valid file patched by hand.  Well-formed ones decode to
// exactly what their units say, neither trimmed nor collapsed; entries that
// reach outside their regions, or hold a count of 0, decode to the empty
// name.  Each is read from an exact-size buffer, so that any read outside
// it fails under the sanitizer.
TEST(DecodeName, PatchedEntriesDecodeAsTheirUnitsSay) {
    // The expected name is empty unless a case says otherwise, which suits the many entries that
    // must be rejected.
    struct Case {
        const char* description;
        std::uint32_t code;  // the record whose first name is decoded
        std::function<void(std::string&)> patch;
        std::u16string expected = u"";
    };
    // Makes a patch that redirects a record's first name. The offset is passed as a function
    // because it may depend on the layout of the file, which is known only when the patch runs;
    // both captures are copies, since the patch outlives this call.
    const auto set_first_name = [](std::uint32_t code,
                                   std::function<std::uint32_t(const std::string&)> offset) {
        return
            [code, offset](std::string& f) { put_u32(f, record_offset(f, code) + 6, offset(f)); };
    };
    // Overwrites the head of the entry itself, so any other record that shares the entry would
    // change with it.
    const auto set_head = [](std::uint32_t code, std::uint16_t head) {
        return [code, head](std::string& f) { put_u16(f, first_name_entry(f, code), head); };
    };
    // Replaces the first word index of "left paren", which lies two bytes into the entry, after
    // its head. The second index stays valid, so only the first can be the reason for an empty
    // result.
    const auto set_first_index = [](std::function<std::uint16_t(const std::string&)> index) {
        return [index](std::string& f) { put_u16(f, first_name_entry(f, 0x0028) + 2, index(f)); };
    };
    // The dictionary offset of the first word of "left paren".
    const auto first_word = [](const std::string& f) {
        return layout_of(f).dictionary +
               2 * std::size_t{get_u16(f, first_name_entry(f, 0x0028) + 2)};
    };
    // A bad word empties the whole name and not just its own place: a word count of 1 is a valid
    // empty word and leaves " paren", while a count of 0 gives nothing at all. Doubled in 32 bits,
    // offset 0x80000001 becomes 2, inside the pool, and 0xFFFFFFFF becomes 0xFFFFFFFE, two bytes
    // before it. Both would pass a bounds check made after the doubling.
    const Case cases[] = {
        {"a word list of first unit 1 is empty", 0x0028, set_head(0x0028, 1)},
        {"a word of count 1 leaves its blank", 0x0028,
         [&](std::string& f) { put_u16(f, first_word(f), 1); }, u" paren"},
        {"name offset at the content's end", 0x0028,
         set_first_name(0x0028,
                        [](const std::string& f) {
                            const Layout l = layout_of(f);
                            // The offset is in units, so this is the first one past the last unit
                            // of the pool.
                            return static_cast<std::uint32_t>((l.content_length - l.name_pool) / 2);
                        })},
        {"name offset 0x7FFFFFFF", 0x0028,
         set_first_name(0x0028, [](const std::string&) { return 0x7FFFFFFFu; })},
        {"name offset 0x80000001, twice of which wraps 32 bits to an entry", 0x0028,
         set_first_name(0x0028, [](const std::string&) { return 0x80000001u; })},
        {"name offset 0xFFFFFFFF, twice of which wraps 32 bits to the dictionary", 0x0028,
         set_first_name(0x0028, [](const std::string&) { return 0xFFFFFFFFu; })},
        {"literal head 0x8000", 0x10000, set_head(0x10000, 0x8000)},
        {"literal one unit longer than the content", 0x10000,
         [](std::string& f) {
             // Offset 10 is the record's second name, " lead", whose literal ends exactly where
             // the content ends. Raising its head from 0x8006 to 0x8007 makes it claim one unit
             // beyond.
             const std::size_t entry = layout_of(f).name_pool +
                                       2 * std::size_t{get_u32(f, record_offset(f, 0x10000) + 10)};
             put_u16(f, entry, static_cast<std::uint16_t>(get_u16(f, entry) + 1));
             // The loop below decodes first names only, so the first name is pointed at the entry
             // just patched.
             put_u32(f, record_offset(f, 0x10000) + 6, get_u32(f, record_offset(f, 0x10000) + 10));
         }},
        {"literal head 0xFFFF", 0x10000, set_head(0x10000, 0xFFFF)},
        {"word list head 0", 0x0028, set_head(0x0028, 0)},
        {"word list with more indices than the content holds", 0x10000,
         [](std::string& f) {
             // The same last entry is used here: " lead" leaves five units after its head, and
             // they would now be read as word indices.
             const std::size_t entry = layout_of(f).name_pool +
                                       2 * std::size_t{get_u32(f, record_offset(f, 0x10000) + 10)};
             put_u16(f, entry, 7);  // six indices where five units remain
             put_u32(f, record_offset(f, 0x10000) + 6, get_u32(f, record_offset(f, 0x10000) + 10));
         }},
        {"word list head 0x7FFF", 0x0028, set_head(0x0028, 0x7FFF)},
        {"word index at the dictionary's end", 0x0028, set_first_index([](const std::string& f) {
             // The length in units is the first index past the section; the last valid one is
             // lower.
             return static_cast<std::uint16_t>(layout_of(f).dictionary_length / 2);
         })},
        {"word index 0xFFFF", 0x0028,
         set_first_index([](const std::string&) { return std::uint16_t{0xFFFF}; })},
        {"word index into the dictionary's head", 0x0028,
         set_first_index([](const std::string&) { return std::uint16_t{2}; })},
        {"word count 0", 0x0028, [&](std::string& f) { put_u16(f, first_word(f), 0); }},
        {"word count 0xFFFF", 0x0028, [&](std::string& f) { put_u16(f, first_word(f), 0xFFFF); }},
        {"last word one unit longer than the dictionary", 0x0028,
         [](std::string& f) {
             // The last word ends at the end of the dictionary, so one more unit in its count
             // reaches past it. The name is first made to use that word, as otherwise the patch
             // might not be read at all.
             const std::size_t last = word_entries(f).back();
             put_u16(f, first_name_entry(f, 0x0028) + 2,
                     static_cast<std::uint16_t>((last - layout_of(f).dictionary) / 2));
             put_u16(f, last, static_cast<std::uint16_t>(get_u16(f, last) + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Every case starts from a fresh copy, so patches do not add up.
        std::string file = small_file();
        c.patch(file);
        // Must come after the patch. The check word covers the bytes just changed, and it has to
        // match them for the table to load as ready and the decoder to be reached.
        fix_check_word(file);
        BufferTable loaded(file);
        ASSERT_EQ(loaded.table().status, TableReady);
        EXPECT_EQ(escaped(first_name_of(loaded.table(), c.code)), escaped(c.expected));
    }
}

TEST(DecodeName, GivesNullWithoutMemoryAndHoldsNothing) {
    BufferTable loaded(small_file());
    UdtTable& t = loaded.table();
    // The offset is looked up, and the counters are read, before allocation is made to fail, so
    // that only the decoding meets the failure.
    const std::uint32_t offset = name_offset(t, 0x0028, First);
    const AllocationCounters before = allocation_counters();
    fail_allocation(1, false);
    EXPECT_EQ(DecodeName(t, offset), nullptr);
    // Turns the failure off again; the last line needs memory to decode the name.
    fail_allocation(0, false);
    // Compared with the count taken after the table was loaded, so a block kept by the failed call
    // would show up as one too many.
    EXPECT_EQ(allocation_counters().live_blocks, before.live_blocks);
    // The same entry decodes normally afterwards, so the failed attempt left nothing behind in the
    // table.
    EXPECT_EQ(decode(t, offset), u"left paren");
}

}  // namespace
}  // namespace nrv::test
