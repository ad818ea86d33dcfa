#include "data_file_reader.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "companion_reader.h"
#include "file_system.h"
#include "udt/companion_format.h"
#include "udt/name_entry.h"
#include "udt/udt_check.h"
#include "udt/udt_format.h"
#include "unit_name.h"

namespace nrv::data_writer {
namespace {

namespace layout = udt_format;

std::string hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
    return text;
}

class Bytes {
  public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const { return bytes_.size(); }
    const std::uint8_t* data() const {
        return reinterpret_cast<const std::uint8_t*>(bytes_.data());
    }
    std::uint8_t u8(std::uint64_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    std::uint16_t u16(std::uint64_t at) const {
        return static_cast<std::uint16_t>(u8(at) | (u8(at + 1) << 8));
    }
    std::uint32_t u32(std::uint64_t at) const {
        return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }

  private:
    std::string_view bytes_;
};

DataFileTest make_test(const char* name, bool library_test) {
    DataFileTest test;
    test.name = name;
    test.library_test = library_test;
    return test;
}

// The tests by name while they run; the report lists them in this order.
struct Tests {
    DataFileTest size = make_test("size", true);
    DataFileTest version = make_test("version", true);
    DataFileTest check = make_test("check word", true);
    DataFileTest regions = make_test("regions", true);
    DataFileTest records = make_test("records", false);
    DataFileTest codes = make_test("codes", false);
    DataFileTest names = make_test("names", false);

    // The three that come before the regions.
    bool library_tests_pass() const {
        return size.outcome == TestOutcome::Passed && version.outcome == TestOutcome::Passed &&
               check.outcome == TestOutcome::Passed;
    }
};

void pass(DataFileTest& test, std::string found) {
    test.outcome = TestOutcome::Passed;
    test.found = std::move(found);
}

// For the tests whose expected value is worth showing also when it is met.
void judge(DataFileTest& test, bool passed, std::string found, std::string expected) {
    test.outcome = passed ? TestOutcome::Passed : TestOutcome::Failed;
    test.found = std::move(found);
    test.expected = std::move(expected);
}

void fail(DataFileTest& test, std::string found, std::string expected) {
    test.outcome = TestOutcome::Failed;
    test.found = std::move(found);
    test.expected = std::move(expected);
}

// The regions that the structure tests establish, as absolute offsets.
struct Regions {
    std::uint64_t records_end = 0;
    std::uint64_t dictionary = 0;
    std::uint64_t dictionary_end = 0;
    std::uint64_t pool = 0;
    std::uint64_t content_end = 0;
};

struct DecodedName {
    std::u16string text;
    bool word_list = false;
    std::string fault;  // empty when the entry decodes
};

// The report's words for a fault of the entry at offset.
std::string name_fault(name_entry::Fault fault, std::uint32_t offset, std::uint32_t value) {
    const std::string entry = "the entry at offset " + std::to_string(offset);
    const std::string word = "the word at index " + std::to_string(value);
    switch (fault) {
        case name_entry::Fault::OutsidePool:
            return "offset " + std::to_string(offset) + " lies outside the name pool";
        case name_entry::Fault::NoLength:
            return entry + " begins with " + hex16(static_cast<std::uint16_t>(value)) +
                   ", which gives no length";
        case name_entry::Fault::PastPool:
            return entry + " runs past the content";
        case name_entry::Fault::WordOutside:
            return "word index " + std::to_string(value) + " lies outside the dictionary's words";
        case name_entry::Fault::EmptyWord:
            return word + " has a count of 0";
        case name_entry::Fault::WordPastDictionary:
            return word + " runs past the dictionary";
    }
    return entry + " is faulty";
}

DecodedName decode_name(const Bytes& file, const Regions& regions, std::uint32_t offset,
                        std::set<std::uint64_t>& words_used) {
    struct Decode : name_entry::Visitor {
        DecodedName name;
        std::set<std::uint64_t>& words_used;
        std::uint32_t offset;

        Decode(std::set<std::uint64_t>& used, std::uint32_t at) : words_used(used), offset(at) {}
        bool literal(name_entry::Units units) {
            for (std::uint64_t i = 0; i < units.count; ++i) name.text.push_back(units[i]);
            return true;
        }
        void list(std::uint64_t) { name.word_list = true; }
        bool word(std::uint16_t index, name_entry::Units units) {
            words_used.insert(index);
            return literal(units);
        }
        bool blank() {
            name.text.push_back(u' ');
            return true;
        }
        void fault(name_entry::Fault fault, std::uint32_t value) {
            name.fault = name_fault(fault, offset, value);
        }
    };
    const name_entry::Regions entry_regions{
        file.data() + regions.dictionary, regions.dictionary_end - regions.dictionary,
        file.data() + regions.pool, regions.content_end - regions.pool};
    Decode decode(words_used, offset);
    name_entry::Walk(entry_regions, offset, decode);
    return decode.name;
}

// A check's fault in the report's two parts, what was found and what was
// expected, in the words the engine's message uses.
void judge_by(DataFileTest& test, const udt_check::Fault& fault, const udt_check::Fault& wording) {
    char found[96];
    char expected[128];
    udt_check::DescribeFound(wording, found, sizeof found);
    udt_check::DescribeExpected(wording, expected, sizeof expected);
    judge(test, fault.check == udt_check::Fault::None, found, expected);
}

// Size, version and check word, as the library makes them, of a file of
// file_size bytes whose first bytes are file.  Each is judged where the
// file reaches what it reads, so that a wrong size does not hide a wrong
// version; the library stops at the first.
void run_library_tests(const Bytes& file, std::uint64_t file_size, DataFileReport& report,
                       Tests& tests) {
    using udt_check::Fault;
    report.file_size = file_size;
    if (file.size() >= 2) {
        report.version = file.u16(layout::kVersionOffset);
        const Fault version = udt_check::CheckVersion(file.data());
        judge_by(tests.version, version, {Fault::Version, report.version, layout::kVersion});
    }
    const Fault size = udt_check::CheckSize(file.data(), file.size(), file_size);
    if (size.check == Fault::SizeUnderTrailer) {
        judge_by(tests.size, size, size);
        return;
    }
    report.content_length = file.u32(layout::kContentLengthOffset);
    const std::uint64_t expected_size =
        std::uint64_t{report.content_length} + layout::kTrailerLength;
    judge_by(tests.size, size, {Fault::Size, file_size, expected_size, report.content_length});
    // The check word is judged where the file reaches it; ReadDataFileStart
    // reads that far.
    const std::uint64_t check_at = std::uint64_t{report.content_length} + layout::kCheckWordOffset;
    if (check_at + 2 > file.size()) return;
    report.content_sum = layout::CheckWordSum(file.data(), report.content_length);
    report.stored_check_word = file.u16(check_at);
    judge_by(tests.check, udt_check::CheckSum(file.data(), report.content_length),
             {Fault::CheckWord, report.stored_check_word, report.content_sum});
}

// The regions the library sets up when it loads a file, with the tests it
// makes on them.
void run_region_test(const Bytes& file, DataFileReport& report, Tests& tests, Regions& regions) {
    DataFileTest& test = tests.regions;
    udt_check::Layout found;
    const udt_check::Fault fault =
        udt_check::CheckRegions(file.data(), report.content_length, &found);
    regions.content_end = report.content_length;
    if (report.content_length >= layout::kFileHeadLength + layout::kRecordsHeadLength) {
        report.records_length = file.u32(layout::kRecordsLengthOffset);
    }
    if (fault.check != udt_check::Fault::None) return judge_by(test, fault, fault);
    report.dictionary_length = static_cast<std::uint32_t>(found.dictionary_length);
    regions.records_end = found.dictionary;
    regions.dictionary = found.dictionary;
    regions.dictionary_end = found.name_pool;
    regions.pool = found.name_pool;
    pass(test, "records length " + std::to_string(found.records_length) + ", dictionary length " +
                   std::to_string(found.dictionary_length));
}

// The records: as many whole ones as fit, as the library reads them; a sound
// file has no bytes beyond them.
void run_records_test(const Bytes& file, DataFileReport& report, DataFileTest& records) {
    const std::uint64_t records_length = report.records_length;
    const std::uint64_t count =
        (records_length - layout::kRecordsHeadLength) / layout::kRecordLength;
    const std::uint64_t extra =
        (records_length - layout::kRecordsHeadLength) % layout::kRecordLength;
    if (extra == 0) {
        pass(records, std::to_string(count) + " records");
    } else {
        fail(records,
             "length " + std::to_string(records_length) + ": " + std::to_string(count) +
                 " records and " + std::to_string(extra) + " bytes more",
             "16 + 14 × the number of records");
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = layout::kRecordsOffset + i * layout::kRecordLength;
        ReadRecord record;
        record.code = file.u32(at + layout::kRecordCodeOffset);
        record.flags = file.u8(at + layout::kRecordFlagsOffset);
        record.char_class = file.u8(at + layout::kRecordClassOffset);
        record.first_offset = file.u32(at + layout::kRecordFirstNameOffset);
        record.second_offset = file.u32(at + layout::kRecordSecondNameOffset);
        report.records.push_back(record);
    }
}

// Every code a UTF-16 unit, a code point or a pseudo-code (all of them up
// to U+10FFFF), in strictly ascending order.
void run_codes_test(const DataFileReport& report, DataFileTest& codes) {
    codes.outcome = TestOutcome::Passed;
    for (std::size_t i = 0; i < report.records.size(); ++i) {
        const std::uint32_t code = report.records[i].code;
        if (code > 0x10FFFF) {
            fail(codes, UnitName(code) + " (record " + std::to_string(i) + ")",
                 "a UTF-16 unit, a code point up to U+10FFFF or a pseudo-code");
            break;
        }
        if (i > 0 && code <= report.records[i - 1].code) {
            fail(codes,
                 UnitName(code) + " after " + UnitName(report.records[i - 1].code) + " (record " +
                     std::to_string(i) + ")",
                 "codes in strictly ascending order");
            break;
        }
    }
    if (codes.outcome == TestOutcome::Passed) codes.found = "ascending";
}

// Each record's two names decoded, every entry once; the first faulty one
// fails the test.  The entries that decode are counted.
void decode_record_names(const Bytes& file, const Regions& regions, DataFileReport& report,
                         DataFileTest& names) {
    std::map<std::uint32_t, DecodedName> decoded;
    std::set<std::uint64_t> words_used;
    for (ReadRecord& record : report.records) {
        for (int which = 0; which < 2; ++which) {
            const std::uint32_t offset = which == 0 ? record.first_offset : record.second_offset;
            auto found = decoded.find(offset);
            if (found == decoded.end()) {
                found =
                    decoded.emplace(offset, decode_name(file, regions, offset, words_used)).first;
            }
            const DecodedName& name = found->second;
            if (!name.fault.empty()) {
                if (names.outcome == TestOutcome::Passed) {
                    fail(names,
                         UnitName(record.code) + (which == 0 ? " first" : " second") +
                             " name: " + name.fault,
                         "name entries that lie within the name pool and decode");
                }
                continue;
            }
            (which == 0 ? record.first_name : record.second_name) = name.text;
            (which == 0 ? record.first_is_word_list : record.second_is_word_list) = name.word_list;
        }
    }
    for (const auto& [offset, name] : decoded) {
        if (!name.fault.empty()) continue;
        ++report.name_entries;
        if (name.word_list) ++report.word_list_entries;
    }
    report.dictionary_words = words_used.size();
}

// The names of every record; when one is faulty, no record keeps its names.
void run_names_test(const Bytes& file, const Regions& regions, DataFileReport& report,
                    DataFileTest& names) {
    names.outcome = TestOutcome::Passed;
    decode_record_names(file, regions, report, names);
    if (names.outcome == TestOutcome::Passed) {
        names.found = std::to_string(report.name_entries) + " entries, " +
                      std::to_string(report.word_list_entries) + " of them word lists of " +
                      std::to_string(report.dictionary_words) + " words";
    } else {
        for (ReadRecord& record : report.records) {
            record.first_name.clear();
            record.second_name.clear();
        }
    }
}

// How much of a file of size bytes whose head is head (its first bytes,
// up to the size of a companion file's head and trailer) its report needs.
std::uint64_t bytes_wanted(std::string_view head, std::uint64_t size) {
    const Bytes bytes(head);
    if (LooksLikeCompanionFile(head)) {
        // The engine's checks before the size need the head alone; the
        // others, the whole file of a size that agrees with its head.
        if (bytes.size() < companion_format::kContentLengthOffset + 4) return size;
        const std::uint64_t expected =
            std::uint64_t{bytes.u32(companion_format::kContentLengthOffset)} +
            companion_format::kTrailerLength;
        return expected == size ? size : bytes.size();
    }
    if (bytes.size() < layout::kContentLengthOffset + 4) return size;
    // The size test needs the head; the check word test the content and the
    // trailer's check word, where the file reaches that far; the others the
    // whole file of a size that agrees with its head.
    const std::uint64_t content = bytes.u32(layout::kContentLengthOffset);
    if (content + layout::kCheckWordOffset + 2 > size) return bytes.size();
    return std::min(size, content + layout::kTrailerLength);
}

void run_structure_tests(const Bytes& file, DataFileReport& report, Tests& tests) {
    if (!tests.library_tests_pass()) return;
    Regions regions;
    run_region_test(file, report, tests, regions);
    if (tests.regions.outcome != TestOutcome::Passed) return;
    run_records_test(file, report, tests.records);
    run_codes_test(report, tests.codes);
    run_names_test(file, regions, report, tests.names);
}

}  // namespace

FileReadError::FileReadError(const std::string& name, std::string problem, const std::string& fix)
    : std::runtime_error(name + ": " + problem + "; " + fix), problem_(std::move(problem)) {}

FileStart ReadDataFileStart(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    const std::string name(text.begin(), text.end());
    const std::string fix = "give the path of a character data file or a companion file";
    const std::string readable = "check that it is readable";
    file_system::ReadableFile file(path);
    switch (file.opening()) {
        case file_system::ReadableFile::Opening::Opened:
            break;
        case file_system::ReadableFile::Opening::Missing:
            throw FileReadError(name, "no such file", fix);
        case file_system::ReadableFile::Opening::NotRegular:
            throw FileReadError(name, "not a regular file (" + file.why() + ")", fix);
        case file_system::ReadableFile::Opening::Failed:
            throw FileReadError(name, "cannot be read (" + file.why() + ")", readable);
    }
    FileStart start;
    start.file_size = file.size();
    if (start.file_size > layout::kLargestFile) {
        throw FileReadError(name,
                            std::to_string(start.file_size) +
                                " bytes, more than any data file holds (" +
                                std::to_string(layout::kLargestFile) + ")",
                            fix);
    }
    std::string why;
    const std::uint64_t head = std::min(start.file_size, companion_format::kSmallestFile);
    if (!file.read_start(head, &start.bytes, &why)) {
        throw FileReadError(name, "cannot be read (" + why + ")", readable);
    }
    const std::uint64_t wanted = bytes_wanted(start.bytes, start.file_size);
    if (wanted > start.bytes.size() && !file.read_start(wanted, &start.bytes, &why)) {
        throw FileReadError(name, "cannot be read (" + why + ")", readable);
    }
    if (wanted < start.bytes.size()) start.bytes.resize(static_cast<std::size_t>(wanted));
    return start;
}

bool IsPseudoCode(std::uint32_t code) {
    return layout::is_pseudo_code(code);
}

bool DataFileReport::loads() const {
    int passed = 0;
    for (const DataFileTest& test : tests) {
        if (test.library_test && test.outcome == TestOutcome::Passed) ++passed;
    }
    return passed == 4;
}

bool DataFileReport::sound() const {
    for (const DataFileTest& test : tests) {
        if (test.outcome != TestOutcome::Passed) return false;
    }
    return !tests.empty();
}

const DataFileTest* DataFileReport::first_failure() const {
    for (const DataFileTest& test : tests) {
        if (test.outcome == TestOutcome::Failed) return &test;
    }
    return nullptr;
}

DataFileReport ReadDataFile(std::string_view bytes) {
    return ReadDataFile(bytes, bytes.size());
}

DataFileReport ReadDataFile(std::string_view bytes, std::uint64_t file_size) {
    const Bytes file(bytes);
    DataFileReport report;
    Tests tests;
    run_library_tests(file, file_size, report, tests);
    // The structure only of a whole file, which a file that passes the size
    // test is.
    if (file.size() == file_size) run_structure_tests(file, report, tests);
    report.tests = {tests.size,    tests.version, tests.check, tests.regions,
                    tests.records, tests.codes,   tests.names};
    return report;
}

DataFileSource SourceOfDataFile(const DataFileReport& report) {
    if (!report.sound()) {
        const DataFileTest* failed = report.first_failure();
        if (failed == nullptr) throw DataFileError("the file was not read to its end");
        throw DataFileError(failed->name + " " + failed->found + ", expected " + failed->expected);
    }
    DataFileSource source;
    source.version = report.version;
    for (const ReadRecord& record : report.records) {
        source.records.push_back(
            {record.code, record.flags, record.char_class, record.first_name, record.second_name});
    }
    return source;
}

}  // namespace nrv::data_writer
