// The table's last found record after a conversion that tracks it: where
// a unit-by-unit walk over the text would have left it.
#pragma once

#include "convert/char_info.h"
#include "convert/text_builder.h"
#include "convert/walk_state.h"

namespace nrv {

// The lookups that the plans saved would have left the table's last found
// record at the record of the last unit that had one.  That unit is looked
// up again (unless it is the one the scratch last found), so that the table
// ends as a unit-by-unit walk leaves it.
inline void LeaveLastFound(const WalkContext& walk, const char16_t* text, const char16_t* end,
                           ConversionScratch& scratch) {
    if (walk.table == nullptr) return;
    for (const char16_t* p = end; p != text;) {
        const char16_t unit = walk.replacement.Resolve(*--p);
        if (scratch.last_found != nullptr && unit == scratch.last_found_unit) {
            walk.table->last_found = scratch.last_found;
            return;
        }
        if (const CharRecord* record = FindUnitRecord(*walk.table, unit); record != nullptr) {
            scratch.last_found_unit = unit;
            scratch.last_found = record;
            return;
        }
    }
}

}  // namespace nrv
