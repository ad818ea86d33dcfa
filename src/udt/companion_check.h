// The checks a companion file passes before anything reads it, made once
// over its bytes, and the words a fault is told with.  The library's loader
// and the data file reader of the tools both make them here, so that they
// never differ on what a sound file is.  After Validate passes, every read
// the lookups make through the layout stays inside the file: the prefix
// tree's shape and units, the marks, the class and second name tables, the
// texts and the grouping are checked; the sequences' name entries are
// checked by name_entry::Walk as they are read, as in the character data
// file.
//
// This header depends on nothing but the standard library and the layouts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "udt/byte_access.h"
#include "udt/companion_format.h"
#include "udt/name_entry.h"
#include "udt/plural_rule.h"
#include "udt/udt_format.h"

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

// The text names the faults use.
inline const char* TextName(std::uint64_t which) {
    switch (which) {
        case companion_format::kRepeatTemplate:
            return "repeat template";
        case companion_format::kDecimalSeparator:
            return "decimal separator";
        case companion_format::kDecimalWord:
            return "decimal word";
        case companion_format::kGroupSeparator:
            return "group separator";
        default:
            return "text";
    }
}

namespace detail {

inline bool is_high(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool is_low(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Counts the parts of a template as its units stream by.  Each part begins
// with its only '{', so a mismatch restarts the match at that unit.
struct PartCount : name_entry::Visitor {
    std::uint64_t counts = 0;
    std::uint64_t names = 0;
    std::size_t in_count = 0;
    std::size_t in_name = 0;

    static void step(char16_t u, const char16_t* part, std::size_t& at, std::uint64_t& found) {
        if (u == part[at]) {
            ++at;
            if (part[at] == 0) {
                ++found;
                at = 0;
            }
        } else {
            at = u == part[0] ? 1 : 0;
        }
    }
    void unit(char16_t u) {
        step(u, companion_format::kCountPart, in_count, counts);
        step(u, companion_format::kNamePart, in_name, names);
    }
    bool literal(name_entry::Units units) {
        for (std::uint64_t i = 0; i < units.count; ++i) unit(units[i]);
        return true;
    }
    bool word(std::uint16_t, name_entry::Units units) { return literal(units); }
    bool blank() {
        unit(u' ');
        return true;
    }
};

inline bool fail(Fault* fault, Fault::Check check, std::uint64_t found,
                 std::uint64_t expected = 0) {
    fault->check = check;
    fault->found = found;
    fault->expected = expected;
    return false;
}

// The plural forms of a file, in plurals bytes at forms: their count, the
// forms in ascending order of category below Other, each with at least one
// condition and a template that names a sound entry holding {count} and
// {name} once each, and the conditions, each with known flags, the last of
// each form ending an alternative.  Sets the layout's forms when they pass.
inline bool check_plural_forms(const std::uint8_t* forms, std::uint64_t plurals, Layout* layout,
                               Fault* fault) {
    using namespace companion_format;
    const std::uint64_t count = forms[0];
    if (count == 0 || count > kMostPluralForms ||
        plurals < kPluralCountLength + kPluralFormLength * count) {
        return fail(fault, Fault::PluralForms, plurals,
                    kPluralCountLength + kPluralFormLength * count);
    }
    layout->plural_forms = forms;
    layout->plural_form_count = static_cast<std::uint32_t>(count);
    std::uint64_t conditions = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t category = PluralFormCategory(*layout, i);
        const std::uint32_t n = PluralFormConditions(*layout, i);
        if (category >= plural_rule::Other || n == 0 ||
            (i > 0 && category <= PluralFormCategory(*layout, i - 1))) {
            return fail(fault, Fault::PluralForm, i, category);
        }
        conditions += n;
    }
    const std::uint64_t expected =
        kPluralCountLength + kPluralFormLength * count + kConditionLength * conditions;
    if (plurals != expected || conditions > kMostPluralConditions) {
        return fail(fault, Fault::PluralForms, plurals, expected);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        PartCount parts;
        if (!name_entry::Walk(layout->names, PluralFormTemplate(*layout, i), parts) ||
            parts.counts != 1 || parts.names != 1) {
            return fail(fault, Fault::PluralTemplate, i,
                        10 * std::min<std::uint64_t>(parts.counts, 9) +
                            std::min<std::uint64_t>(parts.names, 9));
        }
    }
    std::uint64_t k = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t end = k + PluralFormConditions(*layout, i);
        for (; k < end; ++k) {
            const plural_rule::Condition c =
                PluralCondition(*layout, static_cast<std::uint32_t>(k));
            const bool last = k + 1 == end;
            if ((c.flags & ~plural_rule::kKnownFlags) != 0 || c.low > c.high ||
                (last && (c.flags & plural_rule::kEndsAlternative) == 0)) {
                return fail(fault, Fault::PluralCondition, k, c.flags);
            }
        }
    }
    return true;
}

}  // namespace detail

// Checks a companion file of size bytes whose first readable bytes are at
// bytes (all of them, or the head alone for a file that its head already
// refuses) and, when it passes, sets layout to its parts; otherwise says in
// fault which check failed.  Reads nothing outside the readable bytes and
// takes no ownership.  Every length is compared in 64 bits, so no value
// near 2^32 can wrap into a small one.
inline bool Validate(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size,
                     Layout* layout, Fault* fault) {
    using namespace companion_format;
    using detail::fail;
    *fault = Fault{};
    if (bytes == nullptr || size < kSmallestFile || readable < kHeadLength) {
        return fail(fault, Fault::SizeUnderHead, size, kSmallestFile);
    }
    if (size > udt_format::kLargestFile) {
        return fail(fault, Fault::SizeOverLargest, size, udt_format::kLargestFile);
    }
    for (std::uint64_t i = 0; i < 4; ++i) {
        if (bytes[kMagicOffset + i] != kMagic[i]) {
            return fail(fault, Fault::Magic, read_u32(bytes + kMagicOffset));
        }
    }
    const std::uint16_t version = read_u16(bytes + kVersionOffset);
    if (version != kVersion && version != kOlderVersion) {
        return fail(fault, Fault::Version, version, kVersion);
    }
    const std::uint64_t content = read_u32(bytes + kContentLengthOffset);
    if (content + kTrailerLength != size) {
        return fail(fault, Fault::Size, size, content + kTrailerLength);
    }
    // Only the head was read, and it has changed since: the file is judged
    // by what was read of it.
    if (readable < size) return fail(fault, Fault::Size, readable, content + kTrailerLength);
    const std::uint16_t sum = udt_format::CheckWordSum(bytes, content);
    const std::uint16_t stored = read_u16(bytes + content + udt_format::kCheckWordOffset);
    if (sum != stored) return fail(fault, Fault::CheckWord, stored, sum);

    const std::uint64_t nodes = read_u32(bytes + kNodeCountOffset);
    const std::uint64_t sequences = read_u32(bytes + kSequenceCountOffset);
    const std::uint64_t classes = read_u32(bytes + kClassCountOffset);
    const std::uint64_t seconds = read_u32(bytes + kSecondNameCountOffset);
    const std::uint64_t dictionary = read_u32(bytes + kDictionaryLengthOffset);
    const std::uint64_t pool = read_u32(bytes + kPoolLengthOffset);
    const std::uint64_t plurals =
        version == kOlderVersion ? 0 : read_u32(bytes + kPluralsLengthOffset);
    const std::uint64_t nodes_at = kHeadLength;
    const std::uint64_t marks_at = nodes_at + kNodeLength * nodes;
    const std::uint64_t names_at = marks_at + MarkBytes(nodes);
    const std::uint64_t classes_at = names_at + kNameLength * sequences;
    const std::uint64_t seconds_at = classes_at + kClassLength * classes;
    const std::uint64_t plurals_at = seconds_at + kSecondNameLength * seconds;
    const std::uint64_t dictionary_at = plurals_at + plurals;
    const std::uint64_t pool_at = dictionary_at + dictionary;
    const std::uint64_t end = pool_at + pool;
    if (end != content) return fail(fault, Fault::Regions, end, content);
    if (dictionary < kDictionaryHeadLength) {
        return fail(fault, Fault::DictionaryShort, dictionary, kDictionaryHeadLength);
    }

    Layout found;
    found.nodes = bytes + nodes_at;
    found.node_count = static_cast<std::uint32_t>(nodes);
    found.marks = bytes + marks_at;
    found.first_names = bytes + names_at;
    found.sequence_count = static_cast<std::uint32_t>(sequences);
    found.classes = bytes + classes_at;
    found.class_count = static_cast<std::uint32_t>(classes);
    found.second_names = bytes + seconds_at;
    found.second_name_count = static_cast<std::uint32_t>(seconds);
    found.names = {bytes + dictionary_at, dictionary, bytes + pool_at, pool};
    found.default_class = bytes[kDefaultClassOffset];
    found.default_flags = bytes[kDefaultFlagsOffset];

    // The tree's shape: every node but the root is the child of exactly one
    // node before it, so the nodes lie level by level from the root.
    if (nodes == 0) return fail(fault, Fault::NoRoot, 0);
    std::uint64_t children = 0;
    for (std::uint32_t i = 0; i < found.node_count; ++i) {
        const std::uint32_t count = ChildCount(found, i);
        if (count > 0 && 1 + children <= i)
            return fail(fault, Fault::ChildrenBefore, i, 1 + children);
        children += count;
    }
    if (children != nodes - 1) return fail(fault, Fault::ChildTotal, children, nodes - 1);
    std::uint64_t marked = 0;
    for (std::uint64_t k = 0; k < MarkBytes(nodes); ++k) {
        for (std::uint8_t bits = found.marks[k]; bits != 0; bits &= bits - 1) ++marked;
    }
    const bool stray = nodes % 8 != 0 && (found.marks[nodes / 8] >> (nodes % 8)) != 0;
    if (marked != sequences || stray) return fail(fault, Fault::Marks, marked, sequences);

    // Each node's units: whole code points other than U+FE0F, each child
    // after the one before, at most kLongestSequence deep; a sequence has
    // at least two units.
    std::uint64_t before = 0;  // the children of the nodes before i
    std::uint64_t level_end = 1;
    std::uint64_t depth = 0;
    for (std::uint32_t i = 0; i < found.node_count; ++i) {
        if (i == level_end) {
            ++depth;
            level_end = 1 + before;
        }
        const char16_t unit = NodeUnit(found, i);
        const std::uint32_t count = ChildCount(found, i);
        if (depth > kLongestSequence) return fail(fault, Fault::SequenceLong, i, depth);
        if (Marked(found, i) && depth < kShortestSequence) {
            return fail(fault, Fault::SequenceShort, i, depth);
        }
        if (i > 0 && detail::is_high(unit) && (count == 0 || Marked(found, i))) {
            return fail(fault, Fault::NodeUnit, i, unit);
        }
        const bool after_high = i > 0 && detail::is_high(unit);
        for (std::uint64_t k = 1 + before; k < 1 + before + count; ++k) {
            const auto child = static_cast<std::uint32_t>(k);
            const char16_t u = NodeUnit(found, child);
            if (u == kPresentationSelector || detail::is_low(u) != after_high) {
                return fail(fault, Fault::NodeUnit, child, u);
            }
            if (k > 1 + before && u <= NodeUnit(found, child - 1)) {
                return fail(fault, Fault::ChildOrder, child);
            }
        }
        before += count;
    }

    for (std::uint32_t j = 0; j < found.class_count; ++j) {
        const std::uint32_t number = read_u24(found.classes + kClassLength * j);
        if (number >= sequences ||
            (j > 0 && number <= read_u24(found.classes + kClassLength * (j - 1)))) {
            return fail(fault, Fault::ClassEntry, j, number);
        }
    }
    for (std::uint32_t j = 0; j < found.second_name_count; ++j) {
        const std::uint32_t number = read_u24(found.second_names + kSecondNameLength * j);
        if (number >= sequences ||
            (j > 0 && number <= read_u24(found.second_names + kSecondNameLength * (j - 1)))) {
            return fail(fault, Fault::SecondName, j, number);
        }
    }

    found.primary = bytes[kGroupingOffset];
    found.secondary = bytes[kGroupingOffset + 1];
    if ((found.primary == 0) != (found.secondary == 0) || found.primary > kLargestGroup ||
        found.secondary > kLargestGroup) {
        return fail(fault, Fault::Grouping, found.primary, found.secondary);
    }
    if (plurals != 0 && !detail::check_plural_forms(bytes + plurals_at, plurals, &found, fault)) {
        return false;
    }
    for (int t = 0; t < kTextCount; ++t) {
        found.texts[t] = read_u32(bytes + kTextsOffset + 4 * static_cast<std::uint64_t>(t));
        if (found.texts[t] == kNoText) continue;
        detail::PartCount parts;
        if (!name_entry::Walk(found.names, found.texts[t], parts)) {
            return fail(fault, Fault::Text, static_cast<std::uint64_t>(t));
        }
        if (t == kRepeatTemplate && (parts.counts != 1 || parts.names != 1)) {
            return fail(fault, Fault::Template, parts.counts, parts.names);
        }
    }
    *layout = found;
    return true;
}

// The same for bytes that are the whole file.
inline bool Validate(const std::uint8_t* bytes, std::uint64_t size, Layout* layout, Fault* fault) {
    return Validate(bytes, size, size, layout, fault);
}

// The fault in words, as the engine's message and udt dump tell it: the
// check, what it found and what it expected.  Writes at most size bytes,
// terminated.
inline void Describe(const Fault& f, char* out, std::size_t size) {
    const auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    switch (f.check) {
        case Fault::None:
            std::snprintf(out, size, "no fault");
            break;
        case Fault::SizeUnderHead:
            std::snprintf(out, size,
                          "size %llu bytes, expected at least %llu (the head and the "
                          "trailer)",
                          u(f.found), u(f.expected));
            break;
        case Fault::Magic:
            std::snprintf(out, size, "magic 0x%08llx, expected the bytes NSEQ", u(f.found));
            break;
        case Fault::Version:
            std::snprintf(out, size, "version %llu, expected %llu or %llu", u(f.found),
                          u(companion_format::kOlderVersion), u(f.expected));
            break;
        case Fault::SizeOverLargest:
            std::snprintf(out, size,
                          "size %llu bytes, expected at most %llu (the largest a companion "
                          "file can be)",
                          u(f.found), u(f.expected));
            break;
        case Fault::Size:
            std::snprintf(out, size, "size %llu bytes, expected %llu (content length + 16)",
                          u(f.found), u(f.expected));
            break;
        case Fault::CheckWord:
            std::snprintf(out, size, "check word 0x%04llx, expected 0x%04llx", u(f.found),
                          u(f.expected));
            break;
        case Fault::Regions:
            std::snprintf(out, size, "regions end at %llu, expected %llu (the content length)",
                          u(f.found), u(f.expected));
            break;
        case Fault::DictionaryShort:
            std::snprintf(out, size, "dictionary length %llu, expected at least %llu (its head)",
                          u(f.found), u(f.expected));
            break;
        case Fault::NoRoot:
            std::snprintf(out, size, "no nodes, expected at least the root of the tree");
            break;
        case Fault::ChildTotal:
            std::snprintf(out, size,
                          "the nodes have %llu children, expected %llu (every node but the root)",
                          u(f.found), u(f.expected));
            break;
        case Fault::ChildrenBefore:
            std::snprintf(out, size,
                          "node %llu's children begin at node %llu, expected after it (the "
                          "nodes level by level)",
                          u(f.found), u(f.expected));
            break;
        case Fault::ChildOrder:
            std::snprintf(out, size,
                          "node %llu does not sort after the child before it, expected "
                          "children in strictly ascending order of their units",
                          u(f.found));
            break;
        case Fault::NodeUnit:
            std::snprintf(out, size,
                          "node %llu's unit U+%04llX is U+FE0F or half of no pair, expected "
                          "whole code points other than U+FE0F",
                          u(f.found), u(f.expected));
            break;
        case Fault::SequenceShort:
            std::snprintf(out, size, "node %llu ends a sequence of %llu units, expected at least 2",
                          u(f.found), u(f.expected));
            break;
        case Fault::SequenceLong:
            std::snprintf(out, size, "node %llu lies %llu units deep, expected at most 255",
                          u(f.found), u(f.expected));
            break;
        case Fault::Marks:
            std::snprintf(out, size,
                          "%llu nodes marked as ending a sequence, expected %llu (the sequence "
                          "count) and no mark past the last node",
                          u(f.found), u(f.expected));
            break;
        case Fault::ClassEntry:
            std::snprintf(out, size,
                          "class entry %llu gives sequence %llu, expected sequence numbers in "
                          "strictly ascending order below the sequence count",
                          u(f.found), u(f.expected));
            break;
        case Fault::SecondName:
            std::snprintf(out, size,
                          "second name %llu gives sequence %llu, expected sequence numbers in "
                          "strictly ascending order below the sequence count",
                          u(f.found), u(f.expected));
            break;
        case Fault::Grouping:
            std::snprintf(out, size, "grouping %llu %llu, expected both 0 or both 1 to 9",
                          u(f.found), u(f.expected));
            break;
        case Fault::Text:
            std::snprintf(out, size, "the %s's name entry is malformed", TextName(f.found));
            break;
        case Fault::Template:
            std::snprintf(out, size,
                          "the repeat template holds {count} %llu times and {name} %llu times, "
                          "expected each once",
                          u(f.found), u(f.expected));
            break;
        case Fault::PluralForms:
            std::snprintf(out, size,
                          "plural forms of %llu bytes, expected %llu (a count byte, then 1 to %u "
                          "forms and at most %u conditions)",
                          u(f.found), u(f.expected), unsigned{companion_format::kMostPluralForms},
                          unsigned{companion_format::kMostPluralConditions});
            break;
        case Fault::PluralForm:
            std::snprintf(out, size,
                          "plural form %llu of category %llu, expected a category after the one "
                          "before and below other, with at least one condition",
                          u(f.found), u(f.expected));
            break;
        case Fault::PluralCondition:
            std::snprintf(out, size,
                          "plural condition %llu with flags 0x%02llx or a range that ends before "
                          "it begins, expected the known flags, the last of a form ending its "
                          "alternative",
                          u(f.found), u(f.expected));
            break;
        case Fault::PluralTemplate:
            std::snprintf(out, size,
                          "the template of plural form %llu holds {count} %llu times and {name} "
                          "%llu times, expected each once",
                          u(f.found), u(f.expected / 10), u(f.expected % 10));
            break;
    }
}

}  // namespace nrv::companion_check
