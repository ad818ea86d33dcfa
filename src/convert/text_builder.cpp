// The text builder: each unit of the text is replaced where the replacement
// pair says so, resolved, and written by its action, with the builder adding
// the spacing (blanks around names, collapsed blanks, digit spacing) and the
// CapsPrompt.
//
// While the settings, the replacement pair and the table do not change,
// what a unit resolves to is the same at each of its occurrences.  The
// builder therefore resolves each distinct unit once into a UnitPlan
// (unit_plan.h), keeps the plans in its reader's ConversionScratch, and
// writes every further occurrence, in this call and later ones, from its
// plan.  A name is read from the data file once, into the spoken buffer of
// the scratch's NameSteps (name_steps.h), and copied from there into the
// items; nothing is allocated.
#include "convert/text_builder.h"

#include <climits>

#include "api/library_state.h"
#include "convert/char_info.h"
#include "convert/reading_settings.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

constexpr char16_t kBlank = u' ';

// The count is a 32-bit result.  A conversion stops before the first unit
// whose items would take it further, in a count-only call and a filling call
// alike, so that count + 1 items always suffice and no count wraps.
constexpr std::size_t kMostItems = kMostConvertedItems;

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
    bool full;    // from other_step: the unit's items do not fit under the limit
};

class Conversion {
  public:
    Conversion(ConversionScratch& scratch, const ConversionInput& input, std::size_t limit)
        : limit_(static_cast<std::uint32_t>(limit < kMostItems ? limit : kMostItems)),
          settings_(*input.settings),
          table_(input.table),
          track_(input.track_last_found),
          plans_(scratch.plans),
          names_(scratch.names) {
        replacing_ = input.mode != 4 && settings_.replace_chars != nullptr &&
                     settings_.substitute_chars != nullptr;
        numbers_mode_ = settings_.numbers_mode;
    }

    // With kPositions the walk also writes, for each item, the index of the
    // unit it came from into positions_.
    template <bool kFill, bool kPairs, bool kExact, bool kNul, bool kPositions = false>
    std::size_t Run(const char16_t* text, const char16_t* end, UdtItem* items);

    // With nul_ended the unit at end is a 0 and no other unit of the text
    // is, so the walk looks for the end only at a unit without a Simple
    // plan (0 never gets a plan then).
    std::size_t Convert(const char16_t* text, const char16_t* end, UdtItem* items, bool exact,
                        bool nul_ended) {
        const bool pairs = numbers_mode_ == 2;
        if (positions_ != nullptr && items != nullptr && exact) {
            return pairs ? Run<true, true, true, false, true>(text, end, items)
                         : Run<true, false, true, false, true>(text, end, items);
        }
        if (items == nullptr) {
            if (nul_ended) {
                return pairs ? Run<false, true, false, true>(text, end, nullptr)
                             : Run<false, false, false, true>(text, end, nullptr);
            }
            return pairs ? Run<false, true, false, false>(text, end, nullptr)
                         : Run<false, false, false, false>(text, end, nullptr);
        }
        if (exact) {
            return pairs ? Run<true, true, true, false>(text, end, items)
                         : Run<true, false, true, false>(text, end, items);
        }
        return pairs ? Run<true, true, false, true>(text, end, items)
                     : Run<true, false, false, true>(text, end, items);
    }

    // Whether the last walk stopped before the end, at the limit, and the
    // unit it stopped at (the end when it did not stop).
    bool stopped() const { return stopped_; }
    void set_positions(std::uint32_t* positions) { positions_ = positions; }
    const char16_t* reached() const { return reached_; }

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
    template <bool kFill, bool kExact>
    WalkState write_other(const UnitPlan& plan, char16_t unit, UdtItem* items, WalkState at) const;

    // A unit that the walk found no Simple plan for: planned if it has no
    // plan yet, and written here unless its plan is Simple.  Kept out of
    // the walk so that none of its work is done there.
    template <bool kFill, bool kExact>
    [[gnu::noinline]] WalkState other_step(char16_t unit, UdtItem* items, WalkState at) {
        const UnitPlan& plan =
            plans_.Find(unit, [this](UnitPlan& made, char16_t u) { make_plan(made, u); });
        if (plan.step == Step::Simple) {
            at.simple = true;
            return at;
        }
        at = write_other<kFill, kExact>(plan, unit, items, at);
        // The passing step serves this occurrence only.
        if (plan.step == Step::Name && plan.out == NameSteps::kPassingStep) plans_.Forget(unit);
        return at;
    }

    char16_t resolved_unit(char16_t unit) const {
        const char16_t s =
            replacing_ ? substitute_of(unit, settings_.replace_chars, settings_.substitute_chars)
                       : 0;
        return s != 0 ? s : unit;
    }

    void make_plan(UnitPlan& plan, char16_t unit) {
        const char16_t resolved = resolved_unit(unit);
        CharInfo info;
        ResolveUnit(info, table_, settings_, resolved, track_);
        PlanUnit(plan, unit, resolved, info, numbers_mode_);
        if (plan.step == Step::Name) plan.out = names_.StepOf(info);
    }

    // The most items the walk writes or counts; a unit whose items would
    // pass it is not written, and the walk stops there.
    std::uint32_t limit_;
    bool stopped_ = false;
    const char16_t* reached_ = nullptr;
    std::uint32_t* positions_ = nullptr;
    const ReadingSettings& settings_;
    UdtTable* table_ = nullptr;
    bool track_ = false;
    bool replacing_ = false;
    std::int32_t numbers_mode_ = 0;
    PlanTable& plans_;
    NameSteps& names_;
};

// The steps other than Simple: marked units, digits in pairs and names.
// The walk's state goes in and comes out by value, so that the walk keeps
// it in registers.
template <bool kFill, bool kExact>
WalkState Conversion::write_other(const UnitPlan& plan, char16_t unit, UdtItem* items,
                                  WalkState at) const {
    auto write = [&](char16_t u) {
        if constexpr (kFill && kExact) {
            items[at.count] = UdtItem{u, 0, 0};
        } else if constexpr (kFill) {
            items[at.count].unit = u;
        }
        ++at.count;
    };
    // The unit's items, counted before any is written.
    const NameStep& name = names_[plan.out];
    std::size_t needed = 1;
    if (plan.step == Step::DigitPaired) needed += at.digit_pair_open;
    if (plan.step == Step::Name) needed = names_.ItemsOf(name);
    if (needed > limit_ - at.count) {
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
        if constexpr (kFill) names_.CopySpoken<kExact>(name, items + at.count);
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
template <bool kFill, bool kPairs, bool kExact, bool kNul, bool kPositions>
std::size_t Conversion::Run(const char16_t* text, const char16_t* end, UdtItem* items) {
    // Never above kMostItems, so 32 bits hold the count and a Simple unit's
    // check compares it with a constant.
    std::uint32_t count = 0;
    // Locals, so that the walk keeps them in registers: the items it
    // writes could otherwise alias the limit and force a load per unit.
    const std::uint32_t limit = limit_;
    const PlanTable& plans = plans_;
    unsigned break_shift = 0;  // 4 * AfterBreak
    unsigned digit_pair_open = 0;
    // Where a Simple step that writes nothing puts its units.
    UdtItem scratch[2] = {};
    UdtItem* const nowhere = scratch + 1;
    // Gives the items [from, to) the index of the unit at at.
    [[maybe_unused]] std::uint32_t* const positions = positions_;
    auto mark_from = [&]([[maybe_unused]] std::uint32_t from, [[maybe_unused]] std::uint32_t to,
                         [[maybe_unused]] const char16_t* at) {
        if constexpr (kPositions) {
            const auto index = static_cast<std::uint32_t>(at - text);
            for (std::uint32_t k = from; k < to; ++k) positions[k] = index;
        }
    };

    // The inner loop writes the units that have a Simple plan in their slot;
    // the outer one takes every other unit.
    const char16_t* p = text;
    for (;;) {
        for (;; ++p) {
            if constexpr (!kNul) {
                if (p == end) break;
            }
            const char16_t unit = *p;
            const UnitPlan* const plan = &plans.InSlot(unit);
            if (plan->simple_unit != unit) break;
            const unsigned effect = plan->effect >> break_shift;
            const unsigned n = effect & kItemsMask;
            if (count + n > limit) {
                stopped_ = true;
                reached_ = p;
                return count;
            }
            if constexpr (kFill) {
                // One item is the plan's unit; two are a blank and the unit.
                UdtItem* const at = n != 0 ? items + count : nowhere;
                if constexpr (kExact) {
                    at[0] = UdtItem{kBlank, 0, 0};
                    (at + n)[-1] = UdtItem{plan->out, 0, 0};
                } else {
                    items[count].attribute = 0;
                    at[0].unit = kBlank;
                    (at + n)[-1].unit = plan->out;
                }
            }
            mark_from(count, count + n, p);
            count += n;
            break_shift = effect & kBreakBit;
            if constexpr (kPairs) digit_pair_open &= effect >> kKeepsPairShift;
        }
        if constexpr (kNul) {
            if (*p == 0) break;
        } else {
            if (p == end) break;
        }
        const char16_t unit = *p;

        // A spoken name is copied here; every other step out of line.  A
        // unit that gets a Simple plan there goes round again.
        const UnitPlan& plan = plans.InSlot(unit);
        if (plan.unit == unit && plan.step == Step::Name) {
            const NameStep& name = names_[plan.out];
            if (name.spoken && name.items <= limit - count) {
                if constexpr (kFill) {
                    if constexpr (!kExact) items[count].attribute = 0;
                    names_.CopySpoken<kExact>(name, items + count);
                }
                mark_from(count, count + name.items, p);
                count += name.items;
                break_shift = kBreakBit;
                ++p;
                continue;
            }
        }
        const WalkState after = other_step<kFill, kExact>(
            unit, items, {count, break_shift != 0, digit_pair_open != 0, false, false});
        if (after.full) {
            stopped_ = true;
            break;
        }
        if (!after.simple) {
            mark_from(count, static_cast<std::uint32_t>(after.count), p);
            count = static_cast<std::uint32_t>(after.count);
            break_shift = after.after_break ? 4 : 0;
            digit_pair_open = after.digit_pair_open ? 1 : 0;
            ++p;
        }
    }
    reached_ = p;
    return count;
}

}  // namespace

std::size_t ConvertText(ConversionScratch& scratch, const ConversionInput& input,
                        const char16_t* text, const char16_t* end, UdtItem* items, bool exact,
                        std::size_t limit, bool* stopped, std::uint32_t* positions) {
    if (stopped != nullptr) *stopped = false;
    const bool nul_ended = end == nullptr;
    if (nul_ended && exact) {
        for (end = text; *end != 0;) ++end;
    }
    if (text == end || (nul_ended && *text == 0)) return 0;
    Conversion conversion(scratch, input, limit);
    conversion.set_positions(positions);
    const std::size_t count = conversion.Convert(text, end, items, exact, end == nullptr);
    if (input.track_last_found) {
        // A walk that stopped early did not reach the 0 that ends the text.
        const char16_t* last = end;
        if (last == nullptr) {
            for (last = conversion.reached(); *last != 0;) ++last;
        }
        conversion.LeaveLastFound(text, last);
    }
    if (stopped != nullptr) *stopped = conversion.stopped();
    return count;
}

namespace {

// The process-wide reader's plans, and what they were made under.  The
// table's serial and the settings' generation change with every load and
// every setter; the rest are compared as they are, since tests and hosts of
// the internals may set them directly.
struct ExportPlans {
    ConversionScratch scratch;
    bool valid = false;
    const UdtTable* table = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t generation = 0;
    std::int32_t level = 0;
    std::int32_t numbers = 0;
    std::int32_t mode = 0;
    const char16_t* prompt = nullptr;
    const char16_t* replace = nullptr;
    const char16_t* substitute = nullptr;

    void Prepare(const UdtTable* t, const LibraryState& s, std::int32_t m) {
        const std::uint64_t t_serial = t != nullptr ? t->serial : 0;
        if (valid && table == t && serial == t_serial && generation == s.generation &&
            level == s.punctuation_level && numbers == s.numbers_mode && mode == m &&
            prompt == s.caps_prompt && replace == s.replace_chars &&
            substitute == s.substitute_chars) {
            return;
        }
        scratch.Reset(t, s.caps_prompt);
        valid = true;
        table = t;
        serial = t_serial;
        generation = s.generation;
        level = s.punctuation_level;
        numbers = s.numbers_mode;
        mode = m;
        prompt = s.caps_prompt;
        replace = s.replace_chars;
        substitute = s.substitute_chars;
    }
};

ExportPlans export_plans;

}  // namespace

std::int32_t BuildText(const char16_t* text, UdtItem* items, std::int32_t mode) {
    library_state.conversion_mode = mode;
    if (text == nullptr || text[0] == 0) return 0;

    ConversionInput input;
    input.table = library_state.table_set != nullptr ? library_state.table_set->current : nullptr;
    input.settings = &library_state;
    input.mode = mode;
    input.track_last_found = true;
    export_plans.Prepare(input.table, library_state, mode);
    return static_cast<std::int32_t>(
        ConvertText(export_plans.scratch, input, text, nullptr, items, false));
}

}  // namespace nrv
