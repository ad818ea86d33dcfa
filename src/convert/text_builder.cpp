// The text builder: each unit of the text is replaced where the replacement
// pair says so, resolved, and written by its action, with the builder adding
// the spacing (blanks around names, collapsed blanks, digit spacing) and the
// CapsPrompt.
//
// Within one call the settings, the replacement pair and the table do not
// change (the host makes one call at a time), so what a unit resolves to is
// the same at each of its occurrences.  The builder therefore resolves each
// distinct unit once per call into a UnitPlan (unit_plan.h), keeps the plans
// in a small table on its stack, and writes every further occurrence from its
// plan.  A name is read from the data file once per call, into the spoken
// buffer of the call's NameSteps (name_steps.h), and copied from there into
// the items; nothing is allocated.  With the plans, the name steps and the
// spoken buffer a conversion takes 15.5 KiB, small enough for any thread's
// stack.
#include "convert/text_builder.h"

#include <climits>

#include "api/library_state.h"
#include "convert/char_info.h"
#include "convert/name_steps.h"
#include "convert/unit_plan.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

constexpr char16_t kBlank = u' ';

// The count is a 32-bit result.  A conversion stops before the first unit
// whose items would take it further, in a count-only call and a filling call
// alike, so that count + 1 items always suffice and no count wraps.
constexpr std::size_t kMostItems = INT32_MAX;

// The substitute of unit from the replacement pair, or 0 for none.
char16_t substitute_of(char16_t unit, const char16_t* replace, const char16_t* substitute) {
    for (std::size_t k = 0; replace[k] != 0; ++k) {
        if (replace[k] != unit) continue;
        // The first position wins; a shorter Substitute has no unit there.
        for (std::size_t i = 0; i < k; ++i) {
            if (substitute[i] == 0) return 0;
        }
        return substitute[k];
    }
    return 0;
}

// The working state of the walk between units.
struct WalkState {
    std::size_t count;
    bool after_break;
    bool digit_pair_open;
    bool simple;  // from other_step: the unit is Simple, and still to be written
    bool full;    // from other_step: the unit's items do not fit under kMostItems
};

class Conversion {
public:
    explicit Conversion(std::int32_t mode)
        : table_(library_state.table_set != nullptr ? library_state.table_set->current : nullptr),
          names_(table_, library_state.caps_prompt) {
        const LibraryState& s = library_state;
        replacing_ = mode != 4 && s.replace_chars != nullptr && s.substitute_chars != nullptr;
        numbers_mode_ = s.numbers_mode;
    }

    template <bool kFill, bool kPairs>
    std::size_t Run(const char16_t* text, UdtItem* items);

    std::size_t Convert(const char16_t* text, UdtItem* items) {
        if (items != nullptr) {
            return numbers_mode_ == 2 ? Run<true, true>(text, items) : Run<true, false>(text, items);
        }
        return numbers_mode_ == 2 ? Run<false, true>(text, nullptr) : Run<false, false>(text, nullptr);
    }

    // The lookups that the plans saved would have left the table's last
    // found record at the record of the last unit that had one.  That unit
    // is looked up again, so that the table ends as a unit-by-unit walk
    // leaves it.
    void LeaveLastFound(const char16_t* text, const char16_t* end) {
        if (table_ == nullptr) return;
        for (const char16_t* p = end; p != text;) {
            if (FindUnitRecord(*table_, resolved_unit(*--p)) != nullptr) return;
        }
    }

private:
    template <bool kFill>
    WalkState write_other(const UnitPlan& plan, char16_t unit, UdtItem* items,
                          WalkState at) const;

    // A unit that the walk found no Simple plan for: planned if it has no
    // plan yet, and written here unless its plan is Simple.  Kept out of
    // the walk so that none of its work is done there.
    template <bool kFill>
    [[gnu::noinline]] WalkState other_step(char16_t unit, UdtItem* items, WalkState at) {
        const UnitPlan& plan =
            plans_.Find(unit, [this](UnitPlan& made, char16_t u) { make_plan(made, u); });
        if (plan.step == Step::Simple) {
            at.simple = true;
            return at;
        }
        at = write_other<kFill>(plan, unit, items, at);
        // The passing step serves this occurrence only.
        if (plan.step == Step::Name && plan.out == NameSteps::kPassingStep) plans_.Forget(unit);
        return at;
    }

    char16_t resolved_unit(char16_t unit) const {
        const char16_t s = replacing_ ? substitute_of(unit, library_state.replace_chars,
                                                      library_state.substitute_chars)
                                      : 0;
        return s != 0 ? s : unit;
    }

    void make_plan(UnitPlan& plan, char16_t unit) {
        const char16_t resolved = resolved_unit(unit);
        CharInfo info;
        ResolveChar(info, resolved);
        PlanUnit(plan, unit, resolved, info, numbers_mode_);
        if (plan.step == Step::Name) plan.out = names_.StepOf(info);
    }

    bool replacing_ = false;
    std::int32_t numbers_mode_ = 0;
    UdtTable* table_ = nullptr;
    PlanTable plans_;
    NameSteps names_;
};

// The steps other than Simple: marked units, digits in pairs and names.
// The walk's state goes in and comes out by value, so that the walk keeps
// it in registers.
template <bool kFill>
WalkState Conversion::write_other(const UnitPlan& plan, char16_t unit, UdtItem* items,
                                  WalkState at) const {
    auto write = [&](char16_t u) {
        if constexpr (kFill) items[at.count].unit = u;
        ++at.count;
    };
    // The unit's items, counted before any is written.
    const NameStep& name = names_[plan.out];
    std::size_t needed = 1;
    if (plan.step == Step::DigitPaired) needed += at.digit_pair_open;
    if (plan.step == Step::Name) needed = names_.ItemsOf(name);
    if (needed > kMostItems - at.count) {
        at.full = true;
        return at;
    }
    if constexpr (kFill) items[at.count].attribute = plan.step == Step::Marked ? NRV_UDT_ATTRIBUTE_MARKED : 0;
    switch (plan.step) {
        case Step::Marked:
            write(unit);
            return at;
        case Step::DigitPaired:
            write(unit);
            if (at.digit_pair_open) write(kBlank);
            at.digit_pair_open = !at.digit_pair_open;
            at.after_break = false;
            return at;
        default:
            break;
    }

    at.after_break = true;
    if (name.spoken) {
        if constexpr (kFill) names_.CopySpoken(name, items + at.count);
        at.count += name.items;
    } else if constexpr (kFill) {
        names_.Say(name, write);
    } else {
        at.count += needed;
    }
    return at;
}

// The walk.  kPairs is set in NumbersMode 2, the only mode in which the
// DigitPairOpen changes what is written.
template <bool kFill, bool kPairs>
std::size_t Conversion::Run(const char16_t* text, UdtItem* items) {
    // Never above kMostItems, so 32 bits hold the count and a Simple unit's
    // check compares it with a constant.
    std::uint32_t count = 0;
    unsigned break_shift = 0;  // 4 * AfterBreak
    unsigned digit_pair_open = 0;
    // Where a Simple step that writes nothing puts its units.
    UdtItem scratch[2] = {};
    UdtItem* const nowhere = scratch + 1;

    // The inner loop writes the units that have a Simple plan in their slot;
    // the outer one takes every other unit.  The 0 that ends the text has
    // no Simple plan (no plan is made for it), so it ends the inner loop like
    // any other unit and is looked for only then.
    const char16_t* p = text;
    for (;;) {
        char16_t unit;
        for (;;) {
            unit = *p;
            const UnitPlan* const plan = &plans_.InSlot(unit);
            if (plan->simple_unit != unit) break;
            const unsigned effect = plan->effect >> break_shift;
            const unsigned n = effect & kItemsMask;
            if (count + n > kMostItems) return count;
            if constexpr (kFill) {
                items[count].attribute = 0;
                // One item is the plan's unit; two are a blank and the unit.
                UdtItem* const at = n != 0 ? items + count : nowhere;
                at[0].unit = kBlank;
                (at + n)[-1].unit = plan->out;
            }
            count += n;
            break_shift = effect & kBreakBit;
            if constexpr (kPairs) digit_pair_open &= effect >> kKeepsPairShift;
            ++p;
        }
        if (unit == 0) break;

        // A spoken name is copied here; every other step out of line.  A
        // unit that gets a Simple plan there goes round again.
        const UnitPlan& plan = plans_.InSlot(unit);
        if (plan.unit == unit && plan.step == Step::Name) {
            const NameStep& name = names_[plan.out];
            if (name.spoken && name.items <= kMostItems - count) {
                if constexpr (kFill) {
                    items[count].attribute = 0;
                    names_.CopySpoken(name, items + count);
                }
                count += name.items;
                break_shift = kBreakBit;
                ++p;
                continue;
            }
        }
        const WalkState after = other_step<kFill>(
            unit, items, {count, break_shift != 0, digit_pair_open != 0, false, false});
        if (after.full) break;
        if (!after.simple) {
            count = static_cast<std::uint32_t>(after.count);
            break_shift = after.after_break ? 4 : 0;
            digit_pair_open = after.digit_pair_open ? 1 : 0;
            ++p;
        }
    }
    return count;
}

}  // namespace

std::int32_t BuildText(const char16_t* text, UdtItem* items, std::int32_t mode) {
    library_state.conversion_mode = mode;
    if (text == nullptr || text[0] == 0) return 0;

    Conversion conversion(mode);
    const std::size_t count = conversion.Convert(text, items);
    const char16_t* end = text;
    while (*end != 0) ++end;
    conversion.LeaveLastFound(text, end);
    return static_cast<std::int32_t>(count);
}

}  // namespace nrv
