// The checks a companion file passes before anything reads it, made once
// over its bytes, the words a fault is told with, and the reads of a sound
// file's parts.  The library's loader and the data file reader of the tools
// both take them from here, so that they never differ on what a sound file
// is.  After Validate passes, every read the lookups make through the
// layout stays inside the file: the prefix tree's shape and units, the
// marks, the class and second name tables, the texts and the grouping are
// checked; the sequences' name entries are checked by name_entry::Walk as
// they are read, as in the character data file.  The checks are made in
// companion_check.cpp, the words given in companion_fault_text.cpp.
//
// This header depends on nothing but the standard library and the layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "udt/byte_access.h"
#include "udt/companion_format.h"
#include "udt/name_entry.h"
#include "udt/plural_rule.h"

namespace nrv::companion_check {

struct Fault {
    enum Check : std::uint8_t {
        None,
        SizeUnderHead,    // found: the size
        SizeOverLargest,  // found: the size; expected: the largest a companion file can be
        Magic,            // found: the first four bytes, little-endian
        Version,          // found: the version
        Size,             // found: the size; expected: content length + 16
        CheckWord,        // found: the stored word; expected: the sum
        Regions,          // found: where the regions end; expected: the content length
        DictionaryShort,  // found: the dictionary length
        NoRoot,           // the node count is 0
        ChildTotal,       // found: the child counts' sum; expected: the node count - 1
        ChildrenBefore,   // found: the node; expected: where its children would begin
        ChildOrder,       // found: the child that does not sort after the one before
        NodeUnit,         // found: the node; expected: its unit
        SequenceShort,    // found: the marked node; expected: its units
        SequenceLong,     // found: the node; expected: its units
        Marks,            // found: the marks set; expected: the sequence count
        ClassEntry,       // found: the entry's index; expected: the sequence it gives
        SecondName,       // found: the entry's index; expected: the sequence it gives
        Grouping,         // found: primary; expected: secondary
        Text,             // found: which text
        Template,         // found: {count}s; expected: {name}s
        PluralForms,      // found: the forms' length; expected: what their counts take
        PluralForm,       // found: the form; expected: its category
        PluralCondition,  // found: the condition; expected: its flags
        PluralTemplate,   // found: the form; expected: its {count}s and {name}s, as 10 * c + n
    };
    Check check = None;
    std::uint64_t found = 0;
    std::uint64_t expected = 0;
};

// Where a sound file's parts lie, for the lookups.
struct Layout {
    const std::uint8_t* nodes = nullptr;
    std::uint32_t node_count = 0;
    const std::uint8_t* marks = nullptr;
    const std::uint8_t* first_names = nullptr;
    std::uint32_t sequence_count = 0;
    const std::uint8_t* classes = nullptr;
    std::uint32_t class_count = 0;
    const std::uint8_t* second_names = nullptr;
    std::uint32_t second_name_count = 0;
    name_entry::Regions names;
    std::uint32_t texts[companion_format::kTextCount] = {};
    const std::uint8_t* plural_forms = nullptr;  // plural_form_count forms, then their conditions
    std::uint32_t plural_form_count = 0;
    std::uint8_t primary = 0;
    std::uint8_t secondary = 0;
    std::uint8_t default_class = 0;
    std::uint8_t default_flags = 0;
};

// A node's fields, read from a sound layout (i below its node count).
inline char16_t NodeUnit(const Layout& layout, std::uint32_t i) {
    return static_cast<char16_t>(read_u16(layout.nodes + companion_format::kNodeLength * i +
                                          companion_format::kNodeUnitOffset));
}
inline std::uint32_t ChildCount(const Layout& layout, std::uint32_t i) {
    return read_u16(layout.nodes + companion_format::kNodeLength * i +
                    companion_format::kNodeChildOffset);
}
inline bool Marked(const Layout& layout, std::uint32_t i) {
    return ((layout.marks[i / 8] >> (i % 8)) & 1) != 0;
}

// The number of no sequence.
inline constexpr std::uint32_t kNoSequence = 0xFFFFFFFF;

// For each node of a sound layout, where its children begin and the number
// of the sequence it ends (kNoSequence for none); both arrays hold
// node_count entries.
inline void IndexNodes(const Layout& layout, std::uint32_t* first_child, std::uint32_t* sequence) {
    std::uint32_t next_child = 1;
    std::uint32_t next_sequence = 0;
    for (std::uint32_t i = 0; i < layout.node_count; ++i) {
        first_child[i] = next_child;
        next_child += ChildCount(layout, i);
        sequence[i] = Marked(layout, i) ? next_sequence++ : kNoSequence;
    }
}

// A sequence's first name, and its second (the first where it has none).
inline std::uint32_t FirstName(const Layout& layout, std::uint32_t sequence) {
    return read_u24(layout.first_names + companion_format::kNameLength * sequence);
}

// A plural form of a sound layout (i below its form count): its category,
// the name position of its template, its conditions' count, and condition
// k of all the forms' conditions, counted from the first form's first.
inline const std::uint8_t* PluralFormAt(const Layout& layout, std::uint32_t i) {
    return layout.plural_forms + companion_format::kPluralCountLength +
           companion_format::kPluralFormLength * i;
}
inline plural_rule::Category PluralFormCategory(const Layout& layout, std::uint32_t i) {
    return static_cast<plural_rule::Category>(
        PluralFormAt(layout, i)[companion_format::kFormCategoryOffset]);
}
inline std::uint32_t PluralFormTemplate(const Layout& layout, std::uint32_t i) {
    return read_u32(PluralFormAt(layout, i) + companion_format::kFormTemplateOffset);
}
inline std::uint32_t PluralFormConditions(const Layout& layout, std::uint32_t i) {
    return read_u16(PluralFormAt(layout, i) + companion_format::kFormConditionCountOffset);
}
inline plural_rule::Condition PluralCondition(const Layout& layout, std::uint32_t k) {
    using namespace companion_format;
    const std::uint8_t* c =
        PluralFormAt(layout, layout.plural_form_count) + kConditionLength * std::uint64_t{k};
    return {read_u32(c + kConditionModulusOffset), read_u32(c + kConditionLowOffset),
            read_u32(c + kConditionHighOffset), c[kConditionFlagsOffset]};
}

namespace detail {

// The entry for sequence in a table of count entries of length bytes that
// begin with a 24-bit sequence number in ascending order; null for none.
inline const std::uint8_t* entry_of(const std::uint8_t* table, std::uint32_t count,
                                    std::uint64_t length, std::uint32_t sequence) {
    std::uint32_t low = 0;
    std::uint32_t high = count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const std::uint8_t* entry = table + length * middle;
        const std::uint32_t number = read_u24(entry);
        if (number == sequence) return entry;
        if (number < sequence) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return nullptr;
}

}  // namespace detail

inline std::uint32_t SecondName(const Layout& layout, std::uint32_t sequence) {
    using namespace companion_format;
    const std::uint8_t* entry = detail::entry_of(layout.second_names, layout.second_name_count,
                                                 kSecondNameLength, sequence);
    return entry == nullptr ? FirstName(layout, sequence) : read_u24(entry + kSecondNameNameOffset);
}

// A sequence's class and flags.
struct ClassAndFlags {
    std::uint8_t char_class;
    std::uint8_t flags;
};
inline ClassAndFlags ClassOf(const Layout& layout, std::uint32_t sequence) {
    using namespace companion_format;
    const std::uint8_t* entry =
        detail::entry_of(layout.classes, layout.class_count, kClassLength, sequence);
    if (entry == nullptr) return {layout.default_class, layout.default_flags};
    return {entry[kClassClassOffset], entry[kClassFlagsOffset]};
}

// Checks a companion file of size bytes whose first readable bytes are at
// bytes (all of them, or the head alone for a file that its head already
// refuses) and, when it passes, sets layout to its parts; otherwise says in
// fault which check failed, leaving layout as it was.  Reads nothing
// outside the readable bytes and takes no ownership.  Every length is
// compared in 64 bits, so no value near 2^32 can wrap into a small one.
bool Validate(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size, Layout* layout,
              Fault* fault);

// The same for bytes that are the whole file.
inline bool Validate(const std::uint8_t* bytes, std::uint64_t size, Layout* layout, Fault* fault) {
    return Validate(bytes, size, size, layout, fault);
}

// The fault in words, as the engine's message and udt dump tell it: the
// check, what it found and what it expected.  Writes at most size bytes,
// terminated.
void Describe(const Fault& f, char* out, std::size_t size);

}  // namespace nrv::companion_check
