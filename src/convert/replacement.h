// The replacement pair as a conversion applies it: a unit of the Replace
// string reads as the unit at the same position of the Substitute string.
#pragma once

#include <cstddef>

namespace nrv {

class Replacement {
  public:
    Replacement() = default;
    // Both strings end in a 0; a null one (or mode 4) replaces nothing.
    Replacement(const char16_t* replace, const char16_t* substitute)
        : replace_(substitute != nullptr ? replace : nullptr), substitute_(substitute) {}

    // The substitute of unit, or 0 for none.
    char16_t SubstituteOf(char16_t unit) const {
        if (replace_ == nullptr) return 0;
        for (std::size_t k = 0; replace_[k] != 0; ++k) {
            if (replace_[k] != unit) continue;
            // The first position wins; a shorter Substitute has no unit there.
            for (std::size_t i = 0; i < k; ++i) {
                if (substitute_[i] == 0) return 0;
            }
            return substitute_[k];
        }
        return 0;
    }

    // The unit that unit reads as.
    char16_t Resolve(char16_t unit) const {
        const char16_t s = SubstituteOf(unit);
        return s != 0 ? s : unit;
    }

  private:
    const char16_t* replace_ = nullptr;
    const char16_t* substitute_ = nullptr;
};

}  // namespace nrv
