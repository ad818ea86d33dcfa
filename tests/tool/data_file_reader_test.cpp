// The data-file reader: it reads back what the writer wrote, names the test
// a damaged file fails with what it found and expected, and agrees with the
// library itself on which files load.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "companion_reader.h"
#include "data_file_reader.h"
#include "data_file_writer.h"
#include "support/file_bytes.h"
#include "support/host_library.h"
#include "support/temp_folder.h"
#include "udt/companion_format.h"

namespace nrv::test {
namespace {

using data_writer::DataFileReport;
using data_writer::DataFileSource;
using data_writer::ReadDataFile;
using data_writer::TestOutcome;

// The records stand out of order here, 0x0041 before 0x002C, so reading ascending codes back shows
// that the writer sorts them. Names share words, "parenthesis" being in four of them, which lets
// the writer store some as word lists; the cases that damage a dictionary word or a word index
// depend on that. Adding or removing a record moves the indices and lengths those cases spell out.
DataFileSource sample_source() {
    DataFileSource source;
    source.records = {
        {0x0020, 0x04, 0, u"space", u"space"},
        {0x0041, 0x05, 2, u"a", u"a"},
        {0x002C, 0x04, 6, u"comma", u"comma"},
        {0x0028, 0x04, 5, u"open parenthesis", u"left parenthesis"},
        {0x0029, 0x04, 5, u"close parenthesis", u"right parenthesis"},
        {0x005B, 0x04, 5, u"open square bracket", u"left square bracket"},
        {0x0030, 0x04, 3, u"zero", u""},
        {0x10000, 0x04, 10, u"unknown character", u"unknown_character"},
        {0x1001B, 0x04, 11, u"Han character", u"Han character"},
    };
    return source;
}

// Byte offset of a record, counted from 0 in the sorted order of the file: 16 bytes of file head,
// 16 of the records' own head, then 14 bytes a record. Record 8, the last of the sample, begins at
// 32 + 112 = 144. Within a record the code is at 0, the class byte at 5 and the first name's
// offset at 6.
std::size_t record_at(std::size_t index) {
    return 32 + 14 * index;
}

// The reference returned points into report.tests, so it holds only while that report lives and is
// not assigned anew. An unknown name throws, which fails the test calling it.
const data_writer::DataFileTest& test_named(const DataFileReport& report, const std::string& name) {
    for (const auto& test : report.tests) {
        if (test.name == name) return test;
    }
    throw std::runtime_error("no test " + name);
}

// What ReadDataFileStart reads of the file at path, which holds bytes:
// enough for the same report as the whole file gives, and no more than a
// sound file with its head would hold.
void expect_same_report_from_start(const std::filesystem::path& path, const std::string& bytes,
                                   const std::string& description) {
    const data_writer::FileStart start = data_writer::ReadDataFileStart(path);
    EXPECT_EQ(start.file_size, bytes.size()) << description;
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(bytes.rfind(start.bytes, 0), 0u) << description << ": not the file's first bytes";
    // The content length at byte 4 plus 16 is the size the head claims. It is widened to 64 bits
    // before the addition, as a damaged length near 2^32 would otherwise wrap to a tiny limit.
    // Below 8 bytes there is no length to read, and the file's own size is the limit.
    const std::uint64_t vouched =
        bytes.size() >= 8 ? std::uint64_t{get_u32(bytes, 4)} + 16 : bytes.size();
    EXPECT_LE(start.bytes.size(), std::max<std::uint64_t>(vouched, companion_format::kSmallestFile))
        << description;
    const DataFileReport whole = ReadDataFile(bytes);
    // The real size is passed along because the bytes may be only a part of the file; the size
    // test has to judge the file, not the part read.
    const DataFileReport read = ReadDataFile(start.bytes, start.file_size);
    // Equal counts are required before the loop indexes both lists. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    ASSERT_EQ(read.tests.size(), whole.tests.size()) << description;
    for (std::size_t i = 0; i < whole.tests.size(); ++i) {
        EXPECT_EQ(read.tests[i].outcome, whole.tests[i].outcome)
            << description << ": " << whole.tests[i].name;
        EXPECT_EQ(read.tests[i].found, whole.tests[i].found) << description;
        EXPECT_EQ(read.tests[i].expected, whole.tests[i].expected) << description;
    }
    EXPECT_EQ(read.file_size, whole.file_size) << description;
    EXPECT_EQ(read.records.size(), whole.records.size()) << description;
}

TEST(DataFileReader, ReadsBackWhatTheWriterWrote) {
    data_writer::WriteStats stats;
    const std::string file = data_writer::WriteDataFile(sample_source(), &stats);
    const DataFileReport report = ReadDataFile(file);
    ASSERT_TRUE(report.sound()) << (report.first_failure() ? report.first_failure()->name : "");
    EXPECT_TRUE(report.loads());
    // Size, version, check word, regions, records, codes and names: the cases of the next test
    // make each of them fail in turn.
    EXPECT_EQ(report.tests.size(), 7u);
    EXPECT_EQ(report.file_size, file.size());
    EXPECT_EQ(report.version, 22);
    EXPECT_EQ(report.name_entries, stats.name_entries);
    EXPECT_EQ(report.word_list_entries, stats.word_list_entries);
    EXPECT_GT(report.word_list_entries, 0u) << "the sample must exercise word lists";
    EXPECT_EQ(report.dictionary_words, stats.dictionary_words);

    ASSERT_EQ(report.records.size(), sample_source().records.size());
    EXPECT_EQ(report.records.front().code, 0x20u) << "records come in ascending order";
    EXPECT_EQ(report.records.back().code, 0x1001Bu);
    // The temporary source lives until the loop ends, since the loop's range reference is bound to
    // its member. Records are matched by code because the sample's order differs from the file's;
    // the equal counts checked above keep an extra record from going unseen.
    for (const auto& original : sample_source().records) {
        for (const auto& read : report.records) {
            if (read.code != original.code) continue;
            EXPECT_EQ(read.first_name, original.first_name);
            EXPECT_EQ(read.second_name, original.second_name);
            EXPECT_EQ(read.flags, original.flags);
            EXPECT_EQ(read.char_class, original.char_class);
        }
    }
    EXPECT_EQ(data_writer::WriteDataFile(data_writer::SourceOfDataFile(report)), file)
        << "the source read back writes the same bytes";
}

// Each damage, the test it fails and what that test says; and the library,
// loading the same bytes, accepts exactly the files whose load tests pass.
TEST(DataFileReader, NamesTheTestADamagedFileFails) {
    // Most damages end in fix_check_word, so that the field changed is what fails: with a stale
    // check word the structure would not be read at all. The found text may stand anywhere in the
    // message, while the expected text must begin it.
    static const struct {
        const char* description;
        std::function<void(std::string&)> damage;
        const char* test;  // null: the file stays sound
        const char* found;
        const char* expected;  // a prefix
    } kCases[] = {
        {"sound file", [](std::string&) {}, nullptr, "", ""},
        {"one byte longer", [](std::string& f) { f.push_back('\0'); }, "size", " bytes", ""},
        {"one byte shorter", [](std::string& f) { f.pop_back(); }, "size", " bytes", ""},
        {"empty", [](std::string& f) { f.clear(); }, "size", "0 bytes", "at least 16"},
        {"version 20", [](std::string& f) { put_u16(f, 0, 20), fix_check_word(f); }, "version",
         "20", "21 or 22"},
        {"version 23", [](std::string& f) { put_u16(f, 0, 23), fix_check_word(f); }, "version",
         "23", "21 or 22"},
        {"version 21", [](std::string& f) { put_u16(f, 0, 21), fix_check_word(f); }, nullptr, "",
         ""},
        {"a record's class changed, check word not fixed",
         [](std::string& f) { f[record_at(1) + 5] = 7; }, "check word", "", ""},
        {"a byte of the trailer other than the check word changed",
         [](std::string& f) { f[f.size() - 1] = 'x'; }, nullptr, "", ""},
        {"records length below its head",
         [](std::string& f) { put_u32(f, 20, 8), fix_check_word(f); }, "regions",
         "records length 8", "at least 16"},
        {"records reaching past the content",
         [](std::string& f) { put_u32(f, 20, 0x7FFFFFF0), fix_check_word(f); }, "regions",
         "records length 2147483632", "at most "},
        {"records length of 16 + 14 n + 5, the 5 bytes in the file",
         [](std::string& f) {
             // Inserting just before the dictionary puts the 5 bytes at the end of the records.
             // Both lengths then grow by 5, so the size still agrees with the head and only the
             // division into records fails: 16 + 14 * 9 = 142 becomes 147.
             f.insert(layout_of(f).dictionary, 5, '\0');
             put_u32(f, 20, get_u32(f, 20) + 5);
             put_u32(f, 4, get_u32(f, 4) + 5);
             fix_check_word(f);
         },
         "records", "length 147: 9 records and 5 bytes more", "16 + 14"},
        {"records out of order",
         [](std::string& f) {
             // Only the codes change places, not the whole records. Sorted, the first two are
             // U+0020 and U+0028, so the break is found at record 1, the later of the pair.
             const std::uint32_t first = get_u32(f, record_at(0));
             put_u32(f, record_at(0), get_u32(f, record_at(1)));
             put_u32(f, record_at(1), first);
             fix_check_word(f);
         },
         "codes", "U+0020 after U+0028 (record 1)", "codes in strictly ascending order"},
        {"a code beyond U+10FFFF",
         [](std::string& f) { put_u32(f, record_at(8), 0x110000), fix_check_word(f); }, "codes",
         "U+110000 (record 8)", "a UTF-16 unit, a code point up to U+10FFFF or a pseudo-code"},
        {"dictionary longer than the content",
         [](std::string& f) {
             put_u32(f, layout_of(f).dictionary + 4, 0x7FFFFFFF), fix_check_word(f);
         },
         "regions", "dictionary length 2147483647", "at least 8 and at most"},
        {"name offset beyond the pool",
         [](std::string& f) { put_u32(f, record_at(0) + 6, 0x100000), fix_check_word(f); }, "names",
         "U+0020 first name: offset 1048576 lies outside the name pool", "name entries"},
        {"name entry whose first unit gives no length",
         [](std::string& f) { put_u16(f, layout_of(f).name_pool, 0x8000), fix_check_word(f); },
         "names", "first name: the entry at offset 0 begins with 0x8000, which gives no length",
         ""},
        {"word index into the dictionary head",
         [](std::string& f) {
             // The name of the first record whose entry is a word list.
             for (std::size_t i = 0;; ++i) {
                 // Name offsets count 16-bit units from the start of the pool, hence the factor 2.
                 // The loop has no bound of its own and relies on the sample having a first name
                 // stored as a word list.
                 const std::size_t entry =
                     layout_of(f).name_pool + 2 * get_u32(f, record_at(i) + 6);
                 // A clear top bit marks a word list, whose word indices follow the first unit; a
                 // set top bit marks a literal, with its length in the lower bits. That is why
                 // 0x8000 gives no length and 0xFFFF a far too long one in the cases around this.
                 if ((get_u16(f, entry) & 0x8000) == 0) {
                     // Indices count units from the start of the dictionary. Its head takes 8
                     // bytes, or 4 units, so the first word has index 4 and index 1 falls inside
                     // the head.
                     put_u16(f, entry + 2, 1);
                     break;
                 }
             }
             fix_check_word(f);
         },
         "names", "word index 1 lies outside the dictionary's words", ""},
        {"literal entry longer than the rest of the content",
         [](std::string& f) { put_u16(f, layout_of(f).name_pool, 0xFFFF), fix_check_word(f); },
         "names", "the entry at offset 0 runs past the content", ""},
        {"first word of the dictionary with a count of 0",
         [](std::string& f) { put_u16(f, layout_of(f).dictionary + 8, 0), fix_check_word(f); },
         "names", "the word at index 4 has a count of 0", ""},
        {"first word of the dictionary longer than the dictionary",
         [](std::string& f) { put_u16(f, layout_of(f).dictionary + 8, 0xFFFF), fix_check_word(f); },
         "names", "the word at index 4 runs past the dictionary", ""},
    };
    const std::string sound = data_writer::WriteDataFile(sample_source());
    for (const auto& c : kCases) {
        // Each case damages its own copy, so no damage carries over to the next.
        std::string file = sound;
        c.damage(file);
        const DataFileReport report = ReadDataFile(file);
        if (c.test == nullptr) {
            EXPECT_TRUE(report.sound()) << c.description;
        } else {
            ASSERT_NE(report.first_failure(), nullptr) << c.description;
            const auto& failed = *report.first_failure();
            EXPECT_EQ(failed.name, c.test) << c.description;
            EXPECT_NE(failed.found.find(c.found), std::string::npos)
                << c.description << ": " << failed.found;
            EXPECT_EQ(failed.expected.rfind(c.expected, 0), 0u)
                << c.description << ": " << failed.expected;
            EXPECT_FALSE(report.sound()) << c.description;
            // A source is made from a sound report only, whichever test failed.
            EXPECT_THROW(data_writer::SourceOfDataFile(report), data_writer::DataFileError)
                << c.description;
            // When a test the library makes itself fails, the reader must stop before taking in
            // any record.
            if (failed.library_test) {
                EXPECT_TRUE(report.records.empty()) << c.description;
            }
        }

        TempFolder folder;
        // Declared after the folder, the library is destroyed before it. The file only has to be
        // in place by the call of init, whose number 1033 is the one in the file's name.
        HostLibrary library(folder.path());
        write_file(folder / "Chr01033.udt", file);
        expect_same_report_from_start(folder / "Chr01033.udt", file, c.description);
        const std::int32_t started = library.init(folder.path(), 1033);
        // Compared with loads() and not with sound(): the reader tests more than the library does,
        // so a file may be unsound and still load.
        EXPECT_EQ(started == NRV_UDT_INIT_STARTED, report.loads())
            << c.description << ": Init answered " << started;
        if (started == NRV_UDT_INIT_STARTED) library.Close();
    }
}

TEST(DataFileReader, ReportsTheSizeAndCheckWordAsFoundAndExpected) {
    std::string file = data_writer::WriteDataFile(sample_source());
    const std::uint32_t content = get_u32(file, 4);
    // The trailer starts where the content ends, and the check word is its second 16-bit unit.
    const std::uint16_t sum = get_u16(file, content + 2);
    // The XOR flips the lowest bit of both bytes, so the stored word differs from the right one
    // whatever the sum is: 0x1234 would become 0x1335.
    put_u16(file, content + 2, sum ^ 0x0101);
    DataFileReport report = ReadDataFile(file);
    const auto& check = test_named(report, "check word");
    EXPECT_EQ(check.outcome, TestOutcome::Failed);
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(sum ^ 0x0101));
    EXPECT_EQ(check.found, text);
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(sum));
    EXPECT_EQ(check.expected, text);
    EXPECT_EQ(test_named(report, "regions").outcome, TestOutcome::NotRun)
        << "the structure is not read when the library would not load the file";

    file.push_back('\0');
    // Assigning the report ends the use of the reference named check, which pointed into the old
    // one. The check word is still wrong here, yet the size test gives its own finding: content +
    // 17 bytes where content + 16 are due.
    report = ReadDataFile(file);
    const auto& size = test_named(report, "size");
    EXPECT_EQ(size.found, std::to_string(content + 17) + " bytes");
    EXPECT_EQ(size.expected, std::to_string(content + 16) + " (content length " +
                                 std::to_string(content) + " + 16)");
}

// A companion file's report from as much of it as ReadDataFileStart reads:
// the head alone where the size disagrees with it.
TEST(DataFileReader, ReportsOnACompanionFileFromItsStart) {
    data_writer::CompanionSource source;
    source.sequences = {{{0x1F44D, 0x1F3FD}, 0x04, 10, u"thumbs up", u"thumbs up"}};
    source.texts[companion_format::kDecimalWord] = u"point";
    const std::string sound = data_writer::WriteCompanionFile(source);
    static const struct {
        const char* description;
        std::function<void(std::string&)> damage;
        bool whole;  // read whole, rather than its head alone
    } kCases[] = {
        {"sound file", [](std::string&) {}, true},
        {"one byte longer", [](std::string& f) { f.push_back('\0'); }, false},
        {"one byte shorter", [](std::string& f) { f.pop_back(); }, false},
        {"another version, one byte longer",
         [](std::string& f) {
             // A companion file has its version at byte 4, where the data file has its content
             // length. With the size wrong as well, the head alone must lead to the same fault as
             // the whole file.
             put_u16(f, 4, 9);
             f.push_back('\0');
         },
         false},
        {"the head alone", [](std::string& f) { f.resize(40); }, true},
    };
    for (const auto& c : kCases) {
        std::string file = sound;
        c.damage(file);
        TempFolder folder;
        write_file(folder / "Seq01033.udt", file);
        const data_writer::FileStart start =
            data_writer::ReadDataFileStart(folder / "Seq01033.udt");
        // A file whose size agrees with its head is read to the end; otherwise only the smallest
        // file's worth of bytes is read. The file cut to 40 bytes counts as whole because those 40
        // are all there is.
        EXPECT_EQ(start.bytes.size(), c.whole ? file.size() : companion_format::kSmallestFile)
            << c.description;
        const data_writer::CompanionReport whole = data_writer::ReadCompanionFile(file);
        const data_writer::CompanionReport read =
            data_writer::ReadCompanionFile(start.bytes, start.file_size);
        EXPECT_EQ(read.fault, whole.fault) << c.description;
        EXPECT_EQ(read.file_size, whole.file_size) << c.description;
        EXPECT_EQ(read.sequences, whole.sequences) << c.description;
    }
}

}  // namespace
}  // namespace nrv::test
