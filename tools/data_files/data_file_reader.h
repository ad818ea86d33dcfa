// Reads character data files (Chr%05ld.udt) back, for the tools that
// inspect them: the tests the library makes when it loads a file (size,
// version, check word and the regions they lead to), each with what it
// expected and what it found, the structure beneath them, and every record
// with its decoded names.
//
// The reader never trusts a length or an offset: whatever the bytes, it
// reads nothing outside them and reports the first fault of each kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data_file_writer.h"

namespace nrv::data_writer {

enum class TestOutcome { Passed, Failed, NotRun };

struct DataFileTest {
    std::string name;           // "size", "version", "check word", "regions", ...
    bool library_test = false;  // one of the tests that decide whether Init loads the file
    TestOutcome outcome = TestOutcome::NotRun;
    std::string found;     // e.g. "0x1a2b"
    std::string expected;  // e.g. "0x1a2c"
};

struct ReadRecord {
    std::uint32_t code = 0;
    std::uint8_t flags = 0;
    std::uint8_t char_class = 0;
    std::uint32_t first_offset = 0;  // name offsets, in units from the name pool
    std::uint32_t second_offset = 0;
    std::u16string first_name;  // decoded; empty when the entry is faulty
    std::u16string second_name;
    bool first_is_word_list = false;
    bool second_is_word_list = false;
};

struct DataFileReport {
    std::uint64_t file_size = 0;
    std::uint16_t version = 0;
    std::uint32_t content_length = 0;
    std::uint32_t records_length = 0;
    std::uint32_t dictionary_length = 0;
    std::uint16_t stored_check_word = 0;
    std::uint16_t content_sum = 0;
    // The library's tests (size, version, check word, regions), then the
    // structure: records, codes, names.
    std::vector<DataFileTest> tests;
    // Filled when the library's tests passed; names only when the names
    // test did.
    std::vector<ReadRecord> records;
    std::size_t name_entries = 0;       // distinct name offsets in use
    std::size_t word_list_entries = 0;  // of those, word lists
    std::size_t dictionary_words = 0;   // distinct word entries in use

    // True when the library's tests pass, so that Init loads the file.
    bool loads() const;
    // True when every test passes: the file can be turned back into a source.
    bool sound() const;
    // The first test that failed, or null.
    const DataFileTest* first_failure() const;
};

DataFileReport ReadDataFile(std::string_view bytes);

// A file that the data tools cannot read as a data file: it is missing, not
// a regular file, larger than any data file, or unreadable.  The message
// names the file, the problem and what to give instead.
class FileReadError : public std::runtime_error {
  public:
    FileReadError(const std::string& name, std::string problem, const std::string& fix);
    // The problem alone, without the file's name or the fix: "not a regular
    // file (a FIFO)".
    const std::string& problem() const { return problem_; }

  private:
    std::string problem_;
};

// As much of a file as its report needs, and the file's size.
struct FileStart {
    std::string bytes;
    std::uint64_t file_size = 0;
};

// Reads the file at path, a character data file or a companion file, as
// far as ReadDataFile or ReadCompanionFile needs: the whole file when its
// size is the one its head gives (the content length + 16); otherwise its
// head (at most the 80 bytes of a companion file's head and trailer) and,
// of a character data file, its content and trailer as far as the file
// holds them, for the check word.  So what is read is never more than the
// head or what a sound file with that head would hold.  A FIFO, a device or
// a folder is refused before it is opened, and a file larger than any data
// file (4 GiB or more) before anything is read.  Throws FileReadError.
FileStart ReadDataFileStart(const std::filesystem::path& path);

// The report on a file of file_size bytes from its start as
// ReadDataFileStart reads it; the structure is tested only when bytes holds
// the whole file.
DataFileReport ReadDataFile(std::string_view bytes, std::uint64_t file_size);

// The source that the writer turns into this file again; throws
// DataFileError naming the first failed test when the report is not sound.
DataFileSource SourceOfDataFile(const DataFileReport& report);

// The record codes above 0xFFFF that stand for groups of characters.
bool IsPseudoCode(std::uint32_t code);

}  // namespace nrv::data_writer
