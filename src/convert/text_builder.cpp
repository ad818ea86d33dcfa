// The walk of a conversion; text_builder.h tells how it goes.
#include "convert/text_builder.h"

#include <climits>

#include "convert/option_steps.h"
#include "convert/reading_settings.h"
#include "convert/walk_state.h"
#include "convert/whole_item.h"

namespace nrv {
namespace {

// The count is a 32-bit result.  A conversion stops before the first unit
// whose items would take it further, in a count-only call and a filling call
// alike, so that count + 1 items always suffice and no count wraps.
constexpr std::uint32_t limit_of(std::size_t limit) {
    return static_cast<std::uint32_t>(limit < kMostConvertedItems ? limit : kMostConvertedItems);
}

Replacement replacement_of(const ConversionInput& input) {
    const ReadingSettings& s = *input.settings;
    return input.mode != 4 ? Replacement(s.replace_chars, s.substitute_chars) : Replacement();
}

class Conversion {
  public:
    Conversion(ConversionScratch& scratch, const ConversionInput& input, std::size_t limit);

    // Converts [text, end) into items, or only counts when items is null,
    // and returns the count.  With nul_ended the unit at end is a 0 and no
    // other unit of the text is, so the walk looks for the end only at a
    // unit without a Simple plan (0 never gets a plan then).
    std::size_t Convert(const char16_t* text, const char16_t* end, UdtItem* items, bool exact,
                        bool nul_ended);

    // Whether the last walk stopped before the end, at the limit.
    bool stopped() const { return stopped_; }
    void set_positions(std::uint32_t* positions) { positions_ = positions; }

  private:
    template <Walk kWalk>
    std::size_t Run(const char16_t* text, const char16_t* end, UdtItem* items);
    // Run as kWalk, or as its paired form in numbers mode 2.
    template <Walk kWalk>
    std::size_t RunPaired(const char16_t* text, const char16_t* end, UdtItem* items) {
        return walk_.numbers_mode == 2 ? Run<kWalk.paired()>(text, end, items)
                                       : Run<kWalk>(text, end, items);
    }

    template <bool kFill, bool kExact>
    WalkState write_other(const UnitPlan& plan, char16_t unit, UdtItem* items, WalkState at) const;
    // The steps out of the walk's loop, kept out of it so that none of
    // their work is done there.
    template <bool kFill, bool kExact>
    [[gnu::noinline]] WalkState other_step(char16_t unit, UdtItem* items, WalkState at);
    template <bool kFill>
    [[gnu::noinline]] WalkState option_step(const char16_t* p, const char16_t* text,
                                            const char16_t* end, UdtItem* items, WalkState at);

    // The passing step serves one occurrence only: the next name that finds
    // the steps full takes it over, so a plan that holds it must not serve
    // the unit again, whichever way the occurrence was read.
    void forget_if_passing(const UnitPlan& plan, char16_t unit) {
        if (plan.step == Step::Name && plan.out == NameSteps::kPassingStep) plans_.Forget(unit);
    }

    void make_plan(UnitPlan& plan, char16_t unit) {
        MakePlan(plan, unit, walk_, options_.active() ? &options_ : nullptr);
    }

    WalkContext walk_;
    PlanTable& plans_;
    OptionSteps options_;
    bool stopped_ = false;
    std::uint32_t* positions_ = nullptr;
};

// A unit that the walk found no Simple plan for: planned if it has no
// plan yet, and written here unless its plan is Simple.  Kept out of
// the walk so that none of its work is done there.
template <bool kFill, bool kExact>
WalkState Conversion::other_step(char16_t unit, UdtItem* items, WalkState at) {
    const UnitPlan& plan =
        plans_.Find(unit, [this](UnitPlan& made, char16_t u) { make_plan(made, u); });
    if (plan.step == Step::Simple) {
        at.simple = true;
        return at;
    }
    at = write_other<kFill, kExact>(plan, unit, items, at);
    forget_if_passing(plan, unit);
    return at;
}

// A unit without a Simple plan in its slot, in a walk with options: as
// other_step, and for a unit marked for the options, the option that
// applies at p, else the unit's plan.
template <bool kFill>
WalkState Conversion::option_step(const char16_t* p, const char16_t* text, const char16_t* end,
                                  UdtItem* items, WalkState at) {
    const char16_t unit = *p;
    const UnitPlan plan =
        plans_.Find(unit, [this](UnitPlan& made, char16_t u) { make_plan(made, u); });
    if (OptionSteps::MarkedFor(plan)) {
        WalkState read = at;
        if (options_.Read(p, text, end, plan, kFill ? items : nullptr, &read)) {
            forget_if_passing(plan, unit);
            return read;
        }
        if (plan.step == Step::Simple)
            return options_.WriteSimple(plan, kFill ? items : nullptr, at);
    } else if (plan.step == Step::Simple) {
        at.simple = true;
        return at;
    }
    at = write_other<kFill, true>(plan, unit, items, at);
    forget_if_passing(plan, unit);
    return at;
}

// The steps other than Simple: marked units, digits in pairs and names.
// The walk's state goes in and comes out by value, so that the walk keeps
// it in registers.
template <bool kFill, bool kExact>
WalkState Conversion::write_other(const UnitPlan& plan, char16_t unit, UdtItem* items,
                                  WalkState at) const {
    auto write = [&](char16_t u) {
        if constexpr (kFill && kExact) {
            WriteWholeItem(items + at.count, u);
        } else if constexpr (kFill) {
            items[at.count].unit = u;
        }
        ++at.count;
    };
    // The unit's items, counted before any is written.
    const NameStep& name = walk_.names[plan.out];
    std::size_t needed = 1;
    if (plan.step == Step::DigitPaired) needed += at.digit_pair_open;
    if (plan.step == Step::Name) needed = walk_.names.ItemsOf(name);
    if (needed > walk_.limit - at.count) {
        at.full = true;
        return at;
    }
    if constexpr (kFill && !kExact) {
        items[at.count].attribute = plan.step == Step::Marked ? NRV_UDT_ATTRIBUTE_MARKED : 0;
    }
    switch (plan.step) {
        case Step::Marked:
            write(unit);
            if constexpr (kFill && kExact) items[at.count - 1].attribute = NRV_UDT_ATTRIBUTE_MARKED;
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
        if constexpr (kFill) walk_.names.CopySpoken<kExact>(name, items + at.count);
        at.count += name.items;
    } else if constexpr (kFill) {
        walk_.names.Say(name, write);
    } else {
        at.count += needed;
    }
    return at;
}

// The walk, as kWalk says (walk_state.h).
template <Walk kWalk>
std::size_t Conversion::Run(const char16_t* text, const char16_t* end, UdtItem* items) {
    static_assert(!kWalk.options || (!kWalk.nul_ended && (kWalk.exact || !kWalk.fill)),
                  "options: exact items, known end");
    if constexpr (kWalk.options) {
        options_.Start(text);
    }
    // Never above kMostConvertedItems, so 32 bits hold the count and a Simple unit's
    // check compares it with a constant.
    std::uint32_t count = 0;
    // Locals, so that the walk keeps them in registers: the items it
    // writes could otherwise alias the limit and force a load per unit.
    const std::uint32_t limit = walk_.limit;
    const PlanTable& plans = plans_;
    unsigned break_shift = 0;  // 4 * after_break
    unsigned digit_pair_open = 0;
    // Where a Simple step that writes nothing puts its units.
    UdtItem scratch[2] = {};
    UdtItem* const nowhere = scratch + 1;
    // Gives the items [from, to) the index of the unit at at.
    [[maybe_unused]] std::uint32_t* const positions = positions_;
    auto mark_from = [&]([[maybe_unused]] std::uint32_t from, [[maybe_unused]] std::uint32_t to,
                         [[maybe_unused]] const char16_t* at) {
        if constexpr (kWalk.positions) {
            const auto index = static_cast<std::uint32_t>(at - text);
            for (std::uint32_t k = from; k < to; ++k) positions[k] = index;
        }
    };

    // Writes the unit at p by its Simple plan, n items of it.
    auto simple = [&](const UnitPlan* plan, unsigned effect, unsigned n, const char16_t* at_unit) {
        if constexpr (kWalk.fill) {
            // One item is the plan's unit; two are a blank and the unit.
            UdtItem* const at = n != 0 ? items + count : nowhere;
            if constexpr (kWalk.exact) {
                WriteWholeItem(at, kBlank);
                WriteWholeItem(at + n - 1, plan->out);
            } else {
                items[count].attribute = 0;
                at[0].unit = kBlank;
                (at + n)[-1].unit = plan->out;
            }
        }
        mark_from(count, count + n, at_unit);
        count += n;
        break_shift = effect & kBreakBit;
        if constexpr (kWalk.pairs) digit_pair_open &= effect >> kKeepsPairShift;
    };

    // The inner loop writes the units that have a Simple plan in their slot;
    // the outer one takes every other unit.  A Simple unit writes at most
    // two items, so the inner loop takes at most half the room left under
    // the limit (and, with a known end, no unit past it) without checking
    // the limit unit by unit; the outer loop writes the unit it then stops
    // at, checked.
    const char16_t* p = text;
    for (;;) {
        const std::size_t room = (limit - count) / 2;
        [[maybe_unused]] std::size_t guard = room;
        [[maybe_unused]] const char16_t* stop = nullptr;
        if constexpr (!kWalk.nul_ended) {
            stop = static_cast<std::size_t>(end - p) < room ? end : p + room;
        }
        for (;; ++p) {
            if constexpr (kWalk.nul_ended) {
                if (guard-- == 0) [[unlikely]]
                    break;
            } else {
                if (p == stop) [[unlikely]]
                    break;
            }
            const char16_t unit = *p;
            const UnitPlan* const plan = &plans.InSlot(unit);
            if (plan->simple_unit != unit) [[unlikely]]
                break;
            const unsigned effect = plan->effect >> break_shift;
            simple(plan, effect, effect & kItemsMask, p);
        }
        if constexpr (kWalk.nul_ended) {
            if (*p == 0) break;
        } else {
            if (p == end) break;
        }
        if (const UnitPlan* const plan = &plans.InSlot(*p); plan->simple_unit == *p) {
            // The inner loop stopped for the room left: this unit is checked.
            const unsigned effect = plan->effect >> break_shift;
            const unsigned n = effect & kItemsMask;
            if (count + n > limit) {
                stopped_ = true;
                return count;
            }
            simple(plan, effect, n, p);
            ++p;
            continue;
        }
        const char16_t unit = *p;

        // A spoken name is copied here; every other step out of line.  A
        // unit that gets a Simple plan there goes round again.
        const UnitPlan& plan = plans.InSlot(unit);
        if (plan.unit == unit && plan.step == Step::Name &&
            (!kWalk.options || OptionSteps::PassesBy(plan, p, text, end))) {
            const NameStep& name = walk_.names[plan.out];
            if (name.spoken && name.items <= limit - count) {
                if constexpr (kWalk.fill) {
                    if constexpr (!kWalk.exact) items[count].attribute = 0;
                    walk_.names.CopySpoken<kWalk.exact>(name, items + count);
                }
                mark_from(count, count + name.items, p);
                count += name.items;
                break_shift = kBreakBit;
                ++p;
                continue;
            }
        }
        const WalkState before{count, break_shift != 0, digit_pair_open != 0, false, false};
        WalkState after;
        if constexpr (kWalk.options) {
            after = option_step<kWalk.fill>(p, text, end, items, before);
        } else {
            after = other_step<kWalk.fill, kWalk.exact>(unit, items, before);
        }
        if (after.full) {
            stopped_ = true;
            break;
        }
        if (!after.simple) {
            mark_from(count, static_cast<std::uint32_t>(after.count), p);
            count = static_cast<std::uint32_t>(after.count);
            break_shift = after.after_break ? 4 : 0;
            digit_pair_open = after.digit_pair_open ? 1 : 0;
            if constexpr (kWalk.options) {
                p += after.advance;
            } else {
                ++p;
            }
        }
    }
    return count;
}

Conversion::Conversion(ConversionScratch& scratch, const ConversionInput& input, std::size_t limit)
    : walk_{*input.settings,
            input.table,
            scratch.names,
            replacement_of(input),
            input.settings->numbers_mode,
            limit_of(limit),
            input.build_index},
      plans_(scratch.plans),
      options_(walk_) {
    if (input.options != nullptr && (input.options->options & kReadAllOptions) != 0) {
        options_.Set(*input.options, scratch.sequence_name);
    }
}

std::size_t Conversion::Convert(const char16_t* text, const char16_t* end, UdtItem* items,
                                bool exact, bool nul_ended) {
    if (options_.active()) {
        // The options' walks write exact items or only count, over a text
        // of known end.
        if (items == nullptr) return RunPaired<kCountOptionsWalk>(text, end, nullptr);
        if (positions_ != nullptr) return RunPaired<kExactPositionsOptionsWalk>(text, end, items);
        return RunPaired<kExactOptionsWalk>(text, end, items);
    }
    if (positions_ != nullptr && items != nullptr && exact) {
        return RunPaired<kExactPositionsWalk>(text, end, items);
    }
    if (items == nullptr) {
        return nul_ended ? RunPaired<kCountToNulWalk>(text, end, nullptr)
                         : RunPaired<kCountWalk>(text, end, nullptr);
    }
    return exact ? RunPaired<kExactWalk>(text, end, items)
                 : RunPaired<kFillToNulWalk>(text, end, items);
}

}  // namespace

std::size_t ConvertText(ConversionScratch& scratch, const ConversionInput& input,
                        const char16_t* text, const char16_t* end, UdtItem* items, bool exact,
                        std::size_t limit, bool* stopped, std::uint32_t* positions) {
    if (stopped != nullptr) *stopped = false;
    const bool nul_ended = end == nullptr;
    if (nul_ended && (exact || input.options != nullptr)) {
        for (end = text; *end != 0;) ++end;
    }
    if (text == end || (nul_ended && *text == 0)) return 0;
    Conversion conversion(scratch, input, limit);
    conversion.set_positions(positions);
    const std::size_t count = conversion.Convert(text, end, items, exact, end == nullptr);
    if (stopped != nullptr) *stopped = conversion.stopped();
    return count;
}

}  // namespace nrv
