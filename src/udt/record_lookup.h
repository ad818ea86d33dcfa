// Record lookup and name decoding on a TableReady UdtTable.
#pragma once

#include <cstdint>

#include "udt/udt_format.h"
#include "udt/udt_table.h"

namespace nrv {

// The record of code, the one a binary search over the records finds (the
// table's index finds it faster, RecordIndex); on success it also becomes
// the table's last found record.  Returns null when there is none.
const CharRecord* FindRecord(UdtTable& table, std::uint32_t code);

// The record FindRecord finds, read without writing to the table: the last
// found record stays, and a table whose index is not built is searched.
// Any number of threads may call it on one table at once.
const CharRecord* LookupRecord(const UdtTable& table, std::uint32_t code);

// Builds the table's index now, unless it is built (or unusable) already,
// so that later lookups only read the table.
void BuildRecordIndex(UdtTable& table);

// Decodes the name entry at name_offset (in units from the name pool) into a
// new NUL-terminated string that the caller releases; null only when memory
// runs out.  An entry, word index or count that reaches outside its region
// gives the empty string.
char16_t* DecodeName(const UdtTable& table, std::uint32_t name_offset);

// The longest name an entry can describe: a word list of 32,766 words of
// 65,534 units each, with the blanks between them.  It is below 2^31, so a
// name's length always fits a 32-bit count, signed or not; the text builder
// stops a conversion before its count passes INT32_MAX.
inline constexpr std::uint64_t kLongestName =
    std::uint64_t{udt_format::kMostWords} * udt_format::kLongestWord + (udt_format::kMostWords - 1);
static_assert(kLongestName < (std::uint64_t{1} << 31));

// What the name entry at name_offset decodes to, found by reading its head
// and its words' counts in place: the number of units and the last of them
// (0 for the empty name).  False, with nothing set, for an entry that
// DecodeName gives as the empty string because it reaches outside its
// region.
struct NameShape {
    std::uint32_t units = 0;
    char16_t last = 0;
};
bool MeasureName(const UdtTable& table, std::uint32_t name_offset, NameShape* shape);

// Hands the units of the name entry at name_offset to put(unit), in order,
// with no string in between, and returns how many it handed over: the units
// MeasureName counted, never more than limit, and none for an entry that it
// rejects.  Every word is checked against the dictionary again as it is
// read, so nothing outside the view is read even if the file changed since
// it was measured.
template <class Put>
std::uint32_t CopyName(const UdtTable& table, std::uint32_t name_offset, std::uint32_t limit,
                       Put&& put);

// ---- the copy, kept here so that it compiles into its caller's loop ----------

namespace name_entry {

inline constexpr std::uint16_t kLiteralBit = 0x8000;
inline constexpr std::uint16_t kCountMask = 0x7FFF;
// Word entries follow the dictionary's 8-byte head; an index into the head
// names no word.
inline constexpr std::uint64_t kFirstWordIndex = 4;

// The entry at name_offset when its head lies in the pool, else null.
inline const std::uint8_t* find(const UdtTable& table, std::uint32_t name_offset,
                                std::uint64_t* bytes_left) {
    if (table.status != TableReady) return nullptr;
    const auto pool_bytes = static_cast<std::uint64_t>(table.content_end - table.name_pool);
    const std::uint64_t at = 2 * static_cast<std::uint64_t>(name_offset);
    if (at + 2 > pool_bytes) return nullptr;
    *bytes_left = pool_bytes - at;
    return table.name_pool + at;
}

// The word entry of index when it lies whole in the dictionary, else null;
// *count receives its count.
inline const std::uint8_t* word(const UdtTable& table, std::uint64_t index, std::uint64_t* count) {
    const auto dictionary_bytes = static_cast<std::uint64_t>(table.name_pool - table.dictionary);
    const std::uint64_t at = 2 * index;
    if (index < kFirstWordIndex || at + 2 > dictionary_bytes) return nullptr;
    const std::uint8_t* entry = table.dictionary + at;
    *count = read_u16(entry);
    if (*count == 0 || at + 2 * *count > dictionary_bytes) return nullptr;
    return entry;
}

}  // namespace name_entry

template <class Put>
std::uint32_t CopyName(const UdtTable& table, std::uint32_t name_offset, std::uint32_t limit,
                       Put&& put) {
    std::uint64_t bytes_left = 0;
    const std::uint8_t* entry = name_entry::find(table, name_offset, &bytes_left);
    if (entry == nullptr) return 0;
    const std::uint16_t head = read_u16(entry);
    std::uint32_t done = 0;
    auto put_units = [&](const std::uint8_t* at, std::uint64_t units) {
        for (std::uint64_t i = 0; i < units && done < limit; ++i, ++done) {
            put(static_cast<char16_t>(read_u16(at + 2 * i)));
        }
    };

    if ((head & name_entry::kLiteralBit) != 0) {
        const std::uint64_t units = head & name_entry::kCountMask;
        if (units == 0 || 2 * units > bytes_left) return 0;
        put_units(entry + 2, units - 1);
        return done;
    }
    if (head == 0 || 2 * static_cast<std::uint64_t>(head) > bytes_left) return 0;
    for (std::uint64_t i = 0; i + 1 < head; ++i) {
        std::uint64_t count = 0;
        const std::uint8_t* word = name_entry::word(table, read_u16(entry + 2 + 2 * i), &count);
        if (word == nullptr) break;
        if (i > 0 && done < limit) {
            put(u' ');
            ++done;
        }
        put_units(word + 2, count - 1);
    }
    return done;
}

}  // namespace nrv
