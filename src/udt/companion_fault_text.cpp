// The words a companion file's fault is told with, as the engine's message
// and udt dump give them: a wording for each check, with the numbers it
// takes.
#include "udt/companion_check.h"

#include <cstdio>

#include "udt/check_text.h"

namespace nrv::companion_check {

using namespace companion_format;

namespace {

// Each fault in words, as a format of its numbers: what it found and what
// it expected, then the limit it was held to where Describe gives one, or
// the numbers Describe gives in their place.  The malformed text's words
// are Describe's own, as they name the text.
constexpr check_text::Wording<Fault::Check> kFaultWords[] = {
    {Fault::None, "no fault"},
    {Fault::SizeUnderHead, "size %llu bytes, expected at least %llu (the head and the trailer)"},
    {Fault::SizeOverLargest,
     "size %llu bytes, expected at most %llu (the largest a companion file can be)"},
    {Fault::Magic, "magic 0x%08llx, expected the bytes NSEQ"},
    {Fault::Version, "version %llu, expected %llu or %llu"},
    {Fault::Size, "size %llu bytes, expected %llu (content length + %llu)"},
    {Fault::CheckWord, "check word 0x%04llx, expected 0x%04llx"},
    {Fault::Regions, "regions end at %llu, expected %llu (the content length)"},
    {Fault::DictionaryShort, "dictionary length %llu, expected at least %llu (its head)"},
    {Fault::NoRoot, "no nodes, expected at least the root of the tree"},
    {Fault::ChildTotal, "the nodes have %llu children, expected %llu (every node but the root)"},
    {Fault::ChildrenBefore,
     "node %llu's children begin at node %llu, expected after it (the nodes level by level)"},
    {Fault::ChildOrder,
     "node %llu does not sort after the child before it, expected children in strictly "
     "ascending order of their units"},
    {Fault::NodeUnit,
     "node %llu's unit U+%04llX is U+FE0F or half of no pair, expected whole code points "
     "other than U+FE0F"},
    {Fault::SequenceShort, "node %llu ends a sequence of %llu units, expected at least %llu"},
    {Fault::SequenceLong, "node %llu lies %llu units deep, expected at most %llu"},
    {Fault::Marks,
     "%llu nodes marked as ending a sequence, expected %llu (the sequence count) and no mark "
     "past the last node"},
    {Fault::ClassEntry,
     "class entry %llu gives sequence %llu, expected sequence numbers in strictly ascending "
     "order below the sequence count"},
    {Fault::SecondName,
     "second name %llu gives sequence %llu, expected sequence numbers in strictly ascending "
     "order below the sequence count"},
    {Fault::Grouping, "grouping %llu %llu, expected both 0 or both 1 to %llu"},
    {Fault::Template,
     "the repeat template holds {count} %llu times and {name} %llu times, expected each once"},
    {Fault::PluralForms,
     "plural forms of %llu bytes, expected %llu (a count byte, then 1 to %llu forms and at "
     "most %llu conditions)"},
    {Fault::PluralForm,
     "plural form %llu of category %llu, expected a category after the one before and below "
     "other, with at least one condition"},
    {Fault::PluralCondition,
     "plural condition %llu with flags 0x%02llx or a range that ends before it begins, "
     "expected the known flags, the last of a form ending its alternative"},
    {Fault::PluralTemplate,
     "the template of plural form %llu holds {count} %llu times and {name} %llu times, "
     "expected each once"},
};
// Four is the most numbers that Describe's write hands on, and the PluralForms wording uses all
// four; a longer wording needs write widened along with this limit.
static_assert(check_text::TakesNumbers(kFaultWords, 4));

// The names of the texts, by their number.
constexpr check_text::Wording<std::uint64_t> kTextNames[] = {
    {kRepeatTemplate, "repeat template"},
    {kDecimalSeparator, "decimal separator"},
    {kDecimalWord, "decimal word"},
    {kGroupSeparator, "group separator"},
};

}  // namespace

// Picks the wording by f.check and fills its numbers in the order they stand in the text. Fault
// carries just found and expected, so the switch adds the fixed limits from companion_format and,
// for some checks, reads expected as a second finding and not as a target.
void Describe(const Fault& f, char* out, std::size_t size) {
    const auto write = [&](std::uint64_t a, std::uint64_t b, std::uint64_t c = 0,
                           std::uint64_t d = 0) {
        // Null for a check without a row in kFaultWords; out is then left unwritten, so a new
        // check needs a row there or a case of its own below.
        const char* words = check_text::WordingOf(kFaultWords, f.check);
        if (words != nullptr) check_text::WriteNumbers(out, size, words, a, b, c, d);
    };
    switch (f.check) {
        case Fault::Text:
            // found is the text's number here, so 2 gives "the decimal word's name entry is
            // malformed". snprintf cuts the message to size, its terminator included.
            std::snprintf(out, size, "the %s's name entry is malformed",
                          check_text::WordingOf(kTextNames, f.found, "text"));
            return;
        // The older version goes between the two so that the accepted versions read in ascending
        // order: found 5 and expected 3 give "version 5, expected 2 or 3".
        case Fault::Version:
            return write(f.found, kOlderVersion, f.expected);
        case Fault::Size:
            return write(f.found, f.expected, kTrailerLength);
        // found is the node and expected the units its sequence has; the limit comes from the
        // format. Node 7 with 1 unit reads "node 7 ends a sequence of 1 units, expected at least
        // 2".
        case Fault::SequenceShort:
            return write(f.found, f.expected, kShortestSequence);
        case Fault::SequenceLong:
            return write(f.found, f.expected, kLongestSequence);
        // The pair is the primary and the secondary size as found: 3 and 0 read "grouping 3 0,
        // expected both 0 or both 1 to 9".
        case Fault::Grouping:
            return write(f.found, f.expected, kLargestGroup);
        case Fault::PluralForms:
            return write(f.found, f.expected, kMostPluralForms, kMostPluralConditions);
        // Both counts share one field: 12 splits into {count} once and {name} twice. The split
        // holds only while the {name} count is below 10, as a larger one would carry into the
        // tens.
        case Fault::PluralTemplate:  // expected: 10 * {count}s + {name}s
            return write(f.found, f.expected / 10, f.expected % 10);
        default:
            // Serves the wordings of two numbers or fewer; Magic's prints found alone. For
            // NodeUnit, expected holds the offending unit.
            return write(f.found, f.expected);
    }
}

}  // namespace nrv::companion_check
