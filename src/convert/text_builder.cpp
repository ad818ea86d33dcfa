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
#include <iterator>

#include "convert/char_info.h"
#include "convert/reading_options.h"
#include "convert/reading_settings.h"
#include "convert/whole_item.h"
#include "platform/utf8.h"

namespace nrv {
namespace {

using udt_format::kBlank;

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
    bool simple;              // from other_step: the unit is Simple, and still to be written
    bool full;                // from other_step: the unit's items do not fit under the limit
    std::size_t advance = 1;  // the units of text the step read
};

using platform::utf8::IsHighSurrogate;
using platform::utf8::IsLowSurrogate;

constexpr bool is_named(std::int32_t action) {
    return action == ActionName || action == ActionAltName;
}

// Where a step of the reading options writes its items: from count on into
// items, or nowhere when items is null (the step is then only measured).
struct Emit {
    UdtItem* items;
    std::size_t count;
    char16_t last = 0;

    void put(char16_t unit, std::int32_t attribute = 0) {
        if (items != nullptr) items[count] = UdtItem{unit, 0, attribute};
        ++count;
        last = unit;
    }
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
        if (input.options != nullptr && (input.options->options & kReadAllOptions) != 0) {
            set_options(*input.options, scratch.sequence_name);
        }
    }

    // With kPositions the walk also writes, for each item, the index of the
    // unit it came from into positions_.
    // With kOptions the units whose plans are marked for the reading options
    // are read by option_step.
    template <bool kFill, bool kPairs, bool kExact, bool kNul, bool kPositions = false,
              bool kOptions = false>
    std::size_t Run(const char16_t* text, const char16_t* end, UdtItem* items);

    // With nul_ended the unit at end is a 0 and no other unit of the text
    // is, so the walk looks for the end only at a unit without a Simple
    // plan (0 never gets a plan then).
    std::size_t Convert(const char16_t* text, const char16_t* end, UdtItem* items, bool exact,
                        bool nul_ended) {
        const bool pairs = numbers_mode_ == 2;
        if (options_ != nullptr) {
            // The options' walks write exact items or only count, over a text
            // of known end.
            if (items == nullptr) {
                return pairs ? Run<false, true, false, false, false, true>(text, end, nullptr)
                             : Run<false, false, false, false, false, true>(text, end, nullptr);
            }
            if (positions_ != nullptr) {
                return pairs ? Run<true, true, true, false, true, true>(text, end, items)
                             : Run<true, false, true, false, true, true>(text, end, items);
            }
            return pairs ? Run<true, true, true, false, false, true>(text, end, items)
                         : Run<true, false, true, false, false, true>(text, end, items);
        }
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
    // is looked up again (unless it is the one the scratch last found), so
    // that the table ends as a unit-by-unit walk leaves it.
    void LeaveLastFound(const char16_t* text, const char16_t* end, ConversionScratch& scratch) {
        if (table_ == nullptr) return;
        for (const char16_t* p = end; p != text;) {
            const char16_t unit = resolved_unit(*--p);
            if (scratch.last_found != nullptr && unit == scratch.last_found_unit) {
                table_->last_found = scratch.last_found;
                return;
            }
            if (const CharRecord* record = FindUnitRecord(*table_, unit); record != nullptr) {
                scratch.last_found_unit = unit;
                scratch.last_found = record;
                return;
            }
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
        forget_if_passing(plan, unit);
        return at;
    }

    // The passing step serves one occurrence only: the next name that finds
    // the steps full takes it over, so a plan that holds it must not serve
    // the unit again, whichever way the occurrence was read.
    void forget_if_passing(const UnitPlan& plan, char16_t unit) {
        if (plan.step == Step::Name && plan.out == NameSteps::kPassingStep) plans_.Forget(unit);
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
        if (options_ == nullptr) return;
        const bool acts = options_may_act(unit);
        const bool separator = begins_separator(unit);
        const bool repeats = repeats_ && plan.step == Step::Name;
        if (!acts && !separator && !repeats) return;
        if (plan.step == Step::Simple) {
            plan.simple_unit = PlanTable::no_unit_of(PlanTable::slot_of(unit));
        } else if (acts) {
            plan.effect |= kOptionBit;
        } else {
            plan.effect |= (separator ? kSeparatorBit : 0) | (repeats ? kRepeatBit : 0);
        }
    }

    // ---- the reading options ------------------------------------------------

    void set_options(const OptionInput& options, char16_t* sequence_name) {
        options_ = &options;
        const std::uint32_t bits = options.options;
        code_points_ = (bits & kReadCodePoints) != 0;
        sequences_ = code_points_ && options.companion != nullptr;
        repeats_ = (bits & kReadRepeats) != 0;
        threshold_ = options.repeat_threshold;
        sequence_name_ = sequence_name;
        if ((bits & kReadNumbers) != 0 && options.texts != nullptr) {
            const LanguageTexts& texts = *options.texts;
            if (texts.decimal_separator.length > 0 && texts.decimal_word.length > 0) {
                decimal_ = texts.decimal_separator;
                decimal_word_ = texts.decimal_word;
            }
            if (texts.group_separator.length > 0 && texts.primary_group > 0) {
                group_ = texts.group_separator;
                primary_group_ = texts.primary_group;
                secondary_group_ =
                    texts.secondary_group > 0 ? texts.secondary_group : texts.primary_group;
            }
        }
        texts_ = options.texts;
    }

    // Whether the walk with options writes the named unit at p by its plan
    // alone: only a counted run or a number's separator may act there, and
    // neither does, since the next unit differs and no digit stands before.
    static bool passes_by(const UnitPlan& plan, const char16_t* p, const char16_t* text,
                          const char16_t* end) {
        if ((plan.effect & kOptionBit) != 0) return false;
        if ((plan.effect & kRepeatBit) != 0 && p + 1 != end && p[1] == *p) return false;
        return (plan.effect & kSeparatorBit) == 0 || p == text || !is_digit(p[-1]);
    }

    static bool is_digit(char16_t unit) {
        return unit < 0x80 ? unit >= u'0' && unit <= u'9' : IsDecimalDigit(unit);
    }

    static bool marked_for_options(const UnitPlan& plan) {
        return plan.step == Step::Simple
                   ? plan.simple_unit != plan.unit
                   : (plan.effect & (kOptionBit | kRepeatBit | kSeparatorBit)) != 0;
    }

    // Whether a code point or a sequence may begin at an occurrence of unit.
    bool options_may_act(char16_t unit) const {
        if (code_points_ && IsHighSurrogate(unit)) return true;
        return sequences_ && MayBeginSequence(unit);
    }

    // Whether unit is the first of a number's separator.
    bool begins_separator(char16_t unit) const {
        if (decimal_.length > 0 && unit == decimal_.units[0]) return true;
        return group_.length > 0 && unit == group_.units[0];
    }

    // A unit without a Simple plan in its slot, in a walk with options: as
    // other_step, and for a unit marked for the options, the option that
    // applies at p, else the unit's plan.
    template <bool kFill>
    [[gnu::noinline]] WalkState option_step(const char16_t* p, const char16_t* text,
                                            const char16_t* end, UdtItem* items, WalkState at) {
        const char16_t unit = *p;
        const UnitPlan plan =
            plans_.Find(unit, [this](UnitPlan& made, char16_t u) { make_plan(made, u); });
        if (marked_for_options(plan)) {
            WalkState read = at;
            if (read_by_option(p, text, end, plan, kFill ? items : nullptr, &read)) {
                forget_if_passing(plan, unit);
                return read;
            }
            if (plan.step == Step::Simple) return write_simple(plan, kFill ? items : nullptr, at);
        } else if (plan.step == Step::Simple) {
            at.simple = true;
            return at;
        }
        at = write_other<kFill, true>(plan, unit, items, at);
        forget_if_passing(plan, unit);
        return at;
    }

    // A Simple plan's unit written by option_step, as the walk writes it.
    WalkState write_simple(const UnitPlan& plan, UdtItem* items, WalkState at) const {
        const unsigned effect = plan.effect >> (at.after_break ? 4 : 0);
        const unsigned n = effect & kItemsMask;
        if (n > limit_ - at.count) {
            at.full = true;
            return at;
        }
        if (items != nullptr) {
            if (n == 2) WriteWholeItem(items + at.count, kBlank);
            if (n != 0) WriteWholeItem(items + at.count + n - 1, plan.out);
        }
        at.count += n;
        at.after_break = (effect & kBreakBit) != 0;
        at.digit_pair_open = at.digit_pair_open && ((effect >> kKeepsPairShift) & 1) != 0;
        return at;
    }

    // Runs step(emit, state) once to measure it and, when its items fit
    // under the limit, once more to write them; the step reads advance units.
    template <class Write>
    void emit_step(UdtItem* items, WalkState* at, std::size_t advance, Write&& step) const {
        WalkState after = *at;
        Emit measure{nullptr, at->count};
        step(measure, after);
        if (measure.count - at->count > limit_ - at->count) {
            at->full = true;
            return;
        }
        if (items != nullptr) {
            WalkState again = *at;
            Emit write{items, at->count};
            step(write, again);
        }
        after.count = measure.count;
        after.advance = advance;
        *at = after;
    }

    // A name's items: a blank, the CapsPrompt and a blank for a capital, the
    // name (say(emit)), and a closing blank unless the name is empty or ends
    // in one.
    template <class Say>
    void put_name(Emit& e, WalkState& s, bool capital, Say&& say) const {
        e.put(kBlank);
        if (capital) put_prompt(e);
        const std::size_t before = e.count;
        say(e);
        if (e.count > before && e.last != kBlank) e.put(kBlank);
        s.after_break = true;
    }

    void put_prompt(Emit& e) const {
        for (std::size_t i = 0; i < names_.prompt_units(); ++i) e.put(names_.prompt()[i]);
        e.put(kBlank);
    }

    // A counted run: the template of its count's plural category between
    // blanks, as a name, with {count} the run's count in digits spaced by the
    // numbers mode and {name} the name (a capital's CapsPrompt first).
    template <class Say>
    void put_run(Emit& e, WalkState& s, std::size_t count, bool capital, Say&& say) const {
        using companion_format::kCountPart;
        using companion_format::kNamePart;
        constexpr std::size_t kCountLength = std::size(kCountPart) - 1;
        constexpr std::size_t kNameLength = std::size(kNamePart) - 1;
        const TextSpan t = texts_ != nullptr ? RepeatTemplateOf(*texts_, count) : TextSpan{};
        const auto at_key = [&t](std::size_t i, const char16_t* key, std::size_t n) {
            if (t.length - i < n) return false;
            for (std::size_t k = 0; k < n; ++k) {
                if (t.units[i + k] != key[k]) return false;
            }
            return true;
        };
        e.put(kBlank);
        const std::size_t before = e.count;
        for (std::size_t i = 0; i < t.length;) {
            if (at_key(i, kCountPart, kCountLength)) {
                put_count(e, count);
                i += kCountLength;
            } else if (at_key(i, kNamePart, kNameLength)) {
                if (capital) put_prompt(e);
                say(e);
                i += kNameLength;
            } else {
                e.put(t.units[i++]);
            }
        }
        if (e.count > before && e.last != kBlank) e.put(kBlank);
        s.after_break = true;
    }

    void put_count(Emit& e, std::size_t count) const {
        char16_t digits[24];
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char16_t>(u'0' + count % 10);
            count /= 10;
        } while (count != 0);
        for (std::size_t i = 0; i < n; ++i) {
            // One by one: a blank between digits; in pairs: between pairs.
            if (i > 0 && (numbers_mode_ == 1 || (numbers_mode_ == 2 && i % 2 == 0))) e.put(kBlank);
            e.put(digits[n - 1 - i]);
        }
    }

    // The units [units, units + n) of a code point or a sequence by its
    // action, as a unit of that action is written.
    void put_as_units(Emit& e, WalkState& s, std::int32_t action, const char16_t* units,
                      std::size_t n) const {
        switch (action) {
            case ActionChar:
                if (s.after_break) e.put(kBlank);
                for (std::size_t i = 0; i < n; ++i) e.put(units[i]);
                s.after_break = false;
                s.digit_pair_open = false;
                break;
            case ActionBlank:
                if (!s.after_break) e.put(kBlank);
                s.after_break = true;
                break;
            case ActionMarked:
                for (std::size_t i = 0; i < n; ++i) e.put(units[i], NRV_UDT_ATTRIBUTE_MARKED);
                break;
            default:  // dropped
                break;
        }
    }

    // The option that applies at p, read into *at; false when none does.
    bool read_by_option(const char16_t* p, const char16_t* text, const char16_t* end,
                        const UnitPlan& plan, UdtItem* items, WalkState* at) {
        const char16_t unit = *p;
        const auto available = static_cast<std::size_t>(end - p);
        // No sequence goes on with an ASCII unit: a digit before a blank is
        // no keycap.
        if (sequences_ && MayBeginSequence(unit) && available >= 2 && p[1] >= 0x80) {
            SequenceMatch match;
            if (FindSequence(options_->companion, p, available, &match) && match.length > 0 &&
                match.length <= available) {
                read_sequence(p, end, match, items, at);
                return true;
            }
        }
        if (code_points_ && IsHighSurrogate(unit) && available >= 2 && IsLowSurrogate(p[1]) &&
            resolved_unit(p[0]) == p[0] && resolved_unit(p[1]) == p[1] &&
            read_code_point(p, end, plan, items, at)) {
            return true;
        }
        if (decimal_.length > 0 && begins(p, end, decimal_) && p > text && IsDecimalDigit(p[-1]) &&
            available > decimal_.length && IsDecimalDigit(p[decimal_.length])) {
            emit_step(items, at, decimal_.length, [this](Emit& e, WalkState& s) {
                put_name(e, s, false, [this](Emit& out) { put_span(out, decimal_word_); });
                s.digit_pair_open = false;
            });
            return true;
        }
        if (group_.length > 0 && begins(p, end, group_) && in_grouped_number(p, text, end)) {
            at->advance = group_.length;  // dropped, the spacing as it was
            return true;
        }
        if (repeats_ && plan.step == Step::Name && p >= no_unit_run_before_) {
            std::size_t run = 1;
            while (run < available && p[run] == unit) ++run;
            if (run >= threshold_) {
                const NameStep& name = names_[plan.out];
                emit_step(items, at, run, [&](Emit& e, WalkState& s) {
                    put_run(e, s, run, name.capital != 0, [&](Emit& out) { say_step(out, name); });
                });
                return true;
            }
            no_unit_run_before_ = p + run;
        }
        return false;
    }

    void say_step(Emit& e, const NameStep& name) const {
        names_.SayName(name, [&e](char16_t u) { e.put(u); });
    }

    static void put_span(Emit& e, const TextSpan& span) {
        for (std::size_t i = 0; i < span.length; ++i) e.put(span.units[i]);
    }

    static bool begins(const char16_t* p, const char16_t* end, const TextSpan& span) {
        if (static_cast<std::size_t>(end - p) < span.length) return false;
        for (std::size_t i = 0; i < span.length; ++i) {
            if (p[i] != span.units[i]) return false;
        }
        return true;
    }

    // How many times the n units at p stand one after another from p on,
    // up to end; a run is counted only from the threshold on, so a shorter
    // one is remembered (in *no_run_before) and not counted again.
    std::size_t run_of(const char16_t* p, const char16_t* end, std::size_t n,
                       const char16_t** no_run_before) const {
        if (!repeats_ || p < *no_run_before) return 1;
        std::size_t run = 1;
        for (const char16_t* q = p + n; static_cast<std::size_t>(end - q) >= n; q += n) {
            std::size_t k = 0;
            while (k < n && q[k] == p[k]) ++k;
            if (k < n) break;
            ++run;
        }
        if (run >= threshold_) return run;
        *no_run_before = p + run * n;
        return 1;
    }

    // A surrogate pair as one code point: its own record, or failing that
    // the high surrogate's plan when it names (the pair then says one name).
    // False when neither applies: the units are read one by one.
    bool read_code_point(const char16_t* p, const char16_t* end, const UnitPlan& plan,
                         UdtItem* items, WalkState* at) {
        if (table_ == nullptr) return false;
        const std::uint32_t code = platform::utf8::CodePointOf(p[0], p[1]);
        CharInfo info;
        if (ResolveCodePoint(info, *table_, settings_, code, p)) {
            if (!is_named(info.action)) {
                emit_step(items, at, 2,
                          [&](Emit& e, WalkState& s) { put_as_units(e, s, info.action, p, 2); });
                return true;
            }
            const NameStep name = names_[names_.StepOf(info)];
            read_named(p, end, 2, name, &no_pair_run_before_, items, at);
            return true;
        }
        if (plan.step != Step::Name) return false;
        const NameStep name = names_[plan.out];
        read_named(p, end, 2, name, &no_pair_run_before_, items, at);
        return true;
    }

    // The n named units at p, or the run of them that stands there.
    void read_named(const char16_t* p, const char16_t* end, std::size_t n, const NameStep& name,
                    const char16_t** no_run_before, UdtItem* items, WalkState* at) {
        const std::size_t run = run_of(p, end, n, no_run_before);
        emit_step(items, at, n * run, [&](Emit& e, WalkState& s) {
            const auto say = [&](Emit& out) { say_step(out, name); };
            if (run > 1) {
                put_run(e, s, run, name.capital != 0, say);
            } else {
                put_name(e, s, name.capital != 0, say);
            }
        });
    }

    // A sequence of the companion file, by the action of its class: named,
    // or its units as a unit of the action writes them.  A run of one
    // sequence counts its matches.
    void read_sequence(const char16_t* p, const char16_t* end, const SequenceMatch& match,
                       UdtItem* items, WalkState* at) {
        const std::size_t n = match.length;
        const std::int32_t action = ClassifyUnits(settings_, p, n, match.flags,
                                                  static_cast<std::int32_t>(match.char_class));
        if (!is_named(action)) {
            emit_step(items, at, n,
                      [&](Emit& e, WalkState& s) { put_as_units(e, s, action, p, n); });
            return;
        }
        std::size_t run = 1;
        if (repeats_ && p >= no_sequence_run_before_) {
            for (const char16_t* q = p + n; static_cast<std::size_t>(end - q) >= n; q += n) {
                std::size_t k = 0;
                while (k < n && q[k] == p[k]) ++k;
                SequenceMatch next;
                if (k < n ||
                    !FindSequence(options_->companion, q, static_cast<std::size_t>(end - q),
                                  &next) ||
                    next.length != n) {
                    break;
                }
                ++run;
            }
            if (run < threshold_) {
                no_sequence_run_before_ = p + run * n;
                run = 1;
            }
        }
        std::size_t name_length =
            SequenceName(*options_->companion, match, action == ActionAltName, sequence_name_,
                         ConversionScratch::kSequenceNameUnits);
        if (name_length > ConversionScratch::kSequenceNameUnits) name_length = 0;
        const TextSpan name{sequence_name_, name_length};
        const bool capital = (match.flags & CapitalFlag) != 0;
        emit_step(items, at, n * run, [&](Emit& e, WalkState& s) {
            const auto say = [&name](Emit& out) { put_span(out, name); };
            if (run > 1) {
                put_run(e, s, run, capital, say);
            } else {
                put_name(e, s, capital, say);
            }
        });
    }

    // Whether the group separator at p stands between the digit groups of
    // a whole number grouped by the language's sizes: one to secondary
    // digits first, then groups of secondary digits, the last of primary
    // digits.  The number's verdict holds for each of its separators.
    bool in_grouped_number(const char16_t* p, const char16_t* text, const char16_t* end) {
        if (p < groups_end_) return groups_valid_;
        const char16_t* start = p;
        while (start > text && IsDecimalDigit(start[-1])) --start;
        if (start == p) return false;
        const std::size_t first = static_cast<std::size_t>(p - start);
        bool valid = first <= secondary_group_;
        std::size_t last = 0;
        const char16_t* q = p;
        while (begins(q, end, group_) && end - q > static_cast<std::ptrdiff_t>(group_.length) &&
               IsDecimalDigit(q[group_.length])) {
            // A group between two others has the secondary size.
            if (last != 0 && last != secondary_group_) valid = false;
            q += group_.length;
            last = 0;
            while (q != end && IsDecimalDigit(*q)) {
                ++q;
                ++last;
            }
        }
        valid = valid && last == primary_group_;
        groups_end_ = q;
        groups_valid_ = valid;
        return valid;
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

    // The reading options; null when none is set.
    const OptionInput* options_ = nullptr;
    bool code_points_ = false;
    bool sequences_ = false;
    bool repeats_ = false;
    std::size_t threshold_ = kDefaultRepeatThreshold;
    const LanguageTexts* texts_ = nullptr;
    TextSpan decimal_;
    TextSpan decimal_word_;
    TextSpan group_;
    std::size_t primary_group_ = 0;
    std::size_t secondary_group_ = 0;
    char16_t* sequence_name_ = nullptr;
    // Short runs already measured, and the grouped number last checked:
    // what lies before these is not looked at again.
    const char16_t* no_unit_run_before_ = nullptr;
    const char16_t* no_pair_run_before_ = nullptr;
    const char16_t* no_sequence_run_before_ = nullptr;
    const char16_t* groups_end_ = nullptr;
    bool groups_valid_ = false;
};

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
template <bool kFill, bool kPairs, bool kExact, bool kNul, bool kPositions, bool kOptions>
std::size_t Conversion::Run(const char16_t* text, const char16_t* end, UdtItem* items) {
    static_assert(!kOptions || (!kNul && (kExact || !kFill)), "options: exact items, known end");
    if constexpr (kOptions) {
        no_unit_run_before_ = no_pair_run_before_ = no_sequence_run_before_ = groups_end_ = text;
    }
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

    // Writes the unit at p by its Simple plan, n items of it.
    auto simple = [&](const UnitPlan* plan, unsigned effect, unsigned n, const char16_t* at_unit) {
        if constexpr (kFill) {
            // One item is the plan's unit; two are a blank and the unit.
            UdtItem* const at = n != 0 ? items + count : nowhere;
            if constexpr (kExact) {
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
        if constexpr (kPairs) digit_pair_open &= effect >> kKeepsPairShift;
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
        if constexpr (!kNul) {
            stop = static_cast<std::size_t>(end - p) < room ? end : p + room;
        }
        for (;; ++p) {
            if constexpr (kNul) {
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
        if constexpr (kNul) {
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
                reached_ = p;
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
            (!kOptions || passes_by(plan, p, text, end))) {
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
        const WalkState before{count, break_shift != 0, digit_pair_open != 0, false, false};
        WalkState after;
        if constexpr (kOptions) {
            after = option_step<kFill>(p, text, end, items, before);
        } else {
            after = other_step<kFill, kExact>(unit, items, before);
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
            if constexpr (kOptions) {
                p += after.advance;
            } else {
                ++p;
            }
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
    if (nul_ended && (exact || input.options != nullptr)) {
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
        conversion.LeaveLastFound(text, last, scratch);
    }
    if (stopped != nullptr) *stopped = conversion.stopped();
    return count;
}

}  // namespace nrv
