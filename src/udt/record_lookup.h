// Record lookup and name decoding on a TableReady UdtTable.
#pragma once

#include <cstdint>

#include "udt/name_entry.h"
#include "udt/udt_format.h"
#include "udt/udt_table.h"

namespace nrv {

// The record of code, the one a binary search over the records finds (the
// table's index finds it faster, RecordIndex), or null when there is none.
// The first lookup builds the index.
const CharRecord* FindRecord(UdtTable& table, std::uint32_t code);

// The record FindRecord finds, read without writing to the table: a table
// whose index is not built is searched.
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

// The regions of a TableReady table that its name entries are read from;
// false for any other table.
inline bool NameRegions(const UdtTable& table, name_entry::Regions* regions) {
    if (table.status != TableReady) return false;
    regions->dictionary = table.dictionary;
    regions->dictionary_bytes = static_cast<std::uint64_t>(table.name_pool - table.dictionary);
    regions->pool = table.name_pool;
    regions->pool_bytes = static_cast<std::uint64_t>(table.content_end - table.name_pool);
    return true;
}

template <class Put>
std::uint32_t CopyName(const UdtTable& table, std::uint32_t name_offset, std::uint32_t limit,
                       Put&& put) {
    struct Copy : name_entry::Visitor {
        Put& put;
        std::uint32_t limit;
        std::uint32_t done = 0;

        Copy(Put& to, std::uint32_t most) : put(to), limit(most) {}
        bool literal(name_entry::Units units) { return word(0, units); }
        bool word(std::uint16_t, name_entry::Units units) {
            for (std::uint64_t i = 0; i < units.count && done < limit; ++i, ++done) put(units[i]);
            return done < limit;
        }
        bool blank() {
            if (done < limit) {
                put(u' ');
                ++done;
            }
            return done < limit;
        }
    };
    name_entry::Regions regions;
    if (!NameRegions(table, &regions)) return 0;
    Copy copy(put, limit);
    name_entry::Walk(regions, name_offset, copy);
    return copy.done;
}

}  // namespace nrv
