// One loaded character data file: the UdtTable, its TableStatus, the
// CharRecord layout, and LoadTable.
//
// LoadTable decides once what the rest of the library may assume: after it
// sets TableReady, the four positions lie inside the view in file order and
// the regions they bound fit inside the content.  Readers still check every
// entry they follow (name offsets, word indices, counts) against those
// regions, since the records and names themselves are not validated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "udt/byte_access.h"
#include "udt/udt_check.h"
#include "udt/udt_format.h"

namespace nrv {

enum TableStatus : std::int32_t {
    TableReady = 0,          // opened, mapped and valid; the positions are set
    TableOpenFailed = 1,     // the file cannot be opened
    TableMappingFailed = 2,  // no mapping of the file could be created
    TableViewFailed = 3,     // the mapping cannot be mapped into memory
    TableInvalid = 4,        // the size, version, check word or regions are wrong
};

// A record as it lies in the file: 14 bytes, little-endian, unaligned.
struct CharRecord {
    std::uint8_t code[4];
    std::uint8_t flags;
    std::uint8_t char_class;
    std::uint8_t first_name[4];
    std::uint8_t second_name[4];
};
static_assert(sizeof(CharRecord) == udt_format::kRecordLength && alignof(CharRecord) == 1);
static_assert(offsetof(CharRecord, code) == udt_format::kRecordCodeOffset &&
              offsetof(CharRecord, flags) == udt_format::kRecordFlagsOffset &&
              offsetof(CharRecord, char_class) == udt_format::kRecordClassOffset &&
              offsetof(CharRecord, first_name) == udt_format::kRecordFirstNameOffset &&
              offsetof(CharRecord, second_name) == udt_format::kRecordSecondNameOffset);

inline std::uint32_t record_code(const CharRecord& r) {
    return read_u32(r.code);
}
inline std::uint32_t record_first_name(const CharRecord& r) {
    return read_u32(r.first_name);
}
inline std::uint32_t record_second_name(const CharRecord& r) {
    return read_u32(r.second_name);
}

// An index over a table's records that gives the record of any 16-bit code
// with a bit test and a count of bits instead of a binary search: bit c of
// present marks a record of code c, and first[g] is the number of records
// below code 64 * g.  It points into nothing and copies nothing: a record is
// still read from the view, at records_begin + its index.  It is built by the
// first lookup, in one walk over the codes, and used only when that walk
// finds them strictly ascending; otherwise the table is searched as before,
// so that every file gives the records a binary search gives.
struct RecordIndex {
    enum State : std::uint8_t { NotBuilt, Built, Unusable };
    static constexpr std::size_t kGroups = 65536 / 64;

    State state = NotBuilt;
    std::uint32_t above = 0;  // index of the first record of a code above 0xFFFF
    std::uint64_t present[kGroups] = {};
    std::uint32_t first[kGroups] = {};
};

// The check that made a file TableInvalid, with the value the file gave and
// the one the check wanted: what a host is told about a file it cannot use.
using TableFault = udt_check::Fault;

struct UdtTable {
    TableStatus status = TableOpenFailed;
    platform::Handle file = platform::kNoHandle;
    platform::Handle mapping = platform::kNoHandle;
    const std::uint8_t* view = nullptr;
    std::size_t view_length = 0;  // the bytes that may be read from the view
    char16_t* path = nullptr;     // owned

    // Positions in the view, valid while status is TableReady.
    const CharRecord* records_begin = nullptr;  // offset 32
    const CharRecord* records_end = nullptr;    // offset 32 + 14 * whole records
    const std::uint8_t* dictionary = nullptr;   // offset 16 + R
    const std::uint8_t* name_pool = nullptr;    // offset 16 + R + D
    const std::uint8_t* content_end = nullptr;  // offset L: the name pool ends here

    RecordIndex index;  // reset with the positions

    // Different for each validation in the process, so that plans made on
    // one set of positions are never taken for another's.
    std::uint64_t serial = 0;

    TableFault fault;             // set by ValidateTable
    std::uint64_t file_size = 0;  // the size LoadTable took
};

// Opens, maps and validates the file at table.path and sets the status and,
// on success, the positions.
void LoadTable(UdtTable& table);

// Validates a data file of file_size bytes whose first readable bytes are
// in memory at bytes (all of them, or the head alone for a file that its
// head already refuses) and, when it passes, sets the table's positions
// into them; returns the status the file deserves, which the caller stores.
// Reads nothing outside [bytes, bytes + readable) and takes no ownership.
// LoadTable runs this on the mapped view.
TableStatus ValidateTable(UdtTable& table, const std::uint8_t* bytes, std::size_t readable,
                          std::uint64_t file_size);

// The same for bytes that are the whole file.
inline TableStatus ValidateTable(UdtTable& table, const std::uint8_t* bytes, std::size_t size) {
    return ValidateTable(table, bytes, size, size);
}

// Unmaps the view, closes the mapping and then the file, each only where it
// exists, and releases the path.
void DestroyTable(UdtTable& table);

}  // namespace nrv
