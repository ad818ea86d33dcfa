// Writes character data files (Chr%05ld.udt) from records and their names.
//
// The output is a function of the input alone: the same source gives the
// same bytes, so a file can be dumped and built again to identical bytes.
// Records are written in ascending order of code; names are stored once
// each, as a list of dictionary words where that is smaller, otherwise as
// literal text, and every byte the reader does not interpret is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "udt/udt_format.h"

namespace nrv::data_writer {

struct DataFileRecord {
    std::uint32_t code = 0;  // a UTF-16 unit, or a pseudo-code above 0xFFFF
    std::uint8_t flags = 0;
    std::uint8_t char_class = 0;
    std::u16string first_name;
    std::u16string second_name;
};

struct DataFileSource {
    std::uint16_t version = udt_format::kVersion;
    std::vector<DataFileRecord> records;  // any order; each code at most once
};

// What a writer made of a file's names; the companion file's writer gives
// the same counts of its own file (CompanionStats).
struct WriteStats {
    std::uint64_t file_size = 0;
    // How many bytes larger the file would be with every name literal and
    // no dictionary.
    std::uint64_t dictionary_savings = 0;
    std::size_t name_entries = 0;       // distinct names, each stored once
    std::size_t word_list_entries = 0;  // of those, stored as word lists
    std::size_t dictionary_words = 0;
};

// A source that cannot be written: duplicate codes, a name too long for the
// format, a file larger than 4 GiB.  The message says which and why.
class DataFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The longest name the writer stores, in UTF-16 units: the longest literal,
// so that every name can be stored either way.
inline constexpr std::size_t kLongestName = udt_format::kLongestLiteral;

// Returns the bytes of the data file for source; throws DataFileError.
std::string WriteDataFile(const DataFileSource& source, WriteStats* stats = nullptr);

// Writes the data file to a temporary file beside target and renames it
// over target, so that target is either the old file or the whole new one.
// Throws DataFileError, leaving no temporary file behind.
void WriteDataFileAtomically(const DataFileSource& source, const std::filesystem::path& target,
                             WriteStats* stats = nullptr);

// WriteFileAtomically for a writer of data files: bytes in place of target,
// with its FileWriteError thrown on as a DataFileError.
void WriteBytesAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace nrv::data_writer
