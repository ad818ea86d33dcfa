// ResolveChar: a unit of text to its record (its own, or its pseudo-code's),
// its classification and, for a naming action, its name.
#include "convert/char_info.h"
#include "convert/reading_settings.h"
#include "udt/record_lookup.h"
#include "udt/udt_format.h"

namespace nrv {
namespace {

using udt_format::pseudo_code_of;

// The name of a naming action, where it lies and how it is measured.
void set_name(CharInfo& info, const UdtTable& table, const CharRecord& record, bool fallback) {
    info.name_table = &table;
    info.name_offset =
        info.action == ActionName ? record_first_name(record) : record_second_name(record);
    NameShape shape;
    if (MeasureName(table, info.name_offset, &shape)) {
        info.name_units = shape.units;
        info.name_last = fallback && shape.last == u'_' ? u' ' : shape.last;
    }
    info.name_from_fallback = fallback;
}

// Returns 0 when the unit was resolved in table, 1 when it was not (the
// CharInfo is then left for the caller's failure result).
int ResolveInTable(CharInfo& info, UdtTable& table, const ReadingSettings& settings, char16_t unit,
                   bool build_index) {
    if (table.status != TableReady) return 1;

    auto find = [&](std::uint32_t code) {
        return build_index ? FindRecord(table, code) : LookupRecord(table, code);
    };
    const CharRecord* record = find(unit);
    const bool fallback = record == nullptr;
    if (fallback) {
        record = find(pseudo_code_of(unit));
        if (record == nullptr) return 1;
    }
    info.code = unit;
    info.flags = record->flags;
    info.char_class = record->char_class;
    info.action = Classify(settings, info.code, info.flags, info.char_class);

    if (info.action == ActionName || info.action == ActionAltName) {
        set_name(info, table, *record, fallback);
    }
    return 0;
}

}  // namespace

void ResolveUnit(CharInfo& info, UdtTable* table, const ReadingSettings& settings, char16_t unit,
                 bool build_index) {
    info = CharInfo{};
    if (table != nullptr && ResolveInTable(info, *table, settings, unit, build_index) == 0) return;
    info = CharInfo{};
    info.code = unit;
    info.char_class = 1;
    info.action = ActionDrop;
}

bool ResolveCodePoint(CharInfo& info, const UdtTable& table, const ReadingSettings& settings,
                      std::uint32_t code, const char16_t* units) {
    info = CharInfo{};
    // The pseudo-codes' records stand for other units, never for the code
    // points of the same number.
    if (udt_format::is_pseudo_code(code)) return false;
    const CharRecord* record = LookupRecord(table, code);
    if (record == nullptr) return false;
    info.code = code;
    info.flags = record->flags;
    info.char_class = record->char_class;
    info.action = ClassifyUnits(settings, units, 2, info.flags, info.char_class);
    if (info.action == ActionName || info.action == ActionAltName) {
        set_name(info, table, *record, false);
    }
    return true;
}

}  // namespace nrv
