// Companion files written from their source: the checks of the source, then
// the file step by step: the prefix tree of the sequences and their numbers,
// the names and the pool that stores them, the sequences' tables, the plural
// forms, and the head before them.
#include "companion_writer.h"

#include <algorithm>
#include <map>

#include "atomic_file.h"
#include "dictionary_choice.h"
#include "name_store.h"
#include "udt/udt_format.h"
#include "unit_name.h"

namespace nrv::data_writer {
namespace {

namespace layout = companion_format;

// The fewest places two neighbouring words must share to become one piece:
// fewer give more phrases than the dictionary can hold at a profit (and
// take longer to find); 32 gives the smallest bundled files.
constexpr std::size_t kLeastPhraseUses = 32;

std::size_t count_of(const std::u16string& text, const char16_t* part) {
    const std::u16string needle(part);
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::u16string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

}  // namespace

bool CompanionSource::empty() const {
    return sequences.empty() &&
           std::none_of(std::begin(texts), std::end(texts),
                        [](const std::optional<std::u16string>& t) { return t.has_value(); }) &&
           plural_forms.empty() && primary_group == 0 && secondary_group == 0;
}

std::u16string SequenceUnits(const std::vector<std::uint32_t>& codes) {
    if (codes.size() < 2) {
        throw DataFileError("the sequence " + SequenceName(codes) +
                            " has fewer than two code points; give a single code point a "
                            "record of the character data file");
    }
    std::u16string units;
    for (std::uint32_t code : codes) {
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            code == layout::kPresentationSelector || udt_format::is_pseudo_code(code)) {
            throw DataFileError("the sequence " + SequenceName(codes) + " holds " + UnitName(code) +
                                ", which no sequence holds: give code points up to U+10FFFF "
                                "other than surrogates, the pseudo-codes and U+FE0F");
        }
        if (code > 0xFFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    if (units.size() > layout::kLongestSequence) {
        throw DataFileError("the sequence " + SequenceName(codes) + " has " +
                            std::to_string(units.size()) + " UTF-16 units; at most " +
                            std::to_string(layout::kLongestSequence) + " fit");
    }
    return units;
}

std::string RepeatTemplateFault(const std::u16string& text) {
    const std::size_t counts = count_of(text, layout::kCountPart);
    const std::size_t names = count_of(text, layout::kNamePart);
    if (counts == 1 && names == 1) return {};
    return "the repeat template holds {count} " + std::to_string(counts) + " times and {name} " +
           std::to_string(names) + " times; give each exactly once";
}

namespace {

// A sequence's record with its units, by which the file sorts it.
struct Sorted {
    std::u16string units;
    const SequenceRecord* record;
};

// The records in ascending order of their units, each sequence once.
std::vector<Sorted> sorted_sequences(const std::vector<SequenceRecord>& sequences) {
    std::vector<Sorted> sorted;
    for (const SequenceRecord& record : sequences) {
        sorted.push_back({SequenceUnits(record.codes), &record});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Sorted& a, const Sorted& b) { return a.units < b.units; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].units == sorted[i - 1].units) {
            throw DataFileError("the sequence " + SequenceName(sorted[i].record->codes) +
                                " appears twice; give each sequence one record");
        }
    }
    return sorted;
}

// Refuses a grouping of one size without the other or of a size above 9,
// and a repeat template without {count} and {name} once each.
void check_grouping_and_template(const CompanionSource& source) {
    if ((source.primary_group == 0) != (source.secondary_group == 0) ||
        source.primary_group > layout::kLargestGroup ||
        source.secondary_group > layout::kLargestGroup) {
        throw DataFileError("grouping " + std::to_string(source.primary_group) + " " +
                            std::to_string(source.secondary_group) +
                            ": give two group sizes from 1 to 9");
    }
    if (source.texts[layout::kRepeatTemplate]) {
        const std::string fault = RepeatTemplateFault(*source.texts[layout::kRepeatTemplate]);
        if (!fault.empty()) throw DataFileError(fault);
    }
}

// The plural forms whose rules some count meets, after the checks of every
// form: categories in ascending order below Other, and repeat templates
// with {count} and {name} once each.
std::vector<const PluralForm*> written_plural_forms(const std::vector<PluralForm>& plural_forms) {
    std::vector<const PluralForm*> forms;
    std::size_t condition_count = 0;
    for (const PluralForm& form : plural_forms) {
        const char* category =
            plural_rule::kCategoryNames[std::min<int>(form.category, plural_rule::Other)];
        if (form.category >= plural_rule::Other ||
            (!forms.empty() && form.category <= forms.back()->category)) {
            throw DataFileError(std::string("the plural form ") + category +
                                " comes after a form of its category or a later one, or is "
                                "'other', whose template is the repeat template");
        }
        const std::string fault = RepeatTemplateFault(form.repeat_template);
        if (!fault.empty())
            throw DataFileError(std::string("plural form ") + category + ": " + fault);
        if (form.conditions.empty()) continue;
        forms.push_back(&form);
        condition_count += form.conditions.size();
    }
    if (condition_count > layout::kMostPluralConditions) {
        throw DataFileError("the plural rules take " + std::to_string(condition_count) +
                            " conditions; at most " +
                            std::to_string(layout::kMostPluralConditions) + " fit");
    }
    return forms;
}

// The prefix tree of the sorted units, and its nodes numbered level by
// level, each node's children in ascending order of their units.
struct PrefixTree {
    struct Node {
        char16_t unit = 0;
        std::map<char16_t, std::size_t> children;
        const SequenceRecord* record = nullptr;
    };
    std::vector<Node> nodes;               // nodes[0] is the root
    std::vector<std::size_t> level_order;  // the index in nodes of each node by its number
};

PrefixTree build_prefix_tree(const std::vector<Sorted>& sorted) {
    PrefixTree tree;
    tree.nodes.resize(1);
    for (const Sorted& s : sorted) {
        std::size_t node = 0;
        for (char16_t unit : s.units) {
            const auto found = tree.nodes[node].children.find(unit);
            if (found != tree.nodes[node].children.end()) {
                node = found->second;
                continue;
            }
            const std::size_t child = tree.nodes.size();
            tree.nodes[node].children.emplace(unit, child);
            tree.nodes.emplace_back();
            tree.nodes.back().unit = unit;
            node = child;
        }
        tree.nodes[node].record = s.record;
    }
    tree.level_order = {0};
    for (std::size_t i = 0; i < tree.level_order.size(); ++i) {
        for (const auto& [unit, child] : tree.nodes[tree.level_order[i]].children) {
            tree.level_order.push_back(child);
        }
    }
    if (tree.level_order.size() > 0xFFFFFFFFu) {
        throw DataFileError("the sequences make " + std::to_string(tree.level_order.size()) +
                            " nodes; at most 4294967295 fit");
    }
    return tree;
}

// The sequences, numbered in the order of their nodes.
std::vector<const SequenceRecord*> numbered_sequences(const PrefixTree& tree) {
    std::vector<const SequenceRecord*> numbered;
    for (std::size_t node : tree.level_order) {
        if (tree.nodes[node].record != nullptr) numbered.push_back(tree.nodes[node].record);
    }
    return numbered;
}

// A sequence's class and flags.
using Kind = std::pair<std::uint8_t, std::uint8_t>;

// The class and flags most sequences have (ties to the smaller pair) are
// the file's; the others are listed.
Kind usual_kind(const std::vector<const SequenceRecord*>& numbered) {
    std::map<Kind, std::size_t> kinds;
    for (const SequenceRecord* r : numbered) ++kinds[{r->char_class, r->flags}];
    Kind usual{0, 0};
    std::size_t usual_count = 0;
    for (const auto& [kind, count] : kinds) {
        if (count > usual_count) {
            usual = kind;
            usual_count = count;
        }
    }
    return usual;
}

// The names, each once, with the dictionary and the pool that store them.
struct NamePool {
    std::vector<std::u16string> names;
    std::map<std::u16string, std::size_t> name_index;
    DictionaryChoice choice;
    Dictionary dictionary;
    Pool pool;

    // Where a name begins in the pool, in units.
    std::uint32_t position(const std::u16string& name) const {
        return pool.name_offset[name_index.at(name)];
    }
};

// The names: the sequences' in their order, then the texts', then the
// plural forms' templates.
NamePool build_name_pool(const std::vector<const SequenceRecord*>& numbered,
                         const CompanionSource& source,
                         const std::vector<const PluralForm*>& forms) {
    NamePool stored;
    std::vector<std::u16string>& names = stored.names;
    std::map<std::u16string, std::size_t>& name_index = stored.name_index;
    const auto add_name = [&](const std::u16string& name) {
        if (name.size() > kLongestName) {
            throw DataFileError("a name of " + std::to_string(name.size()) + " units; at most " +
                                std::to_string(kLongestName) + " fit");
        }
        if (name_index.emplace(name, names.size()).second) names.push_back(name);
    };
    for (const SequenceRecord* r : numbered) {
        add_name(r->first_name);
        add_name(r->second_name);
    }
    for (const std::optional<std::u16string>& text : source.texts) {
        if (text) add_name(*text);
    }
    for (const PluralForm* form : forms) add_name(form->repeat_template);
    // Names of sequences repeat whole phrases ("medium skin tone"), which
    // a word of the dictionary may hold.
    const Pieces pieces = PhrasePieces(names, kLeastPhraseUses);
    stored.choice = ChooseDictionaryOfPieces(names, pieces, udt_format::kFirstWordIndex,
                                             udt_format::kLastWordIndex);
    stored.dictionary = write_dictionary(stored.choice);
    stored.pool = write_pool(names, stored.choice, stored.dictionary, &pieces);
    const Pool& pool = stored.pool;
    if (!pool.name_offset.empty() && pool.name_offset.back() > layout::kLargestNamePosition) {
        throw DataFileError("the name pool would reach unit " +
                            std::to_string(pool.name_offset.back()) +
                            "; names begin at most at unit 16777215");
    }
    return stored;
}

// The nodes in their order, each its unit and its number of children, and
// the marks of the nodes that end a sequence.
struct TreeBytes {
    Bytes nodes;
    std::string marks;
};

TreeBytes tree_bytes(const PrefixTree& tree) {
    TreeBytes out;
    Bytes& nodes = out.nodes;
    std::string& marks = out.marks;
    marks.assign(layout::MarkBytes(tree.level_order.size()), '\0');
    for (std::size_t i = 0; i < tree.level_order.size(); ++i) {
        const PrefixTree::Node& node = tree.nodes[tree.level_order[i]];
        if (node.children.size() > 0xFFFF) {
            throw DataFileError("a unit is followed by " + std::to_string(node.children.size()) +
                                " different units in the sequences; at most 65535 fit");
        }
        nodes.u16(static_cast<std::uint16_t>(node.unit));
        nodes.u16(static_cast<std::uint16_t>(node.children.size()));
        if (node.record != nullptr) marks[i / 8] = static_cast<char>(marks[i / 8] | (1 << (i % 8)));
    }
    return out;
}

// The sequences' tables: every first name, the classes and flags other
// than the usual ones, and the second names other than the first.
struct SequenceTables {
    Bytes first_names;
    Bytes classes;
    Bytes seconds;
    std::uint32_t class_count = 0;
    std::uint32_t second_count = 0;
};

SequenceTables sequence_tables(const std::vector<const SequenceRecord*>& numbered, Kind usual,
                               const NamePool& names) {
    SequenceTables out;
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        const SequenceRecord& r = *numbered[i];
        out.first_names.u24(names.position(r.first_name));
        if (std::pair{r.char_class, r.flags} != usual) {
            out.classes.u24(static_cast<std::uint32_t>(i));
            out.classes.u8(r.char_class);
            out.classes.u8(r.flags);
            ++out.class_count;
        }
        if (r.second_name != r.first_name) {
            out.seconds.u24(static_cast<std::uint32_t>(i));
            out.seconds.u24(names.position(r.second_name));
            ++out.second_count;
        }
    }
    return out;
}

// The plural forms: their count, each form's category, number of
// conditions and template, then every form's conditions; nothing without a
// form.
Bytes plural_bytes(const std::vector<const PluralForm*>& forms, const NamePool& names) {
    Bytes plurals;
    if (!forms.empty()) {
        plurals.u8(static_cast<std::uint8_t>(forms.size()));
        for (const PluralForm* form : forms) {
            plurals.u8(form->category);
            plurals.zeros(1);
            plurals.u16(static_cast<std::uint16_t>(form->conditions.size()));
            plurals.u32(names.position(form->repeat_template));
        }
        for (const PluralForm* form : forms) {
            for (const plural_rule::Condition& c : form->conditions) {
                plurals.u32(c.modulus);
                plurals.u32(c.low);
                plurals.u32(c.high);
                plurals.u8(c.flags);
            }
        }
    }
    return plurals;
}

// The head: the magic, the version, the length of the content and of its
// sections, the counts, the texts' places in the pool, the grouping and the
// usual class and flags, all zero-padded to its length.
void write_head(Bytes& file, const CompanionSource& source, std::uint64_t content_length,
                std::size_t node_count, std::size_t sequence_count, const SequenceTables& tables,
                std::uint64_t dictionary_length, const NamePool& names, Kind usual,
                const Bytes& plurals) {
    for (std::uint8_t byte : layout::kMagic) file.u8(byte);
    file.u16(layout::kVersion);
    file.zeros(2);
    file.u32(static_cast<std::uint32_t>(content_length));
    file.u32(static_cast<std::uint32_t>(node_count));
    file.u32(static_cast<std::uint32_t>(sequence_count));
    file.u32(tables.class_count);
    file.u32(tables.second_count);
    file.u32(static_cast<std::uint32_t>(dictionary_length));
    file.u32(static_cast<std::uint32_t>(names.pool.bytes.view().size()));
    for (const std::optional<std::u16string>& text : source.texts) {
        file.u32(text ? names.position(*text) : layout::kNoText);
    }
    file.u8(source.primary_group);
    file.u8(source.secondary_group);
    file.u8(usual.first);
    file.u8(usual.second);
    file.u32(static_cast<std::uint32_t>(plurals.view().size()));
    file.zeros(layout::kHeadLength - layout::kPluralsLengthOffset - 4);
}

}  // namespace

std::string WriteCompanionFile(const CompanionSource& source, CompanionStats* stats) {
    const std::vector<Sorted> sorted = sorted_sequences(source.sequences);
    check_grouping_and_template(source);
    const std::vector<const PluralForm*> forms = written_plural_forms(source.plural_forms);
    const PrefixTree tree = build_prefix_tree(sorted);
    const std::vector<const SequenceRecord*> numbered = numbered_sequences(tree);
    const Kind usual = usual_kind(numbered);
    const NamePool names = build_name_pool(numbered, source, forms);
    if (numbered.size() > layout::kLargestNamePosition) {
        throw DataFileError(std::to_string(numbered.size()) + " sequences; at most 16777215 fit");
    }
    const TreeBytes nodes = tree_bytes(tree);
    const SequenceTables tables = sequence_tables(numbered, usual, names);
    const Bytes plurals = plural_bytes(forms, names);
    const Dictionary& dictionary = names.dictionary;
    const Pool& pool = names.pool;

    const std::uint64_t dictionary_length =
        layout::kDictionaryHeadLength + dictionary.bytes.view().size();
    const std::uint64_t content_length = layout::kHeadLength + nodes.nodes.view().size() +
                                         nodes.marks.size() + tables.first_names.view().size() +
                                         tables.classes.view().size() +
                                         tables.seconds.view().size() + plurals.view().size() +
                                         dictionary_length + pool.bytes.view().size();
    if (content_length + layout::kTrailerLength > udt_format::kLargestFile) {
        throw DataFileError("the companion file would have " +
                            std::to_string(content_length + layout::kTrailerLength) +
                            " bytes; at most 4294967295 fit");
    }

    Bytes file;
    write_head(file, source, content_length, tree.level_order.size(), numbered.size(), tables,
               dictionary_length, names, usual, plurals);
    file.str() += nodes.nodes.view();
    file.str() += nodes.marks;
    file.str() += tables.first_names.view();
    file.str() += tables.classes.view();
    file.str() += tables.seconds.view();
    file.str() += plurals.view();
    file.zeros(layout::kDictionaryHeadLength);
    file.str() += dictionary.bytes.view();
    file.str() += pool.bytes.view();

    const std::uint16_t check = udt_format::CheckWordSum(
        reinterpret_cast<const std::uint8_t*>(file.view().data()), file.view().size());
    file.zeros(2);
    file.u16(check);
    file.zeros(12);

    if (stats != nullptr) {
        stats->file_size = file.view().size();
        const std::uint64_t stored = dictionary.bytes.view().size() + pool.bytes.view().size();
        stats->dictionary_savings = pool.literal_bytes > stored ? pool.literal_bytes - stored : 0;
        stats->name_entries = names.names.size();
        stats->word_list_entries = pool.word_lists;
        stats->dictionary_words = names.choice.words.size();
    }
    return std::move(file.str());
}

void WriteCompanionFileAtomically(const CompanionSource& source,
                                  const std::filesystem::path& target, CompanionStats* stats) {
    WriteBytesAtomically(target, WriteCompanionFile(source, stats));
}

}  // namespace nrv::data_writer
