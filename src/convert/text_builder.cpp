// The text builder: each unit of the text is replaced where the replacement
// pair says so, resolved, and written by its action, with the builder adding
// the spacing (blanks around names, collapsed blanks, digit spacing) and the
// CapsPrompt.
//
// Within one call the settings, the replacement pair and the table do not
// change (the host makes one call at a time), so what a unit resolves to is
// the same at each of its occurrences.  The builder therefore resolves each
// distinct unit once per call into a UnitPlan, keeps the plans in a small
// table on its stack, and writes every further occurrence from its plan.
// A name is read from the data file once per call, into a buffer beside the
// plans, and copied from there into the items; nothing is allocated.
#include "convert/text_builder.h"

#include <climits>
#include <cstring>

#include "api/library_state.h"
#include "convert/char_info.h"
#include "udt/record_lookup.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

constexpr char16_t kBlank = u' ';

// The count is a 32-bit result.  A conversion stops before the first unit
// whose items would take it further, in a count-only call and a filling call
// alike, so that count + 1 items always suffice and no count wraps.
constexpr std::size_t kMostItems = INT32_MAX;

// How a unit's items are written.  Most units write nothing, one unit, or
// a blank and then one unit, and differ only in how many of these they
// write and what the AfterBreak becomes: they are Simple, and their plan
// holds that as a table over the AfterBreak, so that prose, where letters
// and blanks alternate at random, is written without a branch that depends
// on the unit.  Marked units, digits in pairs and names take steps of their
// own.
enum class Step : std::uint8_t { Simple, Marked, DigitPaired, Name };

// A Simple step's effect for AfterBreak b is nibble b of its effect byte:
// bits 0-1 the number of items (a blank first when there are two, the
// plan's unit last), bit 2 the AfterBreak afterwards, bit 3 clear for a
// character that ends a digit pair.  Kept as 4 * b, the AfterBreak selects
// its nibble by a shift and goes from unit to unit through two operations.
constexpr unsigned kItemsMask = 0x3;
constexpr unsigned kBreakBit = 0x4;
constexpr unsigned kKeepsPairShift = 3;
constexpr std::uint8_t nibble(unsigned items, bool break_after, bool keeps_pair = true) {
    return static_cast<std::uint8_t>(items | (break_after ? kBreakBit : 0) |
                                     (keeps_pair ? 1u << kKeepsPairShift : 0));
}
constexpr std::uint8_t effects(std::uint8_t unless_break, std::uint8_t after_break) {
    return static_cast<std::uint8_t>(unless_break | (after_break << 4));
}

// A Name step: where the name lies and how it is spoken.  A name's whole
// sequence (the blanks, the CapsPrompt and the name with its '_' read as
// blanks where that applies) is also decoded once into the call's spoken
// buffer when it fits, and each occurrence then copies it from there.  The
// units whose plans speak the same name (every ideograph without a record
// of its own, say) share one step.
struct NameStep {
    std::uint32_t offset;
    std::uint32_t units;
    std::uint8_t capital : 1;        // the CapsPrompt goes before the name
    std::uint8_t fallback : 1;       // from a pseudo-code record, so '_' reads as a blank
    std::uint8_t closing_blank : 1;  // a blank follows the name
    std::uint8_t spoken : 1;         // the sequence is in the spoken buffer
    std::uint16_t spoken_at;         // where it begins there
    std::uint16_t items;             // spoken: its length, the unit's items
};

// The name steps of a call, and the spoken buffer, in units.  One more step
// than the table holds serves a name that finds the table full, for one
// occurrence at a time.
constexpr std::size_t kNameSteps = 128;
constexpr std::uint16_t kPassingStep = kNameSteps;
constexpr std::size_t kSpokenUnits = 1024;
static_assert(kLongestName <= UINT32_MAX, "a name's length fits its step");

struct UnitPlan {
    // The unit the plan is for when the plan is Simple, else a value that no
    // unit of the plan's slot has, so that one comparison finds a Simple
    // plan of the unit.
    char16_t simple_unit;
    char16_t unit;  // the unit the plan is for
    char16_t out;   // Simple: the unit written; Name: the index of its step
    Step step;
    std::uint8_t effect;  // Simple: the nibbles above
};
static_assert(sizeof(UnitPlan) == 8);

// The plans of a call: a unit's plan is in the slot of its low ten bits, so
// that the units below 1024 (every Latin-script text) never share one, and
// finding it takes one mask and one comparison.  A plan that another unit
// takes the slot from moves to the spare slot of its low nine bits, where
// a text that mixes scripts finds it again at the cost of a swap rather
// than a new plan.  With the name steps and the spoken buffer the tables
// take 15.5 KiB, small enough for any thread's stack.
constexpr std::size_t kPlanSlots = 1024;
constexpr std::size_t kSlotMask = kPlanSlots - 1;
constexpr std::size_t kSpareSlots = 512;
constexpr std::size_t kSpareMask = kSpareSlots - 1;
constexpr std::size_t slot_of(char16_t unit) { return unit & kSlotMask; }

// A unit that a slot (or spare slot) does not hold: the slot's index with
// its lowest bit flipped.
constexpr char16_t no_unit_of(std::size_t slot) { return static_cast<char16_t>(slot ^ 1); }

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
    explicit Conversion(std::int32_t mode) {
        const LibraryState& s = library_state;
        replacing_ = mode != 4 && s.replace_chars != nullptr && s.substitute_chars != nullptr;
        numbers_mode_ = s.numbers_mode;
        prompt_ = s.caps_prompt;
        while (prompt_[prompt_units_] != 0) ++prompt_units_;
        table_ = s.table_set != nullptr ? s.table_set->current : nullptr;
        // A tag of 0 names unit 0, which only slot 0 could hold and which
        // gets no plan; so cleared tables hold no unit once slot 0 is given
        // another tag.
        std::memset(plans_, 0, sizeof plans_);
        std::memset(spares_, 0, sizeof spares_);
        plans_[0].simple_unit = no_unit_of(0);
        plans_[0].unit = no_unit_of(0);
        spares_[0].simple_unit = no_unit_of(0);
        spares_[0].unit = no_unit_of(0);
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
        UnitPlan& plan = plan_of(unit);
        if (plan.step == Step::Simple) {
            at.simple = true;
            return at;
        }
        at = write_other<kFill>(plan, unit, items, at);
        // The passing step serves this occurrence only.
        if (plan.step == Step::Name && plan.out == kPassingStep) plan.unit = no_unit_of(slot_of(unit));
        return at;
    }

    char16_t resolved_unit(char16_t unit) const {
        const char16_t s = replacing_ ? substitute_of(unit, library_state.replace_chars,
                                                      library_state.substitute_chars)
                                      : 0;
        return s != 0 ? s : unit;
    }

    UnitPlan& plan_of(char16_t unit) {
        UnitPlan& plan = plans_[slot_of(unit)];
        if (plan.unit == unit) return plan;
        // The plan in the slot and the unit share their low nine bits, and
        // so their spare slot.
        UnitPlan& spare = spares_[unit & kSpareMask];
        const UnitPlan displaced = plan;
        if (spare.unit == unit) {
            plan = spare;
        } else {
            make_plan(plan, unit);
        }
        spare = displaced;
        return plan;
    }

    static void make_simple(UnitPlan& plan, char16_t out, std::uint8_t effect) {
        plan.step = Step::Simple;
        plan.simple_unit = plan.unit;
        plan.out = out;
        plan.effect = effect;
    }

    // The rules of the actions; each Simple effect gives the items and the
    // AfterBreak afterwards, first when the AfterBreak is false, then when
    // it is true.
    void make_plan(UnitPlan& plan, char16_t unit) {
        plan = UnitPlan{};
        plan.simple_unit = no_unit_of(slot_of(unit));
        plan.unit = unit;
        const char16_t resolved = resolved_unit(unit);
        CharInfo info;
        ResolveChar(info, resolved);
        switch (info.action) {
            case ActionMarked:
                plan.step = Step::Marked;
                break;
            case ActionBlank:  // a blank unless after a break
                make_simple(plan, kBlank, effects(nibble(1, true), nibble(0, true)));
                break;
            case ActionChar:
                // Digits are always the input unit, with no blank for a break.
                if (info.char_class != kDigitClass) {  // a blank first after a break
                    make_simple(plan, resolved,
                                effects(nibble(1, false, false), nibble(2, false, false)));
                } else if (numbers_mode_ == 1) {  // a blank, the digit
                    make_simple(plan, unit, effects(nibble(2, false), nibble(2, false)));
                } else if (numbers_mode_ == 2) {
                    plan.step = Step::DigitPaired;
                } else {
                    make_simple(plan, unit, effects(nibble(1, false), nibble(1, false)));
                }
                break;
            case ActionName:
            case ActionAltName:
                plan.step = Step::Name;
                plan.out = name_step_of(info);
                break;
            default:  // nothing; the AfterBreak stays
                make_simple(plan, 0, effects(nibble(0, false), nibble(0, true)));
                break;
        }
    }

    // The step of the name that info speaks: the one it shares with other
    // units, a new one, or the passing step when the table is full.
    std::uint16_t name_step_of(const CharInfo& info) {
        const bool capital = (info.flags & CapitalFlag) != 0;
        for (std::uint16_t i = 0; i < names_used_; ++i) {
            const NameStep& n = names_[i];
            if (n.offset == info.name_offset && n.capital == capital &&
                n.fallback == info.name_from_fallback) {
                return i;
            }
        }
        const std::uint16_t index = names_used_ < kNameSteps ? names_used_++ : kPassingStep;
        NameStep& name = names_[index];
        name = NameStep{};
        name.offset = info.name_offset;
        name.units = info.name_units;
        name.capital = capital;
        name.fallback = info.name_from_fallback;
        // An empty name gets no closing blank.
        name.closing_blank = info.name_units != 0 && info.name_last != kBlank;
        if (index != kPassingStep) speak(name);
        return index;
    }

    // Decodes the name step's whole sequence into the spoken buffer when
    // it fits there.
    void speak(NameStep& name) {
        const std::size_t items = 1 + (name.capital ? prompt_units_ + 1 : 0) + name.units +
                                  (name.closing_blank ? 1 : 0);
        if (items > kSpokenUnits - spoken_used_) return;
        char16_t* out = spoken_ + spoken_used_;
        *out++ = kBlank;
        if (name.capital) {
            for (std::size_t i = 0; i < prompt_units_; ++i) *out++ = prompt_[i];
            *out++ = kBlank;
        }
        const bool fallback = name.fallback;
        const std::uint32_t copied = CopyName(*table_, name.offset, name.units, [&](char16_t u) {
            *out++ = fallback && u == u'_' ? kBlank : u;
        });
        // A file that changed since the name was measured is read as it is
        // now, from the file, at each occurrence.
        if (copied != name.units) return;
        if (name.closing_blank) *out++ = kBlank;
        name.spoken = 1;
        name.spoken_at = static_cast<std::uint16_t>(spoken_used_);
        name.items = static_cast<std::uint16_t>(items);
        spoken_used_ += items;
    }

    bool replacing_ = false;
    std::int32_t numbers_mode_ = 0;
    const char16_t* prompt_ = nullptr;
    std::size_t prompt_units_ = 0;
    UdtTable* table_ = nullptr;
    UnitPlan plans_[kPlanSlots];
    UnitPlan spares_[kSpareSlots];
    NameStep names_[kNameSteps + 1];
    std::uint16_t names_used_ = 0;
    char16_t spoken_[kSpokenUnits];
    std::size_t spoken_used_ = 0;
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
    if (plan.step == Step::Name) {
        needed += (name.capital ? prompt_units_ + 1 : 0) + name.units + name.closing_blank;
    }
    if (needed > kMostItems - at.count) {
        at.full = true;
        return at;
    }
    if constexpr (kFill) items[at.count].attribute = plan.step == Step::Marked ? 2 : 0;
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

    if (name.spoken) {
        if constexpr (kFill) {
            const char16_t* spoken = spoken_ + name.spoken_at;
            UdtItem* out = items + at.count;
            for (std::size_t i = 0; i < name.items; ++i) out[i].unit = spoken[i];
        }
        at.count += name.items;
        at.after_break = true;
        return at;
    }
    write(kBlank);
    if (name.capital) {
        if constexpr (kFill) {
            for (std::size_t i = 0; i < prompt_units_; ++i) write(prompt_[i]);
        } else {
            at.count += prompt_units_;
        }
        write(kBlank);
    }
    if constexpr (kFill) {
        if (name.fallback) {
            CopyName(*table_, name.offset, name.units,
                     [&write](char16_t u) { write(u == u'_' ? kBlank : u); });
        } else {
            CopyName(*table_, name.offset, name.units, write);
        }
    } else {
        at.count += name.units;
    }
    if (name.closing_blank) write(kBlank);
    at.after_break = true;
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
            const UnitPlan* const plan = &plans_[slot_of(unit)];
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
        const UnitPlan& plan = plans_[slot_of(unit)];
        if (plan.unit == unit && plan.step == Step::Name) {
            const NameStep& name = names_[plan.out];
            if (name.spoken && name.items <= kMostItems - count) {
                if constexpr (kFill) {
                    items[count].attribute = 0;
                    const char16_t* spoken = spoken_ + name.spoken_at;
                    UdtItem* const out = items + count;
                    for (std::size_t i = 0; i < name.items; ++i) out[i].unit = spoken[i];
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
