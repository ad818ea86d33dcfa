// The plural categories of a whole count, as a companion file keeps a
// language's rules for them: the count of a counted run takes the template
// of its category.  A rule is a list of conditions on the count, grouped
// into alternatives: the rule holds when all the conditions of one of its
// alternatives hold.  The writer compiles CLDR's rules into this form for
// counts that are whole numbers (so the operands of fractions are 0).
//
// This header depends on nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nrv::plural_rule {

// The categories in the order in which their rules are tried; Other takes
// every count that no rule takes, and has no rule.
enum Category : std::uint8_t { Zero, One, Two, Few, Many, Other };
inline constexpr int kCategories = 6;
inline constexpr const char* kCategoryNames[kCategories] = {"zero", "one",  "two",
                                                            "few",  "many", "other"};

// One condition: the count, or the count modulo modulus when that is not 0,
// lies in low..high (or, negated, outside it).
struct Condition {
    std::uint32_t modulus = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint8_t flags = 0;
};
inline constexpr std::uint8_t kNegated = 0x1;
inline constexpr std::uint8_t kEndsAlternative = 0x2;  // the last condition of its alternative
inline constexpr std::uint8_t kKnownFlags = kNegated | kEndsAlternative;

inline bool Meets(const Condition& c, std::uint64_t count) {
    const std::uint64_t value = c.modulus != 0 ? count % c.modulus : count;
    const bool inside = value >= c.low && value <= c.high;
    return inside != ((c.flags & kNegated) != 0);
}

// Whether count meets the rule of n conditions; a rule without conditions
// holds for no count.
inline bool Holds(const Condition* conditions, std::size_t n, std::uint64_t count) {
    bool all = true;
    for (std::size_t i = 0; i < n; ++i) {
        all = all && Meets(conditions[i], count);
        if ((conditions[i].flags & kEndsAlternative) != 0) {
            if (all) return true;
            all = true;
        }
    }
    return false;
}

}  // namespace nrv::plural_rule
