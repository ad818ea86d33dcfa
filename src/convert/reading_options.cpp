// The language's texts of the reading options, and the tests of units that
// the options' walk makes.
#include "convert/reading_options.h"

#include <cstring>

#include "platform/allocator.h"

namespace nrv {
namespace {

// Gathers the texts the reading options need into a LanguageTexts, picks the template for a count,
// and answers the walk's questions about units and sequences. Loading measures every text first,
// then copies them all into one block, so the spans are views into that block or into the static
// default template. They stay valid until the release, which frees the block and puts the defaults
// back. The unit tests keep no state and read only their argument.
constexpr char16_t kDefaultTemplate[] = u"{count} {name}";

// The order must match that of spans in LoadLanguageTexts, since lengths and copies are paired by
// index.
constexpr CompanionText kTexts[] = {CompanionText::RepeatTemplate, CompanionText::DecimalSeparator,
                                    CompanionText::DecimalWord, CompanionText::GroupSeparator};

void set_defaults(LanguageTexts& texts) {
    texts = LanguageTexts{};
    // The array ends in a 0 that the span leaves out: 15 units stored, length 14.
    texts.repeat_template = {kDefaultTemplate, sizeof kDefaultTemplate / sizeof(char16_t) - 1};
}

// The first unit of each block of ten decimal digits in the BMP.
constexpr char16_t kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
    0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
    0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
    0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

}  // namespace

// Overwrites texts without releasing a block it already holds, so release a loaded one first.
bool LoadLanguageTexts(LanguageTexts& texts, const CompanionFile* companion) {
    set_defaults(texts);
    if (companion == nullptr) return true;
    std::size_t lengths[4];
    std::size_t total = 0;
    for (int i = 0; i < 4; ++i) total += lengths[i] = CompanionTextLength(*companion, kTexts[i]);
    // The checks on opening bound the forms and their conditions by the
    // room the texts give them.
    const std::uint32_t forms = PluralFormCount(*companion);
    std::size_t form_lengths[companion_format::kMostPluralForms] = {};
    for (std::uint32_t i = 0; i < forms; ++i) {
        total += form_lengths[i] = PluralTemplateLength(*companion, i);
    }
    // Read before the return for no text, so a file that gives only grouping still has it applied.
    const Grouping grouping = CompanionGrouping(*companion);
    texts.primary_group = grouping.primary;
    texts.secondary_group = grouping.secondary;
    if (total == 0) return true;
    char16_t* block = new_string(total);
    if (block == nullptr) {
        // Also takes back the grouping set above, so a failure leaves nothing of the file.
        set_defaults(texts);
        return false;
    }
    texts.block = block;
    TextSpan* spans[4] = {&texts.repeat_template, &texts.decimal_separator, &texts.decimal_word,
                          &texts.group_separator};
    for (int i = 0; i < 4; ++i) {
        if (lengths[i] == 0) continue;  // the template keeps its default
        CopyCompanionText(*companion, kTexts[i], block);
        *spans[i] = {block, lengths[i]};
        block += lengths[i];
    }
    std::uint32_t first = 0;
    for (std::uint32_t i = 0; i < forms; ++i) {
        // The slot is counted only at the end of the loop, so a skipped category's slot goes to
        // the next one.
        PluralForm& form = texts.plural_forms[texts.plural_form_count];
        const std::uint32_t n = PluralConditionCount(*companion, i);
        // A template that reads as empty (a malformed entry) leaves the
        // category to the template of every other count.
        if (form_lengths[i] == 0) {
            // Conditions keep their place even when skipped: with 2, 1 and 1 conditions and the
            // second template empty, the third form's start at 3.
            first += n;
            continue;
        }
        CopyPluralTemplate(*companion, i, block);
        form.repeat_template = {block, form_lengths[i]};
        block += form_lengths[i];
        CopyPluralConditions(*companion, i, texts.conditions + first);
        form.first_condition = first;
        form.conditions = n;
        first += n;
        ++texts.plural_form_count;
    }
    return true;
}

const TextSpan& RepeatTemplateOf(const LanguageTexts& texts, std::uint64_t count) {
    for (std::uint32_t i = 0; i < texts.plural_form_count; ++i) {
        const PluralForm& form = texts.plural_forms[i];
        // The first form that holds wins, so the file's order of categories matters.
        if (plural_rule::Holds(texts.conditions + form.first_condition, form.conditions, count)) {
            return form.repeat_template;
        }
    }
    return texts.repeat_template;
}

void ReleaseLanguageTexts(LanguageTexts& texts) {
    // Must come before the defaults, which clear the pointer to the block.
    release(texts.block);
    set_defaults(texts);
}

bool FindSequence(const CompanionFile* companion, const char16_t* text, std::size_t available,
                  SequenceMatch* match) {
    return companion != nullptr && FindLongestSequence(*companion, text, available, match);
}

std::size_t SequenceName(const CompanionFile& companion, const SequenceMatch& match, bool second,
                         char16_t* out, std::size_t capacity) {
    SequenceMatch which = match;
    if (second) which.name = match.second_name;
    const std::size_t length = SequenceNameLength(companion, which);
    // When the name does not fit, out is left untouched and the length tells the caller the room
    // needed.
    if (length <= capacity) CopySequenceName(companion, which, out);
    return length;
}

bool IsDecimalDigit(char16_t unit) {
    if (unit < 0x80) return unit >= u'0' && unit <= u'9';
    for (const char16_t zero : kDigitZeros) {
        // The blocks ascend, so a larger first digit ends the search: U+0665 is 5 past U+0660 and
        // passes, U+066A is 10 past it and stops at U+06F0.
        if (unit < zero) return false;
        if (unit - zero < 10) return true;
    }
    return false;
}

bool MayBeginSequence(char16_t unit) {
    // In ASCII only the bases of keycaps are emoji.
    if (unit < 0x80) return unit == u'#' || unit == u'*' || (unit >= u'0' && unit <= u'9');
    if (unit >= 0x00C0 && unit < 0x2000) return false;
    if (unit >= 0x3040 && unit < 0xD800) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    // High surrogates get this far and pass; true means only that a search is worthwhile.
    return unit != 0xFE0F;
}

}  // namespace nrv
