// The plan of a unit: what the text builder writes for each occurrence of
// a unit once it has resolved the unit, and the table that keeps the plans
// of a conversion.
//
// Most units write nothing, one unit, or a blank and then one unit, and
// differ only in how many of these they write and what after_break
// becomes: they are Simple, and their plan holds that as a table over
// after_break, so that prose, where letters and blanks alternate at random,
// is written without a branch that depends on the unit.  Marked units,
// digits in pairs and names take steps of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/char_info.h"

namespace nrv {

enum class Step : std::uint8_t { Simple, Marked, DigitPaired, Name };

// A Simple step's effect for after_break b is nibble b of its effect byte:
// bits 0-1 the number of items (a blank first when there are two, the
// plan's unit last), bit 2 after_break afterwards, bit 3 clear for a
// character that ends a digit pair.  Kept as 4 * b, after_break selects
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

struct WalkContext;
class OptionSteps;

// The plan of unit in a conversion: the unit replaced and resolved as walk
// says, planned, its name given a step, and marked for the options when
// options (null: none) may act at it.
void MakePlan(UnitPlan& plan, char16_t unit, const WalkContext& walk, const OptionSteps* options);

// The plans of a conversion: a unit's plan is in the slot of its low eleven
// bits, so that the units below 2048 (Latin, Greek, Cyrillic, Hebrew and
// Arabic text) never share one, and finding it takes one mask and one
// comparison.  A plan that another unit takes the slot from moves to its
// spare slot, where a text that mixes scripts finds it again at the cost of
// a swap rather than a new plan.  The spare slot folds the unit's five high
// bits into its low nine, so that the units that share a slot (which differ
// only there) have spare slots of their own.  With ten bits to a slot and
// the spare slot the low nine, a Korean text of 180 distinct units took a
// tenth of its units through a swap, and three units of one slot took turns
// to be planned anew.
class PlanTable {
  public:
    static constexpr std::size_t kSlots = 2048;
    static constexpr std::size_t kSpareSlots = 512;

    static constexpr std::size_t slot_of(char16_t unit) { return unit & (kSlots - 1); }
    static constexpr std::size_t spare_of(char16_t unit) {
        return (unit ^ (unit >> 7)) & (kSpareSlots - 1);
    }

    // A unit that a slot does not hold: the slot's index with its lowest
    // bit flipped.
    static constexpr char16_t no_unit_of(std::size_t slot) {
        return static_cast<char16_t>(slot ^ 1);
    }
    // A unit that a spare slot does not hold: one whose spare slot is
    // another.
    static constexpr char16_t no_spare_unit_of(std::size_t spare) {
        const auto unit = static_cast<char16_t>(spare);
        return spare_of(unit) != spare ? unit : static_cast<char16_t>(spare ^ kSpareSlots);
    }

    // Every cleared slot and spare slot is tagged with a unit it can never
    // hold, so that no lookup takes it for a plan.
    PlanTable() { Clear(); }

    // Forgets every plan.
    void Clear() {
        std::memset(plans_, 0, sizeof plans_);
        std::memset(spares_, 0, sizeof spares_);
        for (std::size_t i = 0; i < kSlots; ++i)
            plans_[i].simple_unit = plans_[i].unit = no_unit_of(i);
        for (std::size_t i = 0; i < kSpareSlots; ++i) clear_spare(i);
    }

    // The plan in the slot of unit, whichever unit it is for.
    const UnitPlan& InSlot(char16_t unit) const { return plans_[slot_of(unit)]; }

    // The plan of unit, brought into its slot from its spare slot, or made
    // there by make(plan, unit) after clearing it.  The plan it takes the
    // slot from, if the slot held one, goes to that plan's spare slot.
    template <class Make>
    UnitPlan& Find(char16_t unit, Make&& make) {
        UnitPlan& plan = plans_[slot_of(unit)];
        if (plan.unit == unit) return plan;
        const UnitPlan displaced = plan;
        UnitPlan& spare = spares_[spare_of(unit)];
        if (spare.unit == unit) {
            plan = spare;
            clear_spare(spare_of(unit));
        } else {
            plan = UnitPlan{};
            plan.simple_unit = no_unit_of(slot_of(unit));
            plan.unit = unit;
            make(plan, unit);
        }
        // A cleared or forgotten slot is tagged with a unit of another slot.
        if (slot_of(displaced.unit) == slot_of(unit)) spares_[spare_of(displaced.unit)] = displaced;
        return plan;
    }

    // Makes the slot of unit hold no plan of unit, after an occurrence that
    // a plan served only once.
    void Forget(char16_t unit) { plans_[slot_of(unit)].unit = no_unit_of(slot_of(unit)); }

  private:
    void clear_spare(std::size_t spare) {
        spares_[spare] = UnitPlan{};
        spares_[spare].simple_unit = spares_[spare].unit = no_spare_unit_of(spare);
    }

    UnitPlan plans_[kSlots];
    UnitPlan spares_[kSpareSlots];
};

}  // namespace nrv
