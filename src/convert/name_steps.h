// The names a conversion speaks.  A name's whole sequence (a blank, the
// CapsPrompt and a blank for a capital, the name with its '_' read as
// blanks where that applies, and a closing blank) is decoded once per
// conversion into a spoken buffer when it fits, and each occurrence then
// copies it from there.  The units whose plans speak the same name (every
// ideograph without a record of its own, say) share one step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/char_info.h"
#include "convert/whole_item.h"
#include "nrv_udt.h"
#include "udt/record_lookup.h"

namespace nrv {

// Where a name lies and how it is spoken.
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

class NameSteps {
  public:
    // One more step than the table holds serves a name that finds the table
    // full, for one occurrence at a time.
    static constexpr std::size_t kSteps = 128;
    static constexpr std::uint16_t kPassingStep = kSteps;
    static constexpr std::size_t kSpokenUnits = 1024;

    // The names of table, spoken with prompt as the CapsPrompt.
    NameSteps(const UdtTable* table, const char16_t* prompt);
    NameSteps() : NameSteps(nullptr, u"") {}

    // Forgets every step; the names are then those of table, spoken with
    // prompt.
    void Reset(const UdtTable* table, const char16_t* prompt);

    // The step of the name that info speaks: the one it shares with other
    // units, a new one, or the passing step when the table is full.
    std::uint16_t StepOf(const CharInfo& info);

    const NameStep& operator[](std::uint16_t index) const { return steps_[index]; }

    // The items one occurrence of the name writes.
    std::size_t ItemsOf(const NameStep& name) const {
        return 1 + (name.capital ? prompt_units_ + 1 : 0) + name.units + name.closing_blank;
    }

    // Copies a spoken name's sequence to the units of out[0 .. name.items),
    // or with kWhole to the whole items, reserved and attribute 0.
    template <bool kWhole = false>
    void CopySpoken(const NameStep& name, UdtItem* out) const {
        const char16_t* spoken = spoken_ + name.spoken_at;
        // The length is read once: the items written might alias the step,
        // and the loop would load it again after every store.
        const std::size_t n = name.items;
        for (std::size_t i = 0; i < n; ++i) {
            if constexpr (kWhole) {
                WriteWholeItem(out + i, spoken[i]);
            } else {
                out[i].unit = spoken[i];
            }
        }
    }

    // Hands the name's sequence to put(unit), reading the name from the
    // data file.  False when the name came out shorter than it was
    // measured, because the file changed since.
    template <class Put>
    bool Say(const NameStep& name, Put&& put) const {
        put(kBlank);
        if (name.capital) {
            for (std::size_t i = 0; i < prompt_units_; ++i) put(prompt_[i]);
            put(kBlank);
        }
        std::uint32_t copied;
        if (name.fallback) {
            copied = CopyName(*table_, name.offset, name.units,
                              [&put](char16_t u) { put(u == u'_' ? kBlank : u); });
        } else {
            copied = CopyName(*table_, name.offset, name.units, put);
        }
        if (name.closing_blank) put(kBlank);
        return copied == name.units;
    }

    // Hands the name's own units to put(unit), without the blanks around
    // it and the CapsPrompt, reading them from the data file.
    template <class Put>
    void SayName(const NameStep& name, Put&& put) const {
        if (name.fallback) {
            CopyName(*table_, name.offset, name.units,
                     [&put](char16_t u) { put(u == u'_' ? kBlank : u); });
        } else {
            CopyName(*table_, name.offset, name.units, put);
        }
    }

    const char16_t* prompt() const { return prompt_; }
    std::size_t prompt_units() const { return prompt_units_; }

  private:
    static constexpr char16_t kBlank = udt_format::kBlank;

    void speak(NameStep& name);

    const UdtTable* table_;
    const char16_t* prompt_;
    std::size_t prompt_units_ = 0;
    NameStep steps_[kSteps + 1];
    std::uint16_t used_ = 0;
    char16_t spoken_[kSpokenUnits];
    std::size_t spoken_used_ = 0;
};

}  // namespace nrv
