/*
 * Builds data files in memory, alters their bytes and loads them for the tests. A file starts as a
 * fixed source passed through the writer, and offsets into it are read back from its own length
 * fields. A table then comes either from validating a heap copy or from LoadTable on a real path,
 * and both kinds end in DestroyTable. Names are reached by finding the record of a code and
 * decoding the offset it holds; a missing record or a null name adds a test failure and gives a
 * placeholder, so the test can go on.
 */
#include "udt_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/allocator.h"
#include "udt/record_lookup.h"

namespace nrv::test {

DataFileSource small_source() {
    DataFileSource source;
    // The codes ascend and step over the 16-bit limit at the end: 0x10000 cut to 16 bits would be
    // 0, which no record has.
    source.records = {
        {0x0009, 0x00, 0, u"", u""},
        {0x0028, 0x04, 2, u"left paren", u"paren"},
        {0x0029, 0x04, 2, u"right paren", u"paren paren"},
        {0x005B, 0x04, 2, u"left bracket", u"ab"},
        {0x005D, 0x04, 2, u"right bracket", u"right  bracket"},
        {0xFFFF, 0x00, 1, u"x", u"x"},
        {0x10000, 0x04, 1, u"default_name", u" lead"},
    };
    return source;
}

std::string small_file() {
    return data_writer::WriteDataFile(small_source());
}

// Only the content length grows here. A caller who inserts inside a region must raise that
// region's own length and fix the check word again. The check word comes last because its place,
// content length + 2, depends on the new length.
void insert_content(std::string& file, std::size_t at, const std::string& bytes) {
    file.insert(at, bytes);
    put_u32(file, 4, static_cast<std::uint32_t>(get_u32(file, 4) + bytes.size()));
    fix_check_word(file);
}

std::size_t record_offset(const std::string& file, std::uint32_t code) {
    const Layout layout = layout_of(file);
    // The records length counts from offset 16 and includes a 16-byte head, so records of 14 bytes
    // start at 32. Seven records give 16 + 98 = 114, which ends the region at 130 with the last
    // record at 116. Stray bytes too short for a record are not read.
    for (std::size_t at = 32; at + 14 <= 16 + layout.records_length; at += 14) {
        if (get_u32(file, at) == code) return at;
    }
    throw std::logic_error("the fixture has no record of that code");
}

std::size_t first_name_entry(const std::string& file, std::uint32_t code) {
    // The record stores the offset in 16-bit units from the name pool, hence the factor 2.
    // Widening to size_t first keeps a large offset from wrapping in 32 bits.
    return layout_of(file).name_pool +
           2 * std::size_t{get_u32(file, record_offset(file, code) + 6)};
}

std::vector<std::size_t> word_entries(const std::string& file) {
    const Layout layout = layout_of(file);
    std::vector<std::size_t> entries;
    // Words start after the dictionary's 8-byte head. Each begins with its own length in 16-bit
    // units, that field included, so a length of 5 moves on 10 bytes. A length of 0 would never
    // advance, so the dictionary must be well formed.
    for (std::size_t at = layout.dictionary + 8; at < layout.name_pool;
         at += 2 * get_u16(file, at)) {
        entries.push_back(at);
    }
    return entries;
}

std::u16string to_u16(const std::filesystem::path& path) {
    return path.u16string();
}

BufferTable::BufferTable(const std::string& file) : bytes_(new std::uint8_t[file.size()]) {
    std::memcpy(bytes_.get(), file.data(), file.size());
    table_.status = ValidateTable(table_, bytes_.get(), file.size());
}

BufferTable::~BufferTable() {
    // The body runs before the members are destroyed, so the buffer still exists while the table
    // is taken down.
    DestroyTable(table_);
}

FileTable::FileTable(const std::filesystem::path& path) {
    // The path has to be in place before LoadTable, and it must be a copy because the string from
    // to_u16 ends with this statement.
    table_.path = copy_string(to_u16(path).c_str());
    LoadTable(table_);
}

FileTable::~FileTable() {
    DestroyTable(table_);
}

std::u16string decode(const UdtTable& table, std::uint32_t name_offset) {
    char16_t* name = DecodeName(table, name_offset);
    if (name == nullptr) {
        ADD_FAILURE() << "DecodeName gave null with memory to spare";
        return u"<null>";
    }
    // The decoded block belongs to the caller, so its text is copied before it is released.
    std::u16string text(name);
    release(name);
    return text;
}

std::u16string first_name_of(UdtTable& table, std::uint32_t code) {
    const CharRecord* record = FindRecord(table, code);
    if (record == nullptr) {
        ADD_FAILURE() << "no record for code " << code;
        return u"<missing>";
    }
    return decode(table, record_first_name(*record));
}

std::u16string second_name_of(UdtTable& table, std::uint32_t code) {
    const CharRecord* record = FindRecord(table, code);
    if (record == nullptr) {
        ADD_FAILURE() << "no record for code " << code;
        return u"<missing>";
    }
    return decode(table, record_second_name(*record));
}

const char* status_name(TableStatus status) {
    switch (status) {
        case TableReady:
            return "TableReady";
        case TableOpenFailed:
            return "TableOpenFailed";
        case TableMappingFailed:
            return "TableMappingFailed";
        case TableViewFailed:
            return "TableViewFailed";
        case TableInvalid:
            return "TableInvalid";
    }
    // Reached only for a value outside the cases above. Without a default label, compilers can
    // warn when a new status is not handled.
    return "?";
}

}  // namespace nrv::test
