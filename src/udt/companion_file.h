// The companion file of a language (SeqNNNNN.udt, beside ChrNNNNN.udt):
// what the engine's reading options need and the character data file cannot
// hold without a change of format.  It gives
//   - the sequences of code points read by one name (emoji with a skin
//     tone, ZWJ sequences, keycaps, flags), found by the longest match;
//   - the language's texts for the reading options: the template of a
//     counted run of one symbol, with a form of its own for each plural
//     category of the count that the language has, the decimal separator
//     and the word read for it, the group separator and the grouping sizes.
// Only engines open it; the nine exports never do.  Its layout and the
// checks made when it is opened are described in docs/data-format.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "udt/companion_check.h"

namespace nrv {

struct CompanionFile;  // opened, validated and mapped read-only; owned by an engine

// A sequence that the text begins with.
struct SequenceMatch {
    std::uint32_t length = 0;  // UTF-16 units of the text it covers
    std::uint8_t char_class = 0;
    std::uint8_t flags = 0;  // the record flag bits of udt_format.h
    std::uint32_t name = 0;  // the sequence's name, for SequenceNameLength and CopySequenceName
    std::uint32_t second_name = 0;  // its second name (the first where it has none), likewise
};

// The longest sequence of the file that text[0 .. available) begins with;
// false when there is none.  Reads nothing of the text at or past
// available.
bool FindLongestSequence(const CompanionFile& file, const char16_t* text, std::size_t available,
                         SequenceMatch* match);

// The units of the matched sequence's name, and a copy of them into out,
// which holds at least that many.  A malformed name entry reads as empty.
// For the second name, pass a copy of the match whose name is second_name.
std::size_t SequenceNameLength(const CompanionFile& file, const SequenceMatch& match);
void CopySequenceName(const CompanionFile& file, const SequenceMatch& match, char16_t* out);

// The language's texts.  Each is empty where the file gives none.
enum class CompanionText : std::uint8_t {
    RepeatTemplate,    // a counted run: "{count}" and "{name}" stand for its parts
    DecimalSeparator,  // between the whole and the fraction, e.g. "."
    DecimalWord,       // what is read for it, e.g. "point"
    GroupSeparator,    // between digit groups, e.g. ","
};

// The length of a text, and a copy of it into out (which holds that many).
std::size_t CompanionTextLength(const CompanionFile& file, CompanionText which);
void CopyCompanionText(const CompanionFile& file, CompanionText which, char16_t* out);

// The grouping sizes of whole numbers: primary counts the digits of the
// group next to the separator or the end (3 in "1,000"), secondary those of
// every group before it (2 in "1,00,000"); 0 where the file gives none.
struct Grouping {
    std::uint8_t primary = 0;
    std::uint8_t secondary = 0;
};
Grouping CompanionGrouping(const CompanionFile& file);

// The forms of the repeat template for the plural categories that have
// one (the template above serves every other count), in ascending order of
// category: form i's category, its template (length and copy, as a text's)
// and its rule's conditions (count, and a copy into out).
std::uint32_t PluralFormCount(const CompanionFile& file);
plural_rule::Category PluralFormCategory(const CompanionFile& file, std::uint32_t i);
std::size_t PluralTemplateLength(const CompanionFile& file, std::uint32_t i);
void CopyPluralTemplate(const CompanionFile& file, std::uint32_t i, char16_t* out);
std::uint32_t PluralConditionCount(const CompanionFile& file, std::uint32_t i);
void CopyPluralConditions(const CompanionFile& file, std::uint32_t i, plural_rule::Condition* out);

// ---- opening ------------------------------------------------------------------

struct CompanionOpening {
    enum Outcome : std::uint8_t {
        Ready,       // file is set
        Missing,     // nothing at the path: the language has no companion file
        Unreadable,  // something at the path that cannot be opened or read
        Invalid,     // read, but a check failed: fault says which
        NoMemory,
    };
    CompanionFile* file = nullptr;  // owned by the caller; DestroyCompanionFile
    Outcome outcome = Missing;
    companion_check::Fault fault;
};

// Opens the file at path, reads it into read-only memory (POSIX) or maps it
// read-only (Windows), as LoadTable does the character data file, validates
// it and indexes it.  After that it is only read, so any number of threads
// may look up in it at once.
CompanionOpening OpenCompanionFile(const char16_t* path);

// The same over bytes already in memory, which must outlive the file and
// are not copied (tests and fuzzers).
CompanionOpening OpenCompanionBytes(const std::uint8_t* bytes, std::size_t size);

// Releases the file and all it holds; null is ignored.
void DestroyCompanionFile(CompanionFile* file);

}  // namespace nrv
