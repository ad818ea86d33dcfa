// Every known-bad data file is loaded from its file and from an exact-size
// copy in memory, searched for every code it holds and many it does not,
// decoded name by name, and started and converted through the way a host
// would, without a fault and without a leak.  A file that LoadTable must
// refuse is refused; one it accepts yields only names from inside its
// regions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/exports/build_text.h"
#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "api/exports/start_stop.h"
#include "convert/char_info.h"
#include "convert/reading_settings.h"
#include "convert/text_builder.h"
#include "fuzz_support.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "udt/record_lookup.h"
#include "udt/udt_table.h"

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(NRV_BAD_DATA_FOLDER);

struct BadFile {
    const char* name;
    TableStatus status;  // what LoadTable gives
};

// Damage to the head, the section lengths or the check word makes a file TableInvalid. Faults in
// the codes, name offsets, counts or word indices leave it TableReady, because validation does not
// look at single entries and the readers must cope with them. The empty file is the one that fails
// at the mapping step, before any validation.
const BadFile kBadFiles[] = {
    {"truncated_to_nothing.udt", TableMappingFailed},
    {"truncated_in_file_head.udt", TableInvalid},
    {"truncated_after_file_head.udt", TableInvalid},
    {"truncated_after_records_head.udt", TableInvalid},
    {"truncated_after_first_record.udt", TableInvalid},
    {"truncated_at_records_end.udt", TableInvalid},
    {"truncated_after_dictionary_head.udt", TableInvalid},
    {"truncated_at_name_pool.udt", TableInvalid},
    {"truncated_before_trailer.udt", TableInvalid},
    {"truncated_in_trailer.udt", TableInvalid},
    {"truncated_by_one_byte.udt", TableInvalid},
    {"cut_in_records_head_reframed.udt", TableInvalid},
    {"cut_in_records_reframed.udt", TableInvalid},
    {"cut_at_records_end_reframed.udt", TableInvalid},
    {"cut_in_dictionary_head_reframed.udt", TableInvalid},
    {"cut_in_dictionary_reframed.udt", TableInvalid},
    {"cut_at_name_pool_reframed.udt", TableReady},
    {"cut_in_name_pool_reframed.udt", TableReady},
    {"content_length_wraps.udt", TableInvalid},
    {"records_length_wraps.udt", TableInvalid},
    {"records_length_largest.udt", TableInvalid},
    {"dictionary_length_wraps.udt", TableInvalid},
    {"dictionary_length_largest.udt", TableInvalid},
    {"name_offset_wraps.udt", TableReady},
    {"records_length_zero.udt", TableInvalid},
    {"records_length_under_head.udt", TableInvalid},
    {"records_past_content.udt", TableInvalid},
    {"dictionary_length_zero.udt", TableInvalid},
    {"dictionary_length_under_head.udt", TableInvalid},
    {"dictionary_past_content.udt", TableInvalid},
    {"dictionary_overlaps_records.udt", TableReady},
    {"name_pool_overlaps_dictionary.udt", TableReady},
    {"name_pool_empty.udt", TableReady},
    {"records_with_stray_bytes.udt", TableReady},
    {"codes_unsorted.udt", TableReady},
    {"codes_descending.udt", TableReady},
    {"codes_duplicate.udt", TableReady},
    {"codes_all_equal.udt", TableReady},
    {"name_offset_at_pool_end.udt", TableReady},
    {"name_offset_on_last_unit.udt", TableReady},
    {"name_offset_largest.udt", TableReady},
    {"literal_past_pool.udt", TableReady},
    {"word_list_past_pool.udt", TableReady},
    {"word_index_largest.udt", TableReady},
    {"word_index_at_dictionary_end.udt", TableReady},
    {"word_index_in_dictionary_head.udt", TableReady},
    {"word_index_mid_word.udt", TableReady},
    {"word_count_past_dictionary.udt", TableReady},
    {"no_records.udt", TableReady},
    {"no_dictionary.udt", TableReady},
    {"literal_count_zero.udt", TableReady},
    {"word_list_count_zero.udt", TableReady},
    {"word_count_zero.udt", TableReady},
    {"largest_counts.udt", TableReady},
    {"long_word_list.udt", TableReady},
    {"version_20.udt", TableInvalid},
    {"check_word_wrong.udt", TableInvalid},
    {"class_and_flags_out_of_range.udt", TableReady},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failure would show the bytes of the struct instead of the file's name.
void PrintTo(const BadFile& bad, std::ostream* os) {
    *os << bad.name;
}

std::string file_bytes(const char* name) {
    return read_file(kFolder / name);
}

// The file validated in a heap block of exactly its size.
class MemoryTable {
  public:
    // With no spare bytes after the file, a memory checker can notice a read past its end. An
    // empty file gets a block of one byte, but ValidateTable is still told that the size is 0.
    explicit MemoryTable(const std::string& file)
        : bytes_(std::make_unique<std::uint8_t[]>(file.size() + (file.empty() ? 1 : 0))) {
        std::memcpy(bytes_.get(), file.data(), file.size());
        // ValidateTable returns the status without storing it, so it is set here as LoadTable
        // would set it. The positions point into bytes_, which must therefore live as long as
        // table_.
        table_.status = ValidateTable(table_, bytes_.get(), file.size());
    }
    UdtTable& table() { return table_; }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    UdtTable table_;
};

// Copies the decoded name into a string and releases the original, so that callers hold no block
// of the library's allocator. A faulty entry comes back as an empty string, not as null; null
// counts as a test failure.
std::u16string decoded(const UdtTable& table, std::uint32_t offset) {
    char16_t* name = DecodeName(table, offset);
    if (name == nullptr) {
        ADD_FAILURE() << "DecodeName gave null with memory to spare";
        return {};
    }
    std::u16string text = name;
    release(name);
    return text;
}

// A name decoded whole, or, when it is too long to hold (a legal word list
// can name two thousand million units), measured, with its first units
// handed over by CopyName up to a limit.
void decode_or_measure(const UdtTable& table, std::uint32_t offset) {
    // 1,048,576 units, far above the ordinary names here, yet small enough to walk for each record
    // of a file.
    constexpr std::uint32_t kMostDecodedUnits = 1u << 20;
    NameShape shape;
    // An entry that MeasureName turns down is not skipped: it goes on to decoded, which must still
    // get a string for it.
    if (MeasureName(table, offset, &shape) && shape.units > kMostDecodedUnits) {
        std::uint32_t handed = 0;
        // Both the returned count and the number of calls must equal the limit, so a copy that
        // stops early or runs on is noticed.
        EXPECT_EQ(CopyName(table, offset, kMostDecodedUnits, [&](char16_t) { ++handed; }),
                  kMostDecodedUnits);
        EXPECT_EQ(handed, kMostDecodedUnits);
        return;
    }
    decoded(table, offset);
}

// Every record's code is looked up (and must be found when the codes are
// sorted), with its neighbours, the pseudo-codes and the extremes; both names
// of every record are decoded.  Returns the units of the codes found.
std::u16string search_and_decode(UdtTable& table) {
    std::vector<std::uint32_t> codes = {0,       0x20,    0x41,    0xFFFF,  0x10000,
                                        0x1001B, 0x1001C, 0x1001D, 0x1001E, 0xFFFFFFFF};
    // Stays true only while each code is below the next. Equal neighbours clear it too, since a
    // search may then rightly give either record; a table with one record or none counts as
    // sorted.
    bool sorted = true;
    for (const CharRecord* r = table.records_begin; r < table.records_end; ++r) {
        const std::uint32_t code = record_code(*r);
        // The neighbours are unsigned and wrap: code 0 adds 0xFFFFFFFF, and 0xFFFFFFFF adds 0.
        // Both are valid questions to ask of FindRecord.
        codes.insert(codes.end(), {code, code - 1, code + 1});
        if (r + 1 < table.records_end) sorted = sorted && code < record_code(r[1]);
        decode_or_measure(table, record_first_name(*r));
        decode_or_measure(table, record_second_name(*r));
    }
    std::u16string found_units;
    // This needs a second walk, because whether the table is sorted is known only after the first
    // has seen all the codes. In an unsorted table the lookups are still made, but what they find
    // is left open.
    for (const CharRecord* r = table.records_begin; r < table.records_end; ++r) {
        const CharRecord* found = FindRecord(table, record_code(*r));
        if (sorted) {
            EXPECT_EQ(found, r) << "code " << record_code(*r) << " of a sorted table";
        }
    }
    for (std::uint32_t code : codes) {
        const CharRecord* found = FindRecord(table, code);
        // A miss is allowed here: many of these codes have no record, and in an unsorted table a
        // search can pass by one that exists.
        if (found == nullptr) continue;
        // FindRecord gives the record of the very code asked for or none; it does not put a
        // pseudo-code's record in its place.
        EXPECT_EQ(record_code(*found), code);
        // Codes above 0xFFFF, such as the pseudo-codes, do not fit a UTF-16 unit and cannot be put
        // into a text.
        if (code <= 0xFFFF) found_units.push_back(static_cast<char16_t>(code));
    }
    return found_units;
}

// Gives each test a library state that has been reset, a module folder and a data folder of its
// own. The TEST_F tests below share this fixture and have no parameter, so SetUp and TearDown must
// not call GetParam.
class BadDataFiles : public ::testing::TestWithParam<BadFile> {
  protected:
    void SetUp() override {
        fuzz::reset_state();
        // The path is kept in a member so that its characters last as long as the override, which
        // TearDown lifts before the members are destroyed.
        module_file_ = (module_ / "NRV_UDT.module").u16string();
        platform::OverrideModuleFileName(module_file_.c_str());
    }
    void TearDown() override {
        platform::OverrideModuleFileName(nullptr);
        fuzz::reset_state();
    }

    TempFolder module_;
    TempFolder data_;
    std::u16string module_file_;
};

// Takes one file through three stages: loaded from disk, validated and searched in memory, then
// served by a started library. Each stage must end without blocks left over.
TEST_P(BadDataFiles, LoadAndServeWithoutFault) {
    const BadFile& bad = GetParam();
    const std::string bytes = file_bytes(bad.name);
    // Counts the blocks of the library's allocator. Those of the standard containers are not among
    // them, which is why memory and text may still be alive when the count is compared.
    const std::uint64_t baseline = allocation_counters().live_blocks;

    {
        UdtTable loaded;
        const std::u16string path = (kFolder / bad.name).u16string();
        // The path must come from the library's allocator, because the table owns it and
        // DestroyTable releases it.
        loaded.path = copy_string(path.c_str());
        LoadTable(loaded);
        EXPECT_EQ(loaded.status, bad.status) << "LoadTable";
        // Needed after a failed load as well: the empty file, for instance, fails at the mapping
        // with its file handle already open.
        DestroyTable(loaded);
    }

    MemoryTable memory(bytes);
    // Bytes in memory go through no mapping step, so the empty file reaches validation here and is
    // refused there instead.
    EXPECT_EQ(memory.table().status, bad.status == TableMappingFailed ? TableInvalid : bad.status)
        << "ValidateTable on the bytes";
    // The last three units each begin a group in FallbackRanges. Without records of their own they
    // take those for ideographs, Hangul syllables and private use characters.
    std::u16string text = u"Aa1 (x) , \u3400\uAC00\uE000";
    // The positions are set only in a table that is ready. The units found are added to the text
    // so that the conversions below meet the file's own records.
    if (memory.table().status == TableReady) text += search_and_decode(memory.table());
    EXPECT_EQ(allocation_counters().live_blocks, baseline) << "lookups and names leaked";

    // Started the way a host starts it, over a folder holding the file.
    fs::copy_file(kFolder / bad.name, data_ / "Chr01033.udt");
    const std::u16string folder = data_.path().u16string();
    // 1033 has at most five digits, so it is its own file number, and the copy above bears it
    // padded to five digits.
    const std::int32_t started = StartLibrary(folder.c_str(), 1033);
    EXPECT_EQ(started, bad.status == TableReady ? NRV_UDT_INIT_STARTED : NRV_UDT_INIT_FAILED);
    for (std::int32_t level = 0; level <= 5; ++level) {
        SetPunctuationLevel(level);
        for (std::int32_t mode : {0, 4, 5}) {
            // Conversions are also run after a failed start, since a host may call on regardless;
            // they must then return 0.
            const std::int32_t count = fuzz::convert_and_check(text, mode);
            if (started != NRV_UDT_INIT_STARTED) {
                EXPECT_EQ(count, 0) << "a table that is not ready converts nothing";
            }
        }
    }
    // All the characters of these three sets occur in the text, so the conversion that follows has
    // cause to use them.
    SetCharacterSets(u"(", u" ", u"Aa1");
    fuzz::convert_and_check(text, 0);
    StopLibrary();
    // Compared only after StopLibrary, because a started library holds blocks of its own.
    fuzz::check_holdings(baseline);
}

// A text of long names can describe more items than a 32-bit count holds:
// the conversion stops before the first unit that would take the count past
// INT32_MAX, so that count + 1 items always suffice, on 32 bits as on 64.
TEST_F(BadDataFiles, CountStopsBeforePassingTheLargestResult) {
    fs::copy_file(kFolder / "largest_counts.udt", data_ / "Chr01033.udt");
    const std::u16string folder = data_.path().u16string();
    ASSERT_EQ(StartLibrary(folder.c_str(), 1033), NRV_UDT_INIT_STARTED);
    struct Case {
        const char* what;
        char16_t unit;
        std::int64_t items_per_unit;  // a blank, the name, a blank
    };
    // X is a capital: the prompt and a blank go before its name.
    const std::int64_t prompt = static_cast<std::int64_t>(string_length(library_state.caps_prompt));
    // In largest_counts.udt this is 32,766 words of 65,534 units with 32,765 blanks between them:
    // 2,147,319,809 units, 163,838 short of INT32_MAX. The name therefore fits once and not twice.
    const std::int64_t longest = static_cast<std::int64_t>(kLongestName);
    const Case cases[] = {{"the longest word", u'W', 65534 + 2},
                          {"the longest literal", u'L', 32766 + 2},
                          {"the longest name, once", u'X', prompt + 1 + longest + 2}};
    for (const Case& c : cases) {
        // The text must be longer than what fits in any of the cases. The longest literal takes
        // 32,768 items, so 65,535 of them fit, and 65,537 units go past that.
        const std::u16string text(65537, c.unit);
        const std::int64_t fitting = INT32_MAX / c.items_per_unit;
        // A null buffer asks for the count alone, so no memory is needed for it. For the longest
        // word 32,767 units fit, which makes 32,767 * 65,536 = 2,147,418,112 items.
        EXPECT_EQ(BuildText(text.c_str(), nullptr, 0), fitting * c.items_per_unit) << c.what;
    }
    StopLibrary();
}

INSTANTIATE_TEST_SUITE_P(, BadDataFiles, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             // The file's name up to its first dot becomes the test's name.
                             // GoogleTest wants such names to be distinct and made of letters,
                             // digits and underscores, which binds the names of new files too.
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// Comparing the two sets catches both a file that nobody listed and a listed file that is gone.
// Files with other extensions may lie in the folder.
TEST(BadDataFolder, HoldsExactlyTheListedFiles) {
    std::set<std::string> listed;
    for (const BadFile& bad : kBadFiles) listed.insert(bad.name);
    std::set<std::string> present;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
        if (entry.path().extension() == ".udt") present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(present, listed) << "list every file in kBadFiles with the status it must load with";
}

// What a faulty entry gives: the empty name, never bytes from elsewhere.
TEST(BadDataNames, FaultyEntriesGiveTheEmptyName) {
    struct Case {
        const char* file;
        char16_t code;
        std::u16string first_name;
    };
    // Counts are stored one too high, so 1 means an empty name and 0 stands for no length at all.
    // Word indices below 4 fall in the dictionary's head and name no word. The last two files are
    // there for contrast: their name entries are sound and must decode in full.
    const Case cases[] = {
        {"name_offset_wraps.udt", u'A', u""},
        {"name_offset_at_pool_end.udt", u'A', u""},
        {"name_offset_largest.udt", u'A', u""},
        {"literal_past_pool.udt", u'A', u""},
        {"literal_count_zero.udt", u'A', u""},
        {"word_list_past_pool.udt", u'(', u""},
        {"word_list_count_zero.udt", u'(', u""},
        {"word_index_largest.udt", u'(', u""},
        {"word_index_at_dictionary_end.udt", u'(', u""},
        {"word_index_in_dictionary_head.udt", u'(', u""},
        {"cut_at_name_pool_reframed.udt", u'(', u""},
        {"records_with_stray_bytes.udt", u'(', u"left paren"},
        {"class_and_flags_out_of_range.udt", u'(', u"left paren"},
    };
    for (const Case& c : cases) {
        MemoryTable memory(file_bytes(c.file));
        ASSERT_EQ(memory.table().status, TableReady) << c.file;
        const CharRecord* record = FindRecord(memory.table(), c.code);
        // A faulty name does not hide its record: the lookup succeeds, and only decoding gives
        // nothing.
        ASSERT_NE(record, nullptr) << c.file;
        EXPECT_EQ(decoded(memory.table(), record_first_name(*record)), c.first_name) << c.file;
    }
}

TEST(BadDataNames, LargestCountsDecodeUpToTheLongestWord) {
    MemoryTable memory(file_bytes("largest_counts.udt"));
    ASSERT_EQ(memory.table().status, TableReady);
    // A missing record gives a marker text, so the comparison fails with a readable message and no
    // null is followed.
    auto first_name = [&](char16_t code) {
        const CharRecord* record = FindRecord(memory.table(), code);
        return record != nullptr ? decoded(memory.table(), record_first_name(*record))
                                 : u"<missing>";
    };
    EXPECT_EQ(first_name(u'L'), std::u16string(32766, u'l')) << "the longest literal";
    EXPECT_EQ(first_name(u'W'), std::u16string(65534, u'w')) << "the longest word";
    // 32,766 words of one unit and the 32,765 blanks between them make 65,531 units: the words
    // stand at the even places, the blanks at the odd ones.
    std::u16string most_words(2 * 32766 - 1, u' ');
    for (std::size_t i = 0; i < most_words.size(); i += 2) most_words[i] = u'w';
    EXPECT_EQ(first_name(u'M'), most_words) << "the most words";

    // 32,766 times the longest word is a legal name, too long to decode here.
    const CharRecord* x = FindRecord(memory.table(), u'X');
    ASSERT_NE(x, nullptr);
    NameShape shape;
    ASSERT_TRUE(MeasureName(memory.table(), record_first_name(*x), &shape));
    // MeasureName gets the length without building the name, which would take over four thousand
    // million bytes in UTF-16.
    EXPECT_EQ(shape.units, kLongestName);
    EXPECT_EQ(shape.last, u'w');
    std::u16string start;
    // 65,536 units reach just past the first word: its 65,534 units, the joining blank and the
    // first unit of the second word. This shows that a limited copy carries on across the join.
    CopyName(memory.table(), record_first_name(*x), 65536,
             [&](char16_t unit) { start.push_back(unit); });
    EXPECT_EQ(start, std::u16string(65534, u'w') + u" w");
}

// Three words of 30,000 units make a name longer than any word: it decodes
// whole, and a conversion writes it whole between its blanks.
TEST_F(BadDataFiles, LongWordListComesOutWhole) {
    const std::u16string name = std::u16string(30000, u'a') + u' ' + std::u16string(30000, u'b') +
                                u' ' + std::u16string(30000, u'c');
    MemoryTable memory(file_bytes("long_word_list.udt"));
    ASSERT_EQ(memory.table().status, TableReady);
    // N is the code whose first name is the list of three words.
    const CharRecord* record = FindRecord(memory.table(), u'N');
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(decoded(memory.table(), record_first_name(*record)), name);

    fs::copy_file(kFolder / "long_word_list.udt", data_ / "Chr01033.udt");
    const std::u16string folder = data_.path().u16string();
    ASSERT_EQ(StartLibrary(folder.c_str(), 1033), NRV_UDT_INIT_STARTED);
    SetPunctuationLevel(4);
    const std::u16string text = u"N";
    // The first call only counts, so that the buffer can be sized for the second, which must
    // return the same number.
    const std::int32_t count = BuildText(text.c_str(), nullptr, 0);
    // Three times 30,000 units and two joining blanks are 90,002; the blanks around the name bring
    // it to 90,004.
    ASSERT_EQ(count, 90004) << "a blank, the name, a blank";
    // One item more than the count, which is the size that suffices for any conversion. The loop
    // below stops at count and leaves that last item out of the comparison.
    std::vector<UdtItem> items(static_cast<std::size_t>(count) + 1);
    ASSERT_EQ(BuildText(text.c_str(), items.data(), 0), count);
    std::u16string written;
    for (std::int32_t i = 0; i < count; ++i)
        written.push_back(static_cast<char16_t>(items[i].unit));
    EXPECT_EQ(written, u' ' + name + u' ');
    StopLibrary();
}

}  // namespace
}  // namespace nrv::test
