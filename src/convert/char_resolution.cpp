// ResolveChar: a unit of text to its record (its own, or its pseudo-code's),
// its classification and, for a naming action, its name.
#include "api/allocator.h"
#include "api/library_state.h"
#include "convert/char_info.h"
#include "udt/record_lookup.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

struct FallbackRange {
    std::uint32_t low;
    std::uint32_t high;  // inclusive
    std::uint32_t pseudo_code;
};

// Groups of units that share one record when they have none of their own,
// in ascending order of low.
constexpr FallbackRange FallbackRanges[] = {
    {0x3400, 0x9FA5, 0x1001B},  // CJK ideographs, Extension A to the unified block's end
    {0xAC00, 0xD7A3, 0x1001C},  // Hangul syllables
    {0xD800, 0xDFFF, 0x1001D},  // surrogate code units
    {0xE000, 0xF8FF, 0x1001E},  // private use
    {0xF900, 0xFA2D, 0x1001B},  // CJK compatibility ideographs
};
constexpr std::uint32_t kDefaultPseudoCode = 0x10000;

std::uint32_t pseudo_code_of(std::uint32_t unit) {
    for (const FallbackRange& range : FallbackRanges) {
        if (range.low > unit) break;
        if (range.high >= unit) return range.pseudo_code;
    }
    return kDefaultPseudoCode;
}

// Returns 0 when the unit was resolved in table, 1 when it was not (the
// CharInfo is then left for the caller's failure result).
int ResolveInTable(CharInfo& info, UdtTable& table, char16_t unit) {
    if (table.status != TableReady) return 1;
    release(info.name);
    info.name = nullptr;

    bool fallback = false;
    const CharRecord* record = FindRecord(table, unit);
    if (record == nullptr) {
        record = FindRecord(table, pseudo_code_of(unit));
        if (record == nullptr) return 1;
        fallback = true;
    }
    info.code = unit;
    info.flags = record->flags;
    info.char_class = record->char_class;
    info.action = table.classify(info.code, info.flags, info.char_class);

    if (info.action == ActionName || info.action == ActionAltName) {
        info.name = DecodeName(table, info.action == ActionName ? record_first_name(*record)
                                                                 : record_second_name(*record));
        // Without memory for its name the unit cannot be spoken: it is dropped.
        if (info.name == nullptr) return 1;
        if (fallback) {
            for (char16_t* p = info.name; *p != 0; ++p) {
                if (*p == u'_') *p = u' ';
            }
        }
    }
    return 0;
}

}  // namespace

void ResolveChar(CharInfo& info, char16_t unit) {
    info.code = 0;
    info.name = nullptr;
    UdtTableSet* set = library_state.table_set;
    if (set != nullptr && set->current != nullptr && ResolveInTable(info, *set->current, unit) == 0) {
        return;
    }
    info.code = unit;
    info.flags = 0;
    info.char_class = 1;
    release(info.name);
    info.name = nullptr;
    info.action = ActionDrop;
}

void ReleaseCharInfo(CharInfo& info) {
    release(info.name);
    info.name = nullptr;
}

}  // namespace nrv
