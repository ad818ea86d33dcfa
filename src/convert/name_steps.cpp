// NameSteps: a conversion's names, each measured once and, where it fits,
// decoded once into the spoken buffer.
#include "convert/name_steps.h"

namespace nrv {

static_assert(kLongestName <= UINT32_MAX, "a name's length fits its step");

NameSteps::NameSteps(const UdtTable* table, const char16_t* prompt) {
    Reset(table, prompt);
}

void NameSteps::Reset(const UdtTable* table, const char16_t* prompt) {
    table_ = table;
    prompt_ = prompt;
    prompt_units_ = 0;
    while (prompt_[prompt_units_] != 0) ++prompt_units_;
    used_ = 0;
    spoken_used_ = 0;
}

std::uint16_t NameSteps::StepOf(const CharInfo& info) {
    const bool capital = (info.flags & CapitalFlag) != 0;
    for (std::uint16_t i = 0; i < used_; ++i) {
        const NameStep& n = steps_[i];
        if (n.offset == info.name_offset && n.capital == capital &&
            n.fallback == info.name_from_fallback) {
            return i;
        }
    }
    const std::uint16_t index = used_ < kSteps ? used_++ : kPassingStep;
    NameStep& name = steps_[index];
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

// Decodes the step's whole sequence into the spoken buffer when it fits
// there.  A file that changed since the name was measured is read as it is
// now, from the file, at each occurrence.
void NameSteps::speak(NameStep& name) {
    const std::size_t items = ItemsOf(name);
    if (items > kSpokenUnits - spoken_used_) return;
    char16_t* out = spoken_ + spoken_used_;
    if (!Say(name, [&out](char16_t u) { *out++ = u; })) return;
    name.spoken = 1;
    name.spoken_at = static_cast<std::uint16_t>(spoken_used_);
    name.items = static_cast<std::uint16_t>(items);
    spoken_used_ += items;
}

}  // namespace nrv
