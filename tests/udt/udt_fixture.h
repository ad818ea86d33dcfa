// Data files for the udt tests: a small source built with the writer, byte
// patching, and tables loaded from a file or from an exact-size buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "support/file_bytes.h"
#include "support/printing.h"
#include "udt/udt_table.h"

namespace nrv::test {

using data_writer::DataFileRecord;
using data_writer::DataFileSource;

// A handful of records whose names show the forms of name entries: shared
// words, a one-word list, a repeated word, literals, the empty name, and
// names only a literal can give back.  Codes run from 0x0009 to 0x10000.
DataFileSource small_source();
std::string small_file();

// Inserts bytes into the content at offset at, growing the content length
// and fixing the check word; nothing else moves.
void insert_content(std::string& file, std::size_t at, const std::string& bytes);

// Where the regions of a file begin, read from its own lengths.
// The offset of the record of code, which must exist.
std::size_t record_offset(const std::string& file, std::uint32_t code);
// The offset of the first name's entry of the record of code.
std::size_t first_name_entry(const std::string& file, std::uint32_t code);
// The offsets of the dictionary's word entries, in file order.
std::vector<std::size_t> word_entries(const std::string& file);

std::u16string to_u16(const std::filesystem::path& path);

// A table validated in a heap copy of exactly the file's size, so that a
// read past either end is caught by the address sanitizer.
class BufferTable {
  public:
    explicit BufferTable(const std::string& file);
    ~BufferTable();
    BufferTable(const BufferTable&) = delete;
    BufferTable& operator=(const BufferTable&) = delete;
    UdtTable& table() { return table_; }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    UdtTable table_;
};

// A table loaded with LoadTable from a file, destroyed with DestroyTable.
class FileTable {
  public:
    explicit FileTable(const std::filesystem::path& path);
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    UdtTable& table() { return table_; }

  private:
    UdtTable table_;
};

// DecodeName as a string; fails the test when it gives null.
std::u16string decode(const UdtTable& table, std::uint32_t name_offset);
std::u16string first_name_of(UdtTable& table, std::uint32_t code);
std::u16string second_name_of(UdtTable& table, std::uint32_t code);

// The name of a status, for failure messages.
const char* status_name(TableStatus status);

}  // namespace nrv::test
