// What the walk of a conversion carries from unit to unit, and the variants
// of the walk, each compiled as a loop of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/replacement.h"
#include "udt/udt_format.h"

namespace nrv {

class NameSteps;
struct ReadingSettings;
struct UdtTable;

using udt_format::kBlank;

// What a conversion reads as it walks, shared with its option steps.
struct WalkContext {
    const ReadingSettings& settings;
    UdtTable* table;  // null: every unit is dropped
    NameSteps& names;
    Replacement replacement;
    std::int32_t numbers_mode;
    // The most items the walk writes or counts; a unit whose items would
    // pass it is not written, and the walk stops there.
    std::uint32_t limit;
    bool build_index;  // the first lookup builds the table's index
};

// The working state of the walk between units, as the steps out of the
// walk's loop take it in and give it back.
struct WalkState {
    std::size_t count;
    bool after_break;
    bool digit_pair_open;
    bool simple;              // from other_step: the unit is Simple, and still to be written
    bool full;                // from other_step: the unit's items do not fit under the limit
    std::size_t advance = 1;  // the units of text the step read
};

// What a walk does, fixed when it is compiled, so that its loop tests none
// of it unit by unit.
struct Walk {
    bool fill = false;       // items are written; else they are only counted
    bool pairs = false;      // numbers mode 2: digit_pair_open changes what is written
    bool exact = false;      // every item is written whole, and none past the count
    bool nul_ended = false;  // the end is the first 0, found where a unit has no Simple plan
    bool positions = false;  // each item's unit index is written too
    bool options = false;    // the reading options read the units marked for them

    constexpr Walk paired() const {
        Walk walk = *this;
        walk.pairs = true;
        return walk;
    }
};

// The walks a conversion takes, each also paired for numbers mode 2.  With
// the reading options every item is exact (or only counted) and the end is
// known.
inline constexpr Walk kCountWalk{};
inline constexpr Walk kCountToNulWalk{.nul_ended = true};
inline constexpr Walk kFillToNulWalk{.fill = true, .nul_ended = true};
inline constexpr Walk kExactWalk{.fill = true, .exact = true};
inline constexpr Walk kExactPositionsWalk{.fill = true, .exact = true, .positions = true};
inline constexpr Walk kCountOptionsWalk{.options = true};
inline constexpr Walk kExactOptionsWalk{.fill = true, .exact = true, .options = true};
inline constexpr Walk kExactPositionsOptionsWalk{
    .fill = true, .exact = true, .positions = true, .options = true};

}  // namespace nrv
