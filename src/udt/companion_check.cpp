// The checks of a companion file: a function for each region or check, in
// the order Validate makes them, each on what the ones before it vouch for.
// The words a fault is told with are in companion_fault_text.cpp.
#include "udt/companion_check.h"

#include <algorithm>

#include "udt/udt_format.h"

namespace nrv::companion_check {

using namespace companion_format;

namespace {

bool fail(Fault* fault, Fault::Check check, std::uint64_t found, std::uint64_t expected = 0) {
    *fault = {check, found, expected};
    return false;
}

bool is_high(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low(char16_t u) {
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
        step(u, kCountPart, in_count, counts);
        step(u, kNamePart, in_name, names);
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

// The head: the file holds a head and a trailer and is no larger than a
// data file can be, its first readable bytes hold the head, and the head
// has the magic and a version a reader knows.
bool check_head(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size,
                Fault* fault) {
    if (bytes == nullptr || size < kSmallestFile || readable < kHeadLength) {
        return fail(fault, Fault::SizeUnderHead, size, kSmallestFile);
    }
    if (size > udt_format::kLargestFile) {
        return fail(fault, Fault::SizeOverLargest, size, udt_format::kLargestFile);
    }
    for (std::uint64_t i = 0; i < sizeof kMagic; ++i) {
        if (bytes[kMagicOffset + i] != kMagic[i]) {
            return fail(fault, Fault::Magic, read_u32(bytes + kMagicOffset));
        }
    }
    const std::uint16_t version = read_u16(bytes + kVersionOffset);
    if (version != kVersion && version != kOlderVersion) {
        return fail(fault, Fault::Version, version, kVersion);
    }
    return true;
}

// The content: the file is exactly its content and the trailer, all of it
// was read, and the trailer's check word is the content's sum.
bool check_content(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size,
                   Fault* fault) {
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
    return true;
}

// The plural forms' bytes: where they begin, and their length (0 for none).
struct PluralBytes {
    const std::uint8_t* at = nullptr;
    std::uint64_t length = 0;
};

// The regions: as long as the head's counts make them, one after another,
// they end exactly at the content's end, and the dictionary holds its head.
// Sets where each lies in found, and the plural forms' bytes in plurals.
bool check_regions(const std::uint8_t* bytes, Layout* found, PluralBytes* plurals, Fault* fault) {
    const std::uint64_t content = read_u32(bytes + kContentLengthOffset);
    const std::uint64_t nodes = read_u32(bytes + kNodeCountOffset);
    const std::uint64_t sequences = read_u32(bytes + kSequenceCountOffset);
    const std::uint64_t classes = read_u32(bytes + kClassCountOffset);
    const std::uint64_t seconds = read_u32(bytes + kSecondNameCountOffset);
    const std::uint64_t dictionary = read_u32(bytes + kDictionaryLengthOffset);
    const std::uint64_t pool = read_u32(bytes + kPoolLengthOffset);
    const std::uint64_t forms = read_u16(bytes + kVersionOffset) == kOlderVersion
                                    ? 0
                                    : read_u32(bytes + kPluralsLengthOffset);
    const std::uint64_t nodes_at = kHeadLength;
    const std::uint64_t marks_at = nodes_at + kNodeLength * nodes;
    const std::uint64_t names_at = marks_at + MarkBytes(nodes);
    const std::uint64_t classes_at = names_at + kNameLength * sequences;
    const std::uint64_t seconds_at = classes_at + kClassLength * classes;
    const std::uint64_t plurals_at = seconds_at + kSecondNameLength * seconds;
    const std::uint64_t dictionary_at = plurals_at + forms;
    const std::uint64_t pool_at = dictionary_at + dictionary;
    const std::uint64_t end = pool_at + pool;
    if (end != content) return fail(fault, Fault::Regions, end, content);
    if (dictionary < kDictionaryHeadLength) {
        return fail(fault, Fault::DictionaryShort, dictionary, kDictionaryHeadLength);
    }
    found->nodes = bytes + nodes_at;
    found->node_count = static_cast<std::uint32_t>(nodes);
    found->marks = bytes + marks_at;
    found->first_names = bytes + names_at;
    found->sequence_count = static_cast<std::uint32_t>(sequences);
    found->classes = bytes + classes_at;
    found->class_count = static_cast<std::uint32_t>(classes);
    found->second_names = bytes + seconds_at;
    found->second_name_count = static_cast<std::uint32_t>(seconds);
    found->names = {bytes + dictionary_at, dictionary, bytes + pool_at, pool};
    found->default_class = bytes[kDefaultClassOffset];
    found->default_flags = bytes[kDefaultFlagsOffset];
    *plurals = {bytes + plurals_at, forms};
    return true;
}

// The tree's shape: it has a root, and every node but the root is the child
// of exactly one node before it, so the nodes lie level by level from the
// root.
bool check_tree_shape(const Layout& tree, Fault* fault) {
    const std::uint64_t nodes = tree.node_count;
    if (nodes == 0) return fail(fault, Fault::NoRoot, 0);
    std::uint64_t children = 0;
    for (std::uint32_t i = 0; i < tree.node_count; ++i) {
        const std::uint32_t count = ChildCount(tree, i);
        if (count > 0 && 1 + children <= i) {
            return fail(fault, Fault::ChildrenBefore, i, 1 + children);
        }
        children += count;
    }
    if (children != nodes - 1) return fail(fault, Fault::ChildTotal, children, nodes - 1);
    return true;
}

// The marks: as many as the sequences, and none past the last node.
bool check_marks(const Layout& tree, Fault* fault) {
    const std::uint64_t nodes = tree.node_count;
    std::uint64_t marked = 0;
    for (std::uint64_t k = 0; k < MarkBytes(nodes); ++k) {
        for (std::uint8_t bits = tree.marks[k]; bits != 0; bits &= bits - 1) ++marked;
    }
    const bool stray = nodes % 8 != 0 && (tree.marks[nodes / 8] >> (nodes % 8)) != 0;
    if (marked != tree.sequence_count || stray) {
        return fail(fault, Fault::Marks, marked, tree.sequence_count);
    }
    return true;
}

// Node i, depth units deep: no deeper than the longest sequence, at least
// as deep as the shortest where it ends one, and half of a pair only where
// it has children to complete it and ends no sequence.
bool check_node(const Layout& tree, std::uint32_t i, std::uint64_t depth, Fault* fault) {
    const char16_t unit = NodeUnit(tree, i);
    if (depth > kLongestSequence) return fail(fault, Fault::SequenceLong, i, depth);
    if (Marked(tree, i) && depth < kShortestSequence) {
        return fail(fault, Fault::SequenceShort, i, depth);
    }
    if (i > 0 && is_high(unit) && (ChildCount(tree, i) == 0 || Marked(tree, i))) {
        return fail(fault, Fault::NodeUnit, i, unit);
    }
    return true;
}

// The children of node i, which begin at node first: each the low half of
// a pair where i's unit is the high half and never otherwise, none U+FE0F,
// each after the one before.
bool check_children(const Layout& tree, std::uint32_t i, std::uint64_t first, Fault* fault) {
    const bool after_high = i > 0 && is_high(NodeUnit(tree, i));
    const std::uint64_t end = first + ChildCount(tree, i);
    for (std::uint64_t k = first; k < end; ++k) {
        const auto child = static_cast<std::uint32_t>(k);
        const char16_t u = NodeUnit(tree, child);
        if (u == kPresentationSelector || is_low(u) != after_high) {
            return fail(fault, Fault::NodeUnit, child, u);
        }
        if (k > first && u <= NodeUnit(tree, child - 1)) {
            return fail(fault, Fault::ChildOrder, child);
        }
    }
    return true;
}

// Each node's units, level by level: whole code points other than U+FE0F,
// each child after the one before, at most kLongestSequence deep; a
// sequence has at least kShortestSequence units.
bool check_units(const Layout& tree, Fault* fault) {
    std::uint64_t before = 0;  // the children of the nodes before i
    std::uint64_t level_end = 1;
    std::uint64_t depth = 0;
    for (std::uint32_t i = 0; i < tree.node_count; ++i) {
        if (i == level_end) {
            ++depth;
            level_end = 1 + before;
        }
        if (!check_node(tree, i, depth, fault)) return false;
        if (!check_children(tree, i, 1 + before, fault)) return false;
        before += ChildCount(tree, i);
    }
    return true;
}

// A table of count entries of length bytes that begin with a sequence's
// 24-bit number (the classes, the second names): the numbers in strictly
// ascending order below the sequence count.  check is the fault of an entry
// that breaks it.
bool check_numbers(const Layout& tree, const std::uint8_t* table, std::uint32_t count,
                   std::uint64_t length, Fault::Check check, Fault* fault) {
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint32_t number = read_u24(table + length * j);
        if (number >= tree.sequence_count ||
            (j > 0 && number <= read_u24(table + length * (j - 1)))) {
            return fail(fault, check, j, number);
        }
    }
    return true;
}

// The classes and flags of their own, and the second names: each table's
// sequence numbers.
bool check_classes(const Layout& found, Fault* fault) {
    return check_numbers(found, found.classes, found.class_count, kClassLength, Fault::ClassEntry,
                         fault);
}
bool check_second_names(const Layout& found, Fault* fault) {
    return check_numbers(found, found.second_names, found.second_name_count, kSecondNameLength,
                         Fault::SecondName, fault);
}

// The grouping: both sizes 0, or both from 1 to kLargestGroup.  Sets them
// in found.
bool check_grouping(const std::uint8_t* bytes, Layout* found, Fault* fault) {
    found->primary = bytes[kGroupingOffset];
    found->secondary = bytes[kGroupingOffset + 1];
    if ((found->primary == 0) != (found->secondary == 0) || found->primary > kLargestGroup ||
        found->secondary > kLargestGroup) {
        return fail(fault, Fault::Grouping, found->primary, found->secondary);
    }
    return true;
}

// The plural forms' count, then the forms in ascending order of category
// below Other, each with at least one condition, and as many conditions in
// all as the rest of the bytes hold, at most kMostPluralConditions.  Sets
// the forms in found.
bool check_form_list(PluralBytes plurals, Layout* found, Fault* fault) {
    const std::uint64_t count = plurals.at[0];
    const std::uint64_t forms_end = kPluralCountLength + kPluralFormLength * count;
    if (count == 0 || count > kMostPluralForms || plurals.length < forms_end) {
        return fail(fault, Fault::PluralForms, plurals.length, forms_end);
    }
    found->plural_forms = plurals.at;
    found->plural_form_count = static_cast<std::uint32_t>(count);
    std::uint64_t conditions = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t category = PluralFormCategory(*found, i);
        const std::uint32_t n = PluralFormConditions(*found, i);
        if (category >= plural_rule::Other || n == 0 ||
            (i > 0 && category <= PluralFormCategory(*found, i - 1))) {
            return fail(fault, Fault::PluralForm, i, category);
        }
        conditions += n;
    }
    const std::uint64_t expected = forms_end + kConditionLength * conditions;
    if (plurals.length != expected || conditions > kMostPluralConditions) {
        return fail(fault, Fault::PluralForms, plurals.length, expected);
    }
    return true;
}

// Each form's template: a sound name entry holding {count} and {name} once
// each.
bool check_form_templates(const Layout& found, Fault* fault) {
    for (std::uint32_t i = 0; i < found.plural_form_count; ++i) {
        PartCount parts;
        if (!name_entry::Walk(found.names, PluralFormTemplate(found, i), parts) ||
            parts.counts != 1 || parts.names != 1) {
            return fail(fault, Fault::PluralTemplate, i,
                        10 * std::min<std::uint64_t>(parts.counts, 9) +
                            std::min<std::uint64_t>(parts.names, 9));
        }
    }
    return true;
}

// Each condition: known flags and a range that does not end before it
// begins, the last of each form ending an alternative.
bool check_conditions(const Layout& found, Fault* fault) {
    std::uint64_t k = 0;
    for (std::uint32_t i = 0; i < found.plural_form_count; ++i) {
        const std::uint64_t end = k + PluralFormConditions(found, i);
        for (; k < end; ++k) {
            const plural_rule::Condition c = PluralCondition(found, static_cast<std::uint32_t>(k));
            const bool last = k + 1 == end;
            if ((c.flags & ~plural_rule::kKnownFlags) != 0 || c.low > c.high ||
                (last && (c.flags & plural_rule::kEndsAlternative) == 0)) {
                return fail(fault, Fault::PluralCondition, k, c.flags);
            }
        }
    }
    return true;
}

// The plural forms of a file that has them.
bool check_plural_forms(PluralBytes plurals, Layout* found, Fault* fault) {
    return check_form_list(plurals, found, fault) && check_form_templates(*found, fault) &&
           check_conditions(*found, fault);
}

// The texts: each the file gives a sound name entry, the repeat template
// holding {count} and {name} once each.  Sets them in found.
bool check_texts(const std::uint8_t* bytes, Layout* found, Fault* fault) {
    for (int t = 0; t < kTextCount; ++t) {
        found->texts[t] = read_u32(bytes + kTextsOffset + 4 * static_cast<std::uint64_t>(t));
        if (found->texts[t] == kNoText) continue;
        PartCount parts;
        if (!name_entry::Walk(found->names, found->texts[t], parts)) {
            return fail(fault, Fault::Text, static_cast<std::uint64_t>(t));
        }
        if (t == kRepeatTemplate && (parts.counts != 1 || parts.names != 1)) {
            return fail(fault, Fault::Template, parts.counts, parts.names);
        }
    }
    return true;
}

}  // namespace

// The checks one after another, each stopping at its first fault; the
// layout is set only when all pass.
bool Validate(const std::uint8_t* bytes, std::uint64_t readable, std::uint64_t size, Layout* layout,
              Fault* fault) {
    *fault = Fault{};
    Layout found;
    PluralBytes plurals;
    if (!check_head(bytes, readable, size, fault)) return false;
    if (!check_content(bytes, readable, size, fault)) return false;
    if (!check_regions(bytes, &found, &plurals, fault)) return false;
    if (!check_tree_shape(found, fault)) return false;
    if (!check_marks(found, fault)) return false;
    if (!check_units(found, fault)) return false;
    if (!check_classes(found, fault)) return false;
    if (!check_second_names(found, fault)) return false;
    if (!check_grouping(bytes, &found, fault)) return false;
    if (plurals.length != 0 && !check_plural_forms(plurals, &found, fault)) return false;
    if (!check_texts(bytes, &found, fault)) return false;
    *layout = found;
    return true;
}

}  // namespace nrv::companion_check
