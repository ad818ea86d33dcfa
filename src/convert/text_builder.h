// The text builder: each unit of the text is replaced where the replacement
// pair says so, resolved, and written by its action, with the builder adding
// the spacing (blanks around names, collapsed blanks, digit spacing) and the
// CapsPrompt.  It is behind CreateUDTString and nrv_convert.
//
// While the settings, the replacement pair and the table do not change,
// what a unit resolves to is the same at each of its occurrences.  The
// builder therefore resolves each distinct unit once into a UnitPlan
// (unit_plan.h), keeps the plans in its reader's ConversionScratch, and
// writes every further occurrence, in this call and later ones, from its
// plan.  A name is read from the data file once, into the spoken
// buffer of the scratch's NameSteps (name_steps.h), and copied from there
// into the items; nothing is allocated.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "convert/name_steps.h"
#include "convert/option_steps.h"
#include "convert/reading_options.h"
#include "convert/unit_plan.h"
#include "nrv_udt.h"

namespace nrv {

struct CharRecord;
struct ReadingSettings;
struct UdtTable;

// The plans a reader keeps across conversions: the plan of each unit it has
// resolved and the steps of the names they speak.  They hold only while the
// table and the settings they were made under stay as they are; Reset
// forgets them.
struct ConversionScratch {
    static constexpr std::size_t kSequenceNameUnits = OptionSteps::kSequenceNameUnits;

    PlanTable plans;
    NameSteps names;
    char16_t sequence_name[kSequenceNameUnits];

    void Reset(const UdtTable* table, const char16_t* prompt) {
        plans.Clear();
        names.Reset(table, prompt);
    }
};

// What one conversion reads.  With build_index the first lookup builds the
// table's index (the nine exports' table); without, the table is only read.
struct ConversionInput {
    UdtTable* table = nullptr;  // null: every unit is dropped
    const ReadingSettings* settings = nullptr;
    std::int32_t mode = 0;
    bool build_index = false;
    // The reading options of an engine reader; null or none set: the walk
    // of the nine exports.  They need exact items (or only a count).
    const OptionInput* options = nullptr;
};

// The most items one conversion gives: its count is a 32-bit result.
inline constexpr std::size_t kMostConvertedItems = INT32_MAX;

// Converts the units [text, end) into items (with end null: the units up
// to the first 0), or only counts when items is null, with the plans of scratch (made, or Reset,
// under the same input), and returns the count.  The walk stops before the first unit whose items
// would take the count past limit (never more than kMostConvertedItems),
// and *stopped, when given, says whether it did.  Without exact the items
// are written as CreateUDTString writes them: the attribute of only some
// items, and perhaps of the item at the count, so the array must hold
// count + 1.  With exact every item is written whole (unit, reserved 0,
// attribute), and nothing at or past the count; then positions, when given,
// receives for each item written the index (from text) of the unit that
// produced it.
std::size_t ConvertText(ConversionScratch& scratch, const ConversionInput& input,
                        const char16_t* text, const char16_t* end, UdtItem* items, bool exact,
                        std::size_t limit = kMostConvertedItems, bool* stopped = nullptr,
                        std::uint32_t* positions = nullptr);

}  // namespace nrv
