// The reading options' steps: each reads the place of the text it applies
// at, measures the items it would write, and writes them only when they fit
// under the walk's limit, so that a step is written whole or not at all.
#include "convert/option_steps.h"

#include <iterator>

#include "convert/char_info.h"
#include "convert/reading_settings.h"
#include "convert/whole_item.h"
#include "platform/utf8.h"

namespace nrv {
namespace {

using platform::utf8::IsHighSurrogate;
using platform::utf8::IsLowSurrogate;

constexpr bool is_named(std::int32_t action) {
    return action == ActionName || action == ActionAltName;
}

void put_span(Emit& e, const TextSpan& span) {
    for (std::size_t i = 0; i < span.length; ++i) e.put(span.units[i]);
}

bool begins(const char16_t* p, const char16_t* end, const TextSpan& span) {
    if (static_cast<std::size_t>(end - p) < span.length) return false;
    for (std::size_t i = 0; i < span.length; ++i) {
        if (p[i] != span.units[i]) return false;
    }
    return true;
}

}  // namespace

void OptionSteps::Set(const OptionInput& options, char16_t* sequence_name) {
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

void OptionSteps::Mark(UnitPlan& plan, char16_t unit) const {
    const bool acts = may_act(unit);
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

WalkState OptionSteps::WriteSimple(const UnitPlan& plan, UdtItem* items, WalkState at) const {
    const unsigned effect = plan.effect >> (at.after_break ? 4 : 0);
    const unsigned n = effect & kItemsMask;
    if (n > walk_.limit - at.count) {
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

// Whether a code point or a sequence may begin at an occurrence of unit.
bool OptionSteps::may_act(char16_t unit) const {
    if (code_points_ && IsHighSurrogate(unit)) return true;
    return sequences_ && MayBeginSequence(unit);
}

// Whether unit is the first of a number's separator.
bool OptionSteps::begins_separator(char16_t unit) const {
    if (decimal_.length > 0 && unit == decimal_.units[0]) return true;
    return group_.length > 0 && unit == group_.units[0];
}

// Runs step(emit, state) once to measure it and, when its items fit
// under the limit, once more to write them; the step reads advance units.
template <class Write>
void OptionSteps::emit_step(UdtItem* items, WalkState* at, std::size_t advance,
                            Write&& step) const {
    WalkState after = *at;
    Emit measure{nullptr, at->count};
    step(measure, after);
    if (measure.count - at->count > walk_.limit - at->count) {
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
void OptionSteps::put_name(Emit& e, WalkState& s, bool capital, Say&& say) const {
    e.put(kBlank);
    if (capital) put_prompt(e);
    const std::size_t before = e.count;
    say(e);
    if (e.count > before && e.last != kBlank) e.put(kBlank);
    s.after_break = true;
}

void OptionSteps::put_prompt(Emit& e) const {
    for (std::size_t i = 0; i < walk_.names.prompt_units(); ++i) e.put(walk_.names.prompt()[i]);
    e.put(kBlank);
}

// A counted run: the template of its count's plural category between
// blanks, as a name, with {count} the run's count in digits spaced by the
// numbers mode and {name} the name (a capital's CapsPrompt first).
template <class Say>
void OptionSteps::put_run(Emit& e, WalkState& s, std::size_t count, bool capital, Say&& say) const {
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

void OptionSteps::put_count(Emit& e, std::size_t count) const {
    char16_t digits[24];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + count % 10);
        count /= 10;
    } while (count != 0);
    for (std::size_t i = 0; i < n; ++i) {
        // One by one: a blank between digits; in pairs: between pairs.
        if (i > 0 && (walk_.numbers_mode == 1 || (walk_.numbers_mode == 2 && i % 2 == 0)))
            e.put(kBlank);
        e.put(digits[n - 1 - i]);
    }
}

// The units [units, units + n) of a code point or a sequence by its
// action, as a unit of that action is written.
void OptionSteps::put_as_units(Emit& e, WalkState& s, std::int32_t action, const char16_t* units,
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
bool OptionSteps::Read(const char16_t* p, const char16_t* text, const char16_t* end,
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
        walk_.replacement.Resolve(p[0]) == p[0] && walk_.replacement.Resolve(p[1]) == p[1] &&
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
            const NameStep& name = walk_.names[plan.out];
            emit_step(items, at, run, [&](Emit& e, WalkState& s) {
                put_run(e, s, run, name.capital != 0, [&](Emit& out) { say_step(out, name); });
            });
            return true;
        }
        no_unit_run_before_ = p + run;
    }
    return false;
}

void OptionSteps::say_step(Emit& e, const NameStep& name) const {
    walk_.names.SayName(name, [&e](char16_t u) { e.put(u); });
}

// How many times the n units at p stand one after another from p on, up
// to end, each further time where continues(q) holds too; a run is counted
// only from the threshold on, so a shorter one is remembered (in
// *no_run_before) and not counted again.
template <class Continues>
std::size_t OptionSteps::run_of(const char16_t* p, const char16_t* end, std::size_t n,
                                const char16_t** no_run_before, Continues&& continues) const {
    if (!repeats_ || p < *no_run_before) return 1;
    std::size_t run = 1;
    for (const char16_t* q = p + n; static_cast<std::size_t>(end - q) >= n; q += n) {
        std::size_t k = 0;
        while (k < n && q[k] == p[k]) ++k;
        if (k < n || !continues(q)) break;
        ++run;
    }
    if (run >= threshold_) return run;
    *no_run_before = p + run * n;
    return 1;
}

// A surrogate pair as one code point: its own record, or failing that
// the high surrogate's plan when it names (the pair then says one name).
// False when neither applies: the units are read one by one.
bool OptionSteps::read_code_point(const char16_t* p, const char16_t* end, const UnitPlan& plan,
                                  UdtItem* items, WalkState* at) {
    if (walk_.table == nullptr) return false;
    const std::uint32_t code = platform::utf8::CodePointOf(p[0], p[1]);
    CharInfo info;
    if (ResolveCodePoint(info, *walk_.table, walk_.settings, code, p)) {
        if (!is_named(info.action)) {
            emit_step(items, at, 2,
                      [&](Emit& e, WalkState& s) { put_as_units(e, s, info.action, p, 2); });
            return true;
        }
        const NameStep name = walk_.names[walk_.names.StepOf(info)];
        read_named(p, end, 2, name, &no_pair_run_before_, items, at);
        return true;
    }
    if (plan.step != Step::Name) return false;
    const NameStep name = walk_.names[plan.out];
    read_named(p, end, 2, name, &no_pair_run_before_, items, at);
    return true;
}

// The n named units at p, or the run of them that stands there.
void OptionSteps::read_named(const char16_t* p, const char16_t* end, std::size_t n,
                             const NameStep& name, const char16_t** no_run_before, UdtItem* items,
                             WalkState* at) {
    const std::size_t run = run_of(p, end, n, no_run_before, [](const char16_t*) { return true; });
    emit_named(items, at, n, run, name.capital != 0, [&](Emit& out) { say_step(out, name); });
}

// The n units of one name, or a run of them, as their name or their count.
template <class Say>
void OptionSteps::emit_named(UdtItem* items, WalkState* at, std::size_t n, std::size_t run,
                             bool capital, Say&& say) const {
    emit_step(items, at, n * run, [&](Emit& e, WalkState& s) {
        if (run > 1) {
            put_run(e, s, run, capital, say);
        } else {
            put_name(e, s, capital, say);
        }
    });
}

// A sequence of the companion file, by the action of its class: named,
// or its units as a unit of the action writes them.  A run of one
// sequence counts its matches.
void OptionSteps::read_sequence(const char16_t* p, const char16_t* end, const SequenceMatch& match,
                                UdtItem* items, WalkState* at) {
    const std::size_t n = match.length;
    const std::int32_t action = ClassifyUnits(walk_.settings, p, n, match.flags,
                                              static_cast<std::int32_t>(match.char_class));
    if (!is_named(action)) {
        emit_step(items, at, n, [&](Emit& e, WalkState& s) { put_as_units(e, s, action, p, n); });
        return;
    }
    // Each further match of the same units must be the same sequence.
    const std::size_t run = run_of(p, end, n, &no_sequence_run_before_, [&](const char16_t* q) {
        SequenceMatch next;
        return FindSequence(options_->companion, q, static_cast<std::size_t>(end - q), &next) &&
               next.length == n;
    });
    std::size_t name_length = SequenceName(*options_->companion, match, action == ActionAltName,
                                           sequence_name_, kSequenceNameUnits);
    if (name_length > kSequenceNameUnits) name_length = 0;
    const TextSpan name{sequence_name_, name_length};
    const bool capital = (match.flags & CapitalFlag) != 0;
    emit_named(items, at, n, run, capital, [&name](Emit& out) { put_span(out, name); });
}

// Whether the group separator at p stands between the digit groups of
// a whole number grouped by the language's sizes: one to secondary
// digits first, then groups of secondary digits, the last of primary
// digits.  The number's verdict holds for each of its separators.
bool OptionSteps::in_grouped_number(const char16_t* p, const char16_t* text, const char16_t* end) {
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

}  // namespace nrv
