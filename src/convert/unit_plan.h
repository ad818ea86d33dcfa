// The plan of a unit: what the text builder writes for each occurrence of
// a unit once it has resolved the unit, and the table that keeps the plans
// of a conversion.
//
// Most units write nothing, one unit, or a blank and then one unit, and
// differ only in how many of these they write and what the AfterBreak
// becomes: they are Simple, and their plan holds that as a table over the
// AfterBreak, so that prose, where letters and blanks alternate at random,
// is written without a branch that depends on the unit.  Marked units,
// digits in pairs and names take steps of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/char_info.h"

namespace nrv {

enum class Step : std::uint8_t { Simple, Marked, DigitPaired, Name };

// A Simple step's effect for AfterBreak b is nibble b of its effect byte:
// bits 0-1 the number of items (a blank first when there are two, the
// plan's unit last), bit 2 the AfterBreak afterwards, bit 3 clear for a
// character that ends a digit pair.  Kept as 4 * b, the AfterBreak selects
// its nibble by a shift and goes from unit to unit through two operations.
inline constexpr unsigned kItemsMask = 0x3;
inline constexpr unsigned kBreakBit = 0x4;
inline constexpr unsigned kKeepsPairShift = 3;

// A unit at which an engine reader's options may act (a surrogate, a unit
// that may begin a sequence, a named unit that may repeat, the first unit of
// a number's separator) has a plan that the walk's fast paths pass by: a
// Simple one keeps a simple_unit other than its unit, any other one has
// kOptionBit in its effect, which only Simple plans use otherwise.  A unit
// at which only a counted run may begin, or a number's separator stand, has
// kRepeatBit or kSeparatorBit (or both) instead, so that the walk stops
// for it only where the next unit is the same or a digit stands before it.
inline constexpr std::uint8_t kOptionBit = 0x80;
inline constexpr std::uint8_t kRepeatBit = 0x40;
inline constexpr std::uint8_t kSeparatorBit = 0x20;

struct UnitPlan {
    // The unit the plan is for when the plan is Simple, else a value that no
    // unit of the plan's slot has, so that one comparison finds a Simple
    // plan of the unit.
    char16_t simple_unit;
    char16_t unit;  // the unit the plan is for
    char16_t out;   // Simple: the unit written; Name: the index of its name step
    Step step;
    std::uint8_t effect;  // Simple: the nibbles above
};
static_assert(sizeof(UnitPlan) == 8);

// Plans a unit that resolved (after replacement) to resolved with info,
// under numbers_mode: every action but the naming ones gets its whole
// plan; a naming action gets Step::Name, and the caller sets out to the
// index of the name's step.
void PlanUnit(UnitPlan& plan, char16_t unit, char16_t resolved, const CharInfo& info,
              std::int32_t numbers_mode);

// The plans of a conversion: a unit's plan is in the slot of its low ten
// bits, so that the units below 1024 (every Latin-script text) never share
// one, and finding it takes one mask and one comparison.  A plan that
// another unit takes the slot from moves to the spare slot of its low nine
// bits, where a text that mixes scripts finds it again at the cost of a swap
// rather than a new plan.
class PlanTable {
  public:
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::size_t kSpareSlots = 512;

    static constexpr std::size_t slot_of(char16_t unit) { return unit & (kSlots - 1); }

    // A unit that a slot (or spare slot) does not hold: the slot's index
    // with its lowest bit flipped.
    static constexpr char16_t no_unit_of(std::size_t slot) {
        return static_cast<char16_t>(slot ^ 1);
    }

    // Every cleared slot and spare slot is tagged with a unit it can never
    // hold.  A cleared plan that a unit displaces goes to that unit's spare
    // slot, where its tag (its own slot's no_unit_of) still names no unit
    // looked up there; a tag of 0 would name unit 0 in spare slot 0, which
    // every unit of a slot 0x200 apart shares.
    PlanTable() { Clear(); }

    // Forgets every plan.
    void Clear() {
        std::memset(plans_, 0, sizeof plans_);
        std::memset(spares_, 0, sizeof spares_);
        for (std::size_t i = 0; i < kSlots; ++i)
            plans_[i].simple_unit = plans_[i].unit = no_unit_of(i);
        for (std::size_t i = 0; i < kSpareSlots; ++i) {
            spares_[i].simple_unit = spares_[i].unit = no_unit_of(i);
        }
    }

    // The plan in the slot of unit, whichever unit it is for.
    const UnitPlan& InSlot(char16_t unit) const { return plans_[slot_of(unit)]; }

    // The plan of unit, brought into its slot from its spare slot, or made
    // there by make(plan, unit) after clearing it.
    template <class Make>
    UnitPlan& Find(char16_t unit, Make&& make) {
        UnitPlan& plan = plans_[slot_of(unit)];
        if (plan.unit == unit) return plan;
        // The plan in the slot and the unit share their low nine bits, and
        // so their spare slot.
        UnitPlan& spare = spares_[unit & (kSpareSlots - 1)];
        const UnitPlan displaced = plan;
        if (spare.unit == unit) {
            plan = spare;
        } else {
            plan = UnitPlan{};
            plan.simple_unit = no_unit_of(slot_of(unit));
            plan.unit = unit;
            make(plan, unit);
        }
        spare = displaced;
        return plan;
    }

    // Makes the slot of unit hold no plan of unit, after an occurrence that
    // a plan served only once.
    void Forget(char16_t unit) { plans_[slot_of(unit)].unit = no_unit_of(slot_of(unit)); }

  private:
    UnitPlan plans_[kSlots];
    UnitPlan spares_[kSpareSlots];
};

}  // namespace nrv
