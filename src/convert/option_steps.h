// The steps of an engine reader's options within the walk: a code point
// above U+FFFF or a sequence of the companion file read as one, a counted
// run read as the language's template, a number's decimal separator read
// as its word and its group separators dropped.  The walk passes the units
// their plans mark for the options to Read, which writes what applies at
// that place, or declines, and the unit is then written by its plan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/name_steps.h"
#include "convert/reading_options.h"
#include "convert/unit_plan.h"
#include "convert/walk_state.h"
#include "nrv_udt.h"

namespace nrv {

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

class OptionSteps {
  public:
    // The longest name of a sequence that the options read; a longer one is
    // read as the empty name.
    static constexpr std::size_t kSequenceNameUnits = 1024;

    explicit OptionSteps(const WalkContext& walk) : walk_(walk) {}

    // Takes the options (a set of kReadAllOptions bits), with
    // sequence_name the buffer of kSequenceNameUnits that a sequence's name
    // is read into.
    void Set(const OptionInput& options, char16_t* sequence_name);
    bool active() const { return options_ != nullptr; }

    // Forgets what was measured in another text: short runs and the
    // grouped number last checked.
    void Start(const char16_t* text) {
        no_unit_run_before_ = no_pair_run_before_ = no_sequence_run_before_ = groups_end_ = text;
    }

    // Marks the new plan of unit for the options where they may act at an
    // occurrence of it.
    void Mark(UnitPlan& plan, char16_t unit) const;

    static bool MarkedFor(const UnitPlan& plan) {
        return plan.step == Step::Simple
                   ? plan.simple_unit != plan.unit
                   : (plan.effect & (kOptionBit | kRepeatBit | kSeparatorBit)) != 0;
    }

    // Whether the walk with options writes the named unit at p by its plan
    // alone: only a counted run or a number's separator may act there, and
    // neither does, since the next unit differs and no digit stands before.
    static bool PassesBy(const UnitPlan& plan, const char16_t* p, const char16_t* text,
                         const char16_t* end) {
        if ((plan.effect & kOptionBit) != 0) return false;
        if ((plan.effect & kRepeatBit) != 0 && p + 1 != end && p[1] == *p) return false;
        return (plan.effect & kSeparatorBit) == 0 || p == text || !is_digit(p[-1]);
    }

    // The option that applies at p, in the text [text, end), read into *at
    // (its items written into items unless that is null); false when none
    // does.
    bool Read(const char16_t* p, const char16_t* text, const char16_t* end, const UnitPlan& plan,
              UdtItem* items, WalkState* at);

    // A unit of a Simple plan that the options did not read, written as the
    // walk writes it (into items unless that is null).
    WalkState WriteSimple(const UnitPlan& plan, UdtItem* items, WalkState at) const;

  private:
    static bool is_digit(char16_t unit) {
        return unit < 0x80 ? unit >= u'0' && unit <= u'9' : IsDecimalDigit(unit);
    }

    bool may_act(char16_t unit) const;
    bool begins_separator(char16_t unit) const;

    template <class Write>
    void emit_step(UdtItem* items, WalkState* at, std::size_t advance, Write&& step) const;
    template <class Say>
    void put_name(Emit& e, WalkState& s, bool capital, Say&& say) const;
    void put_prompt(Emit& e) const;
    template <class Say>
    void put_run(Emit& e, WalkState& s, std::size_t count, bool capital, Say&& say) const;
    void put_count(Emit& e, std::size_t count) const;
    void put_as_units(Emit& e, WalkState& s, std::int32_t action, const char16_t* units,
                      std::size_t n) const;
    void say_step(Emit& e, const NameStep& name) const;

    template <class Continues>
    std::size_t run_of(const char16_t* p, const char16_t* end, std::size_t n,
                       const char16_t** no_run_before, Continues&& continues) const;
    template <class Say>
    void emit_named(UdtItem* items, WalkState* at, std::size_t n, std::size_t run, bool capital,
                    Say&& say) const;
    bool read_code_point(const char16_t* p, const char16_t* end, const UnitPlan& plan,
                         UdtItem* items, WalkState* at);
    void read_named(const char16_t* p, const char16_t* end, std::size_t n, const NameStep& name,
                    const char16_t** no_run_before, UdtItem* items, WalkState* at);
    void read_sequence(const char16_t* p, const char16_t* end, const SequenceMatch& match,
                       UdtItem* items, WalkState* at);
    bool in_grouped_number(const char16_t* p, const char16_t* text, const char16_t* end);

    const WalkContext& walk_;
    const OptionInput* options_ = nullptr;  // null: none is set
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

}  // namespace nrv
