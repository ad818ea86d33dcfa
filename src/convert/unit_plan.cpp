// PlanUnit: the rules of the actions, as plans; and the making of a
// conversion's plans.
#include "convert/unit_plan.h"

#include "convert/option_steps.h"
#include "convert/walk_state.h"

namespace nrv {
namespace {

using udt_format::kBlank;

constexpr std::uint8_t nibble(unsigned items, bool break_after, bool keeps_pair = true) {
    return static_cast<std::uint8_t>(items | (break_after ? kBreakBit : 0) |
                                     (keeps_pair ? 1u << kKeepsPairShift : 0));
}

// The effect first when after_break is false, then when it is true.
constexpr std::uint8_t effects(std::uint8_t unless_break, std::uint8_t after_break) {
    return static_cast<std::uint8_t>(unless_break | (after_break << 4));
}

void make_simple(UnitPlan& plan, char16_t out, std::uint8_t effect) {
    plan.step = Step::Simple;
    plan.simple_unit = plan.unit;
    plan.out = out;
    plan.effect = effect;
}

}  // namespace

void PlanUnit(UnitPlan& plan, char16_t unit, char16_t resolved, const CharInfo& info,
              std::int32_t numbers_mode) {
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
            } else if (numbers_mode == 1) {  // a blank, the digit
                make_simple(plan, unit, effects(nibble(2, false), nibble(2, false)));
            } else if (numbers_mode == 2) {
                plan.step = Step::DigitPaired;
            } else {
                make_simple(plan, unit, effects(nibble(1, false), nibble(1, false)));
            }
            break;
        case ActionName:
        case ActionAltName:
            plan.step = Step::Name;
            break;
        default:  // nothing; after_break stays
            make_simple(plan, 0, effects(nibble(0, false), nibble(0, true)));
            break;
    }
}

void MakePlan(UnitPlan& plan, char16_t unit, const WalkContext& walk, const OptionSteps* options) {
    const char16_t resolved = walk.replacement.Resolve(unit);
    CharInfo info;
    ResolveUnit(info, walk.table, walk.settings, resolved, walk.build_index);
    PlanUnit(plan, unit, resolved, info, walk.numbers_mode);
    if (plan.step == Step::Name) plan.out = walk.names.StepOf(info);
    if (options != nullptr) options->Mark(plan, unit);
}

}  // namespace nrv
