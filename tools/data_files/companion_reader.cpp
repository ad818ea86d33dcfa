/*
 * Turns the bytes of a companion file back into the source structure the writer takes, or into the
 * text of the check that failed. Validation comes first and fills a Layout; the later steps read
 * through that Layout, so none of them runs after a fault. The node tree is then walked depth
 * first to rebuild each sequence's units, which become code points, while names are decoded from
 * the pool by position. A malformed sequence name is noted in the report and does not stop the
 * reading.
 */
#include "companion_reader.h"

#include <cstring>

#include "udt/companion_check.h"

namespace nrv::data_writer {
namespace {

namespace layout = companion_format;
using companion_check::Layout;

// A name entry decoded; false when it is malformed.
bool decode(const Layout& file, std::uint32_t position, std::u16string* out) {
    struct Decode : name_entry::Visitor {
        std::u16string text;
        bool literal(name_entry::Units units) {
            for (std::uint64_t i = 0; i < units.count; ++i) text.push_back(units[i]);
            return true;
        }
        // The word's index is not needed: its units are appended like literal ones.
        bool word(std::uint16_t, name_entry::Units units) { return literal(units); }
        bool blank() {
            text.push_back(u' ');
            return true;
        }
    };
    Decode d;
    // On failure out is left untouched, so a malformed name stays empty in its record and no
    // half-decoded text gets through.
    if (!name_entry::Walk(file.names, position, d)) return false;
    *out = std::move(d.text);
    return true;
}

// Reverses SequenceUnits: a surrogate pair becomes one code point, and other units pass through.
// For example, D83D DC4D gives 0x10000 + (0x3D << 10) + 0x4D = 0x1F44D.
std::vector<std::uint32_t> codes_of(const std::u16string& units) {
    std::vector<std::uint32_t> codes;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const std::uint32_t u = units[k];
        // The bound on k keeps ++k inside the string; a high surrogate in last place is kept as a
        // code of its own.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size()) {
            const std::uint32_t low = units[++k];
            codes.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else {
            codes.push_back(u);
        }
    }
    return codes;
}

}  // namespace

bool LooksLikeCompanionFile(std::string_view bytes) {
    // The size is tested first because memcmp reads four bytes.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), layout::kMagic, 4) == 0;
}

CompanionReport ReadCompanionFile(std::string_view bytes, std::uint64_t file_size) {
    if (bytes.size() == file_size) return ReadCompanionFile(bytes);
    // Only the head, of a file whose size disagrees with it: the checks the
    // engine makes before the size are made on the head, and the size fails.
    CompanionReport report;
    report.file_size = file_size;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    Layout ignored;
    companion_check::Fault fault;
    companion_check::Validate(data, bytes.size(), &ignored, &fault);
    // A wrong magic or version is still reported as such; any other result on the head gives way
    // to the size fault.
    if (fault.check != companion_check::Fault::Magic &&
        fault.check != companion_check::Fault::Version) {
        fault.check = companion_check::Fault::Size;
        fault.found = file_size;
        // The length field is read only when the head reaches past it; a shorter head reports 0 as
        // the expected size.
        fault.expected = bytes.size() >= layout::kContentLengthOffset + 4
                             ? std::uint64_t{read_u32(data + layout::kContentLengthOffset)} +
                                   layout::kTrailerLength
                             : 0;
    }
    char text[320] = {};
    companion_check::Describe(fault, text, sizeof text);
    report.fault = text;
    return report;
}

CompanionReport ReadCompanionFile(std::string_view bytes) {
    CompanionReport report;
    report.file_size = bytes.size();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    Layout file;
    companion_check::Fault fault;
    if (!companion_check::Validate(data, bytes.size(), &file, &fault)) {
        char text[320] = {};
        companion_check::Describe(fault, text, sizeof text);
        report.fault = text;
        return report;
    }
    report.sequences = file.sequence_count;
    report.second_names = file.second_name_count;
    report.nodes = file.node_count;
    std::vector<std::uint32_t> first_child(file.node_count);
    std::vector<std::uint32_t> number(file.node_count);
    companion_check::IndexNodes(file, first_child.data(), number.data());
    // The sequences in ascending order of their units: the tree depth first,
    // each node's children in their order.
    struct Step {
        std::uint32_t node;
        std::size_t depth;
    };
    std::vector<Step> stack;
    // The stack is last in, first out, so children are pushed from last to first to be popped in
    // ascending order. The root has no unit, hence its children start at depth 1.
    for (std::uint32_t k = companion_check::ChildCount(file, 0); k > 0; --k) {
        stack.push_back({first_child[0] + k - 1, 1});
    }
    std::u16string units;
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        // Cuts the previous node's path back to this node's parent. After A B C, a node D at depth
        // 2 keeps A and gives A D.
        units.resize(step.depth - 1);
        units.push_back(companion_check::NodeUnit(file, step.node));
        for (std::uint32_t k = companion_check::ChildCount(file, step.node); k > 0; --k) {
            stack.push_back({first_child[step.node] + k - 1, step.depth + 1});
        }
        const std::uint32_t i = number[step.node];
        // This node is only a prefix of longer sequences. Its children are already on the stack,
        // so skipping it loses nothing.
        if (i == companion_check::kNoSequence) continue;
        const companion_check::ClassAndFlags kind = companion_check::ClassOf(file, i);
        SequenceRecord record;
        record.codes = codes_of(units);
        record.char_class = kind.char_class;
        record.flags = kind.flags;
        const bool first = decode(file, companion_check::FirstName(file, i), &record.first_name);
        const bool second = decode(file, companion_check::SecondName(file, i), &record.second_name);
        // Only the first fault in walk order is kept. The number i is the sequence's number in the
        // file, which can differ from its place in report.source.sequences.
        if ((!first || !second) && report.name_fault.empty()) {
            report.name_fault = "sequence " + std::to_string(i) + ": the " +
                                (first ? "second" : "first") + " name's entry is malformed";
        }
        report.source.sequences.push_back(std::move(record));
    }
    for (int t = 0; t < layout::kTextCount; ++t) {
        // The optional stays unset, which differs from a text that is present but empty.
        if (file.texts[t] == layout::kNoText) continue;
        std::u16string text;
        decode(file, file.texts[t], &text);  // checked by Validate
        report.source.texts[t] = std::move(text);
    }
    // Runs on across the forms, since the conditions of all forms lie in one list: forms with 2
    // and 3 conditions take 0 to 1 and 2 to 4.
    std::uint32_t condition = 0;
    for (std::uint32_t i = 0; i < file.plural_form_count; ++i) {
        PluralForm form;
        form.category = companion_check::PluralFormCategory(file, i);
        decode(file, companion_check::PluralFormTemplate(file, i), &form.repeat_template);
        for (std::uint32_t k = 0; k < companion_check::PluralFormConditions(file, i); ++k) {
            form.conditions.push_back(companion_check::PluralCondition(file, condition++));
        }
        report.source.plural_forms.push_back(std::move(form));
    }
    report.source.primary_group = file.primary;
    report.source.secondary_group = file.secondary;
    return report;
}

}  // namespace nrv::data_writer
