// FindRecord and DecodeName: reading records and names in place in the view.
#include "udt/record_lookup.h"

#include <bit>

#include "platform/allocator.h"

namespace nrv {
namespace {

using udt_format::kBlank;
constexpr std::uint32_t kLastUnit = 0xFFFF;

// The binary search over the records of indices low..high.
const CharRecord* search(const CharRecord* records, std::int64_t low, std::int64_t high,
                         std::uint32_t code) {
    std::int64_t middle = (low + high) / 2;
    while (low <= high) {
        const CharRecord& record = records[middle];
        const std::uint32_t record_at_middle = record_code(record);
        if (record_at_middle == code) return &record;
        if (code < record_at_middle) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
        middle = (low + high) / 2;
    }
    return nullptr;
}

// One walk over the codes: the index when they ascend strictly, else the
// mark that the table is to be searched.
void build_index(UdtTable& table) {
    RecordIndex& index = table.index;
    for (auto& bits : index.present) bits = 0;
    const CharRecord* records = table.records_begin;
    const auto n = static_cast<std::size_t>(table.records_end - table.records_begin);

    std::size_t group = 0;  // the next group whose first record is not yet set
    std::size_t i = 0;
    std::uint32_t previous = 0;
    for (; i < n; ++i) {
        const std::uint32_t code = record_code(records[i]);
        if (i > 0 && code <= previous) {
            index.state = RecordIndex::Unusable;
            return;
        }
        previous = code;
        if (code > kLastUnit) break;
        for (; group <= code >> 6; ++group) index.first[group] = static_cast<std::uint32_t>(i);
        index.present[code >> 6] |= std::uint64_t{1} << (code & 63);
    }
    index.above = static_cast<std::uint32_t>(i);
    for (; group < RecordIndex::kGroups; ++group) index.first[group] = index.above;
    for (++i; i < n; ++i) {
        const std::uint32_t code = record_code(records[i]);
        if (code <= previous) {
            index.state = RecordIndex::Unusable;
            return;
        }
        previous = code;
    }
    index.state = RecordIndex::Built;
}

// The record of code through the index: for a code of 16 bits its bit and
// the bits before it in its group; above them (the pseudo-codes) the binary
// search over the records above 0xFFFF, the same few that the search over
// all records would end among.
const CharRecord* find_indexed(const UdtTable& table, std::uint32_t code) {
    const RecordIndex& index = table.index;
    if (code > kLastUnit) {
        const std::int64_t n = table.records_end - table.records_begin;
        return search(table.records_begin, index.above, n - 1, code);
    }
    const std::uint64_t bits = index.present[code >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (code & 63);
    if ((bits & bit) == 0) return nullptr;
    return table.records_begin + index.first[code >> 6] + std::popcount(bits & (bit - 1));
}

}  // namespace

const CharRecord* FindRecord(UdtTable& table, std::uint32_t code) {
    if (table.status != TableReady) return nullptr;
    if (table.index.state == RecordIndex::NotBuilt) build_index(table);
    return LookupRecord(table, code);
}

const CharRecord* LookupRecord(const UdtTable& table, std::uint32_t code) {
    if (table.status != TableReady) return nullptr;
    return table.index.state == RecordIndex::Built
               ? find_indexed(table, code)
               : search(table.records_begin, 0, table.records_end - table.records_begin - 1, code);
}

void BuildRecordIndex(UdtTable& table) {
    if (table.status == TableReady && table.index.state == RecordIndex::NotBuilt) {
        build_index(table);
    }
}

bool MeasureName(const UdtTable& table, std::uint32_t name_offset, NameShape* shape) {
    // At most 32,766 words of at most 65,534 units and the blanks between
    // them: the total stays within kLongestName, below 2^31.
    struct Measure : name_entry::Visitor {
        std::uint64_t units = 0;
        char16_t last = 0;

        bool literal(name_entry::Units run) { return word(0, run); }
        bool word(std::uint16_t, name_entry::Units run) {
            units += run.count;
            if (run.count > 0) last = run[run.count - 1];
            return true;
        }
        bool blank() {
            ++units;
            last = kBlank;
            return true;
        }
    };
    name_entry::Regions regions;
    if (!NameRegions(table, &regions)) return false;
    Measure measure;
    if (!name_entry::Walk(regions, name_offset, measure)) return false;
    shape->units = static_cast<std::uint32_t>(measure.units);
    shape->last = measure.last;
    return true;
}

char16_t* DecodeName(const UdtTable& table, std::uint32_t name_offset) {
    NameShape shape;
    // A malformed entry cannot be trusted for any of its units, so it is the
    // empty name: the character then says nothing rather than whatever other
    // bytes of the file the entry points at.
    if (!MeasureName(table, name_offset, &shape)) return new_string(0);

    char16_t* name = new_string(shape.units);
    if (name == nullptr) return nullptr;
    char16_t* out = name;
    CopyName(table, name_offset, shape.units, [&out](char16_t unit) { *out++ = unit; });
    return name;
}

}  // namespace nrv
