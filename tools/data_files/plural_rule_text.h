// CLDR's plural rules as text ("v = 0 and i % 10 = 2..4 and i % 100 !=
// 12..14"), compiled into the conditions of plural_rule.h that a companion
// file keeps, and written back in a form that compiles to the same
// conditions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "udt/plural_rule.h"

namespace nrv::data_writer {

// The category of a name ("one", "few"); none for another word.
std::optional<plural_rule::Category> PluralCategoryNamed(std::string_view name);

// The rule's conditions for whole counts, where the operands of a fraction
// (v, w, f, t) and the exponent (c, e) are 0 and n is i.  A rule that no
// whole count meets has none.  Samples after an '@' are ignored.  Throws
// DataFileError, naming what it expected, for text that is no rule.
std::vector<plural_rule::Condition> CompilePluralRule(std::string_view text);

// The conditions as a rule of single ranges on i, alternatives joined by
// "or": "i % 10 = 1 and i % 100 != 11".
std::string PluralRuleText(const std::vector<plural_rule::Condition>& conditions);

}  // namespace nrv::data_writer
