// A character set as the classification consults it: one bit per UTF-16
// unit, so that membership costs the same for every unit and every set size.
#pragma once

#include <cstdint>

namespace nrv {

class CharSet {
  public:
    bool contains(std::uint32_t unit) const {
        return unit <= 0xFFFF && ((bits_[unit >> 6] >> (unit & 63)) & 1) != 0;
    }
    void clear() {
        for (auto& word : bits_) word = 0;
    }
    // Adds every unit of s (null adds nothing).
    void add(const char16_t* s) {
        for (; s != nullptr && *s != 0; ++s) bits_[*s >> 6] |= std::uint64_t{1} << (*s & 63);
    }

  private:
    std::uint64_t bits_[65536 / 64] = {};
};

}  // namespace nrv
