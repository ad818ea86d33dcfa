// A companion file from the input, opened in a heap block of exactly its
// size.  Bits of the control byte let mutations past the first checks: bit 7
// writes the right content length and check word, bit 6 the magic and the
// version first.  A file that opens must find, for every sequence its tree
// spells, a sequence in a text of exactly those units (with a U+FE0F after
// every code point when bit 5 is set) that covers the whole text, and every
// sequence must fit the text it was found in; texts of the nodes' units from
// each node on are looked up too, each in a heap block of exactly its
// length; every name and text is measured and copied into a block of
// exactly its length.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/allocator.h"
#include "udt/companion_check.h"
#include "udt/companion_file.h"
#include "udt/companion_format.h"

namespace {

namespace format = nrv::companion_format;

void put_u32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void make_valid_frame(std::uint8_t* bytes, std::size_t size, bool head) {
    if (size < format::kSmallestFile || size - format::kTrailerLength > 0xFFFFFFFFu) return;
    if (head) {
        std::memcpy(bytes + format::kMagicOffset, format::kMagic, 4);
        bytes[format::kVersionOffset] = static_cast<std::uint8_t>(format::kVersion);
        bytes[format::kVersionOffset + 1] = 0;
    }
    const auto content = static_cast<std::uint32_t>(size - format::kTrailerLength);
    put_u32(bytes + format::kContentLengthOffset, content);
    const std::uint16_t sum = nrv::udt_format::CheckWordSum(bytes, content);
    bytes[content + nrv::udt_format::kCheckWordOffset] = static_cast<std::uint8_t>(sum);
    bytes[content + nrv::udt_format::kCheckWordOffset + 1] = static_cast<std::uint8_t>(sum >> 8);
}

// The name of a match, measured and then copied into exactly that room.
void copy_name(const nrv::CompanionFile& file, nrv::SequenceMatch match) {
    for (int which = 0; which < 2; ++which) {
        if (which == 1) match.name = match.second_name;
        const std::size_t n = nrv::SequenceNameLength(file, match);
        FUZZ_CHECK(n <= (std::size_t{1} << 31));
        auto* out = static_cast<char16_t*>(std::malloc(n == 0 ? 1 : n * sizeof(char16_t)));
        FUZZ_CHECK(out != nullptr);
        nrv::CopySequenceName(file, match, out);
        std::free(out);
    }
}

// Looks text up from a heap block of exactly its units.
bool find(const nrv::CompanionFile& file, const std::vector<char16_t>& text,
          nrv::SequenceMatch* match) {
    auto* units = static_cast<char16_t*>(std::malloc(text.empty() ? 1 : text.size() * 2));
    FUZZ_CHECK(units != nullptr);
    if (!text.empty()) std::memcpy(units, text.data(), text.size() * 2);
    const bool found = nrv::FindLongestSequence(file, units, text.size(), match);
    std::free(units);
    if (found) {
        FUZZ_CHECK(match->length >= format::kShortestSequence && match->length <= text.size());
        copy_name(file, *match);
    }
    return found;
}

void check_file(const nrv::CompanionFile& file, const std::uint8_t* bytes, bool selectors) {
    // The layout as the file's head gives it, valid now.
    nrv::companion_check::Layout layout;
    nrv::companion_check::Fault fault;
    const std::uint64_t size =
        std::uint64_t{nrv::read_u32(bytes + format::kContentLengthOffset)} + format::kTrailerLength;
    FUZZ_CHECK(nrv::companion_check::Validate(bytes, size, &layout, &fault));

    // Every sequence's units, spelt from the tree depth first.
    std::vector<std::uint32_t> first_child(layout.node_count);
    std::vector<std::uint32_t> number(layout.node_count);
    nrv::companion_check::IndexNodes(layout, first_child.data(), number.data());
    struct Step {
        std::uint32_t node;
        std::size_t depth;
    };
    std::vector<Step> stack;
    for (std::uint32_t k = 0; k < nrv::companion_check::ChildCount(layout, 0); ++k) {
        stack.push_back({first_child[0] + k, 1});
    }
    std::vector<char16_t> units;
    constexpr std::uint32_t kMostSequences = 512;
    std::uint32_t sequences = 0;
    while (!stack.empty() && sequences < kMostSequences) {
        const Step step = stack.back();
        stack.pop_back();
        units.resize(step.depth - 1);
        units.push_back(nrv::companion_check::NodeUnit(layout, step.node));
        for (std::uint32_t k = 0; k < nrv::companion_check::ChildCount(layout, step.node); ++k) {
            stack.push_back({first_child[step.node] + k, step.depth + 1});
        }
        if (number[step.node] == nrv::companion_check::kNoSequence) continue;
        ++sequences;
        std::vector<char16_t> text;
        for (char16_t u : units) {
            text.push_back(u);
            const bool high = u >= 0xD800 && u <= 0xDBFF;
            if (selectors && !high) text.push_back(format::kPresentationSelector);
        }
        nrv::SequenceMatch match;
        FUZZ_CHECK_NOTE(find(file, text, &match), "a sequence's own units found no sequence");
        // The sequence itself covers the whole text, U+FE0F included.
        FUZZ_CHECK(match.length == text.size());
    }
    // Texts of the node units from every node on, as they lie in the file.
    constexpr std::uint32_t kMostStarts = 256;
    for (std::uint32_t at = 0; at < layout.node_count && at < kMostStarts; ++at) {
        std::vector<char16_t> text;
        for (std::uint32_t k = at; k < layout.node_count && k < at + 300; ++k) {
            text.push_back(nrv::companion_check::NodeUnit(layout, k));
        }
        nrv::SequenceMatch match;
        find(file, text, &match);
    }
    for (nrv::CompanionText t :
         {nrv::CompanionText::RepeatTemplate, nrv::CompanionText::DecimalSeparator,
          nrv::CompanionText::DecimalWord, nrv::CompanionText::GroupSeparator}) {
        const std::size_t n = nrv::CompanionTextLength(file, t);
        auto* out = static_cast<char16_t*>(std::malloc(n == 0 ? 1 : n * sizeof(char16_t)));
        FUZZ_CHECK(out != nullptr);
        nrv::CopyCompanionText(file, t, out);
        std::free(out);
    }
    const nrv::Grouping grouping = nrv::CompanionGrouping(file);
    FUZZ_CHECK(grouping.primary <= format::kLargestGroup &&
               grouping.secondary <= format::kLargestGroup);
    // Each plural form's template into exactly its room, and its rule's
    // conditions, which any count may be tried against.
    std::uint32_t conditions = 0;
    FUZZ_CHECK(nrv::PluralFormCount(file) <= format::kMostPluralForms);
    for (std::uint32_t i = 0; i < nrv::PluralFormCount(file); ++i) {
        FUZZ_CHECK(nrv::PluralFormCategory(file, i) < nrv::plural_rule::Other);
        const std::size_t n = nrv::PluralTemplateLength(file, i);
        auto* out = static_cast<char16_t*>(std::malloc(n == 0 ? 1 : n * sizeof(char16_t)));
        FUZZ_CHECK(out != nullptr);
        nrv::CopyPluralTemplate(file, i, out);
        std::free(out);
        const std::uint32_t count = nrv::PluralConditionCount(file, i);
        conditions += count;
        FUZZ_CHECK(count > 0 && conditions <= format::kMostPluralConditions);
        std::vector<nrv::plural_rule::Condition> rule(count);
        nrv::CopyPluralConditions(file, i, rule.data());
        for (std::uint64_t c : {0ull, 1ull, 2ull, 21ull, 112ull, 1000000ull, ~0ull}) {
            static_cast<void>(nrv::plural_rule::Holds(rule.data(), rule.size(), c));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    const std::size_t file_size = in.remaining();
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(file_size == 0 ? 1 : file_size));
    FUZZ_CHECK(bytes != nullptr);
    if (file_size > 0) std::memcpy(bytes, in.here(), file_size);
    if ((control.own_bits & 4) != 0) {
        make_valid_frame(bytes, file_size, (control.own_bits & 2) != 0);
    }

    reset_state();
    const std::uint64_t baseline = nrv::allocation_counters().live_blocks;
    arm(control);
    const nrv::CompanionOpening opening = nrv::OpenCompanionBytes(bytes, file_size);
    disarm();
    FUZZ_CHECK((opening.file != nullptr) == (opening.outcome == nrv::CompanionOpening::Ready));
    FUZZ_CHECK(opening.outcome != nrv::CompanionOpening::NoMemory || control.failures);
    if (opening.file != nullptr) check_file(*opening.file, bytes, (control.own_bits & 1) != 0);
    nrv::DestroyCompanionFile(opening.file);
    check_holdings(baseline);
    reset_state();
    std::free(bytes);
    return 0;
}
