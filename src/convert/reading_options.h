// The reading options of an engine reader (code points and sequences,
// counted runs, numbers in context) and the language's texts they read,
// taken from the companion file once, when the reader is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "udt/companion_file.h"

namespace nrv {

// The option bits, as nrv_udt_engine.h gives them.
inline constexpr std::uint32_t kReadCodePoints = 0x1;
inline constexpr std::uint32_t kReadRepeats = 0x2;
inline constexpr std::uint32_t kReadNumbers = 0x4;
inline constexpr std::uint32_t kReadAllOptions = kReadCodePoints | kReadRepeats | kReadNumbers;

inline constexpr std::uint32_t kDefaultRepeatThreshold = 4;
inline constexpr std::uint32_t kLeastRepeatThreshold = 2;
inline constexpr std::uint32_t kMostRepeatThreshold = 65535;

// A run of units; empty when length is 0.
struct TextSpan {
    const char16_t* units = nullptr;
    std::size_t length = 0;
};

// A form of the repeat template for the counts of one plural category.
struct PluralForm {
    TextSpan repeat_template;
    std::uint32_t first_condition = 0;  // its rule, in the texts' conditions
    std::uint32_t conditions = 0;
};

// The texts the options read, copied out of the companion file.  Without
// one (or where it gives none) the template is "{count} {name}" and the
// others are empty, which leaves numbers as they are.
struct LanguageTexts {
    TextSpan repeat_template;  // for a count that no plural form takes
    PluralForm plural_forms[companion_format::kMostPluralForms];
    std::uint32_t plural_form_count = 0;
    plural_rule::Condition conditions[companion_format::kMostPluralConditions];
    TextSpan decimal_separator;
    TextSpan decimal_word;
    TextSpan group_separator;
    std::uint8_t primary_group = 0;    // digits of the group next to the end
    std::uint8_t secondary_group = 0;  // digits of every group before it
    char16_t* block = nullptr;         // owns the units of the spans
};

// Fills texts from companion (null: the defaults).  False when memory runs
// out; texts then holds the defaults.
bool LoadLanguageTexts(LanguageTexts& texts, const CompanionFile* companion);
void ReleaseLanguageTexts(LanguageTexts& texts);

// The template of a counted run of count: the form of the first plural
// category whose rule the count meets, else the template of every other
// count.
const TextSpan& RepeatTemplateOf(const LanguageTexts& texts, std::uint64_t count);

// What a conversion reads of its reader's options.
struct OptionInput {
    std::uint32_t options = 0;
    std::uint32_t repeat_threshold = kDefaultRepeatThreshold;
    const CompanionFile* companion = nullptr;  // the sequences; null: none
    const LanguageTexts* texts = nullptr;
};

// The longest sequence of companion (null: none) that text[0 .. available)
// begins with; false when there is none.
bool FindSequence(const CompanionFile* companion, const char16_t* text, std::size_t available,
                  SequenceMatch* match);

// The length of a matched sequence's name (with second, its second name),
// and its units in out[0 .. length) when it is at most capacity.
std::size_t SequenceName(const CompanionFile& companion, const SequenceMatch& match, bool second,
                         char16_t* out, std::size_t capacity);

// Whether a unit is a decimal digit of one of the scripts the BMP has
// digits for (U+0030-U+0039, U+0660-U+0669 and the other blocks of ten).
bool IsDecimalDigit(char16_t unit);

// Whether a sequence of the companion file may begin with unit: sequences
// name emoji, so in ASCII only a keycap's base (0-9, # and *) begins one,
// and none begins with a low surrogate, U+FE0F or a letter of the
// alphabetic and East Asian scripts (U+00C0-U+1FFF, U+3040-U+D7FF); and
// none goes on with an ASCII unit.  The reader looks for a sequence only at
// the other units, and only where the next unit is not ASCII.
bool MayBeginSequence(char16_t unit);

}  // namespace nrv
