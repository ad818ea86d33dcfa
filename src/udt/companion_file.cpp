// The companion file: opened and checked once, then only read.
#include "udt/companion_file.h"

#include <cstdint>
#include <new>

#include "platform/allocator.h"
#include "platform/platform.h"
#include "udt/file_head.h"

namespace nrv {

struct CompanionFile {
    platform::Handle file = platform::kNoHandle;
    platform::Handle mapping = platform::kNoHandle;
    const std::uint8_t* view = nullptr;  // null for bytes the file does not own
    std::size_t view_length = 0;
    companion_check::Layout layout;
    // For each node, where its children begin and the sequence it ends
    // (companion_check::IndexNodes); one block of 2 * node_count entries.
    std::uint32_t* first_child = nullptr;
    std::uint32_t* sequence = nullptr;
    // Bit u is set when some sequence begins with unit u: the quick "no"
    // for every other unit, which is nearly every unit of a text.
    std::uint64_t first_units[65536 / 64] = {};
};

namespace {

using companion_check::ChildCount;
using companion_check::Layout;
using companion_check::NodeUnit;
using namespace companion_format;

bool is_high(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

CompanionFile* new_file() {
    void* block = allocate(sizeof(CompanionFile));
    return block == nullptr ? nullptr : new (block) CompanionFile;
}

// Validates the bytes into file and indexes the nodes and the first units;
// the outcome.
CompanionOpening::Outcome check_and_index(CompanionFile& file, const std::uint8_t* bytes,
                                          std::size_t readable, std::uint64_t size,
                                          companion_check::Fault* fault) {
    if (!companion_check::Validate(bytes, readable, size, &file.layout, fault)) {
        return CompanionOpening::Invalid;
    }
    const std::size_t nodes = file.layout.node_count;
    // Four bytes a node in the file, eight here: a 32-bit process may not
    // be able to count them.
    const std::uint64_t bytes_needed = std::uint64_t{2} * nodes * sizeof(std::uint32_t);
    if (bytes_needed > SIZE_MAX) return CompanionOpening::NoMemory;
    void* block = allocate(static_cast<std::size_t>(bytes_needed));
    if (block == nullptr) return CompanionOpening::NoMemory;
    file.first_child = static_cast<std::uint32_t*>(block);
    file.sequence = file.first_child + nodes;
    companion_check::IndexNodes(file.layout, file.first_child, file.sequence);
    for (std::uint32_t k = 0; k < ChildCount(file.layout, 0); ++k) {
        const char16_t u = NodeUnit(file.layout, 1 + k);
        file.first_units[u >> 6] |= std::uint64_t{1} << (u & 63);
    }
    return CompanionOpening::Ready;
}

// The child of node whose unit is unit; 0 (the root, no one's child) for none.
std::uint32_t child_of(const CompanionFile& file, std::uint32_t node, char16_t unit) {
    std::uint32_t low = file.first_child[node];
    std::uint32_t high = low + ChildCount(file.layout, node);
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const char16_t u = NodeUnit(file.layout, middle);
        if (u == unit) return middle;
        if (u < unit) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return 0;
}

// The name entry's units, counted or copied.
struct NameCopy : name_entry::Visitor {
    char16_t* out = nullptr;  // null: count only
    std::size_t units = 0;

    bool literal(name_entry::Units run) {
        if (out != nullptr) {
            for (std::uint64_t i = 0; i < run.count; ++i) out[units + i] = run[i];
        }
        units += static_cast<std::size_t>(run.count);
        return true;
    }
    bool word(std::uint16_t, name_entry::Units run) { return literal(run); }
    bool blank() {
        if (out != nullptr) out[units] = u' ';
        ++units;
        return true;
    }
};

// A malformed entry is measured first and so reads as empty, never in part.
std::size_t name_length(const CompanionFile& file, std::uint32_t position) {
    NameCopy count;
    if (!name_entry::Walk(file.layout.names, position, count)) return 0;
    return count.units;
}

void copy_name(const CompanionFile& file, std::uint32_t position, char16_t* out) {
    if (name_length(file, position) == 0) return;
    NameCopy copy;
    copy.out = out;
    name_entry::Walk(file.layout.names, position, copy);
}

}  // namespace

CompanionOpening OpenCompanionFile(const char16_t* path) {
    CompanionOpening opening;
    if (path == nullptr) return opening;
    CompanionFile* file = new_file();
    if (file == nullptr) {
        opening.outcome = CompanionOpening::NoMemory;
        return opening;
    }
    file->file = platform::OpenFileForRead(path);
    if (file->file == platform::kNoHandle) {
        // Nothing there is a language without a companion; something there
        // that cannot be opened (a folder, a file without read access) is a
        // fault of the data folder.
        opening.outcome =
            platform::PathExists(path) ? CompanionOpening::Unreadable : CompanionOpening::Missing;
        DestroyCompanionFile(file);
        return opening;
    }
    std::uint64_t size = 0;
    if (!platform::FileSize(file->file, &size)) size = 0;
    const std::uint64_t wanted = BytesToView(file->file, size, kHeadLength, kContentLengthOffset,
                                             kTrailerLength, udt_format::kLargestFile);
    file->mapping = size == 0 ? platform::kNoHandle : platform::CreateReadOnlyMapping(file->file);
    if (file->mapping != platform::kNoHandle) {
        file->view = platform::MapReadOnlyView(file->mapping, wanted, &file->view_length);
    }
    if (file->view == nullptr && size != 0) {
        opening.outcome = CompanionOpening::Unreadable;
        DestroyCompanionFile(file);
        return opening;
    }
    // An empty file is judged as bytes, and fails the size check; a view
    // shorter than wanted (the file shrank) is judged as the whole file.
    const std::size_t readable =
        wanted < file->view_length ? static_cast<std::size_t>(wanted) : file->view_length;
    opening.outcome = check_and_index(*file, file->view, readable,
                                      readable < wanted ? readable : size, &opening.fault);
    if (opening.outcome != CompanionOpening::Ready) {
        DestroyCompanionFile(file);
        return opening;
    }
    opening.file = file;
    return opening;
}

CompanionOpening OpenCompanionBytes(const std::uint8_t* bytes, std::size_t size) {
    CompanionOpening opening;
    CompanionFile* file = new_file();
    if (file == nullptr) {
        opening.outcome = CompanionOpening::NoMemory;
        return opening;
    }
    opening.outcome = check_and_index(*file, bytes, size, size, &opening.fault);
    if (opening.outcome != CompanionOpening::Ready) {
        DestroyCompanionFile(file);
        return opening;
    }
    opening.file = file;
    return opening;
}

void DestroyCompanionFile(CompanionFile* file) {
    if (file == nullptr) return;
    if (file->view != nullptr) platform::UnmapView(file->view, file->view_length);
    if (file->mapping != platform::kNoHandle) platform::CloseMapping(file->mapping);
    if (file->first_child != nullptr) release(file->first_child);
    if (file->file != platform::kNoHandle) platform::CloseFile(file->file);
    file->~CompanionFile();
    release(file);
}

// From the root, each step goes to the child of the text's next unit,
// skipping a U+FE0F of the text between two code points; a marked node on
// the way is the longest match so far.  At most 255 steps of one binary
// search each.
bool FindLongestSequence(const CompanionFile& file, const char16_t* text, std::size_t available,
                         SequenceMatch* match) {
    if (available < kShortestSequence) return false;
    const char16_t first = text[0];
    if ((file.first_units[first >> 6] & (std::uint64_t{1} << (first & 63))) == 0) return false;

    std::uint32_t node = 0;
    std::size_t at = 0;
    std::uint32_t best = companion_check::kNoSequence;
    std::size_t best_end = 0;
    for (;;) {
        if (at > 0 && file.sequence[node] != companion_check::kNoSequence) {
            best = file.sequence[node];
            best_end = at;
        }
        if (ChildCount(file.layout, node) == 0) break;
        if (at > 0 && !is_high(text[at - 1])) {
            while (at < available && text[at] == kPresentationSelector) ++at;
        }
        if (at >= available) break;
        node = child_of(file, node, text[at]);
        if (node == 0) break;
        ++at;
    }
    if (best == companion_check::kNoSequence) return false;
    if (best_end < available && text[best_end] == kPresentationSelector) ++best_end;
    const companion_check::ClassAndFlags kind = companion_check::ClassOf(file.layout, best);
    match->length = static_cast<std::uint32_t>(best_end);
    match->char_class = kind.char_class;
    match->flags = kind.flags;
    match->name = companion_check::FirstName(file.layout, best);
    match->second_name = companion_check::SecondName(file.layout, best);
    return true;
}

std::size_t SequenceNameLength(const CompanionFile& file, const SequenceMatch& match) {
    return name_length(file, match.name);
}

void CopySequenceName(const CompanionFile& file, const SequenceMatch& match, char16_t* out) {
    copy_name(file, match.name, out);
}

std::size_t CompanionTextLength(const CompanionFile& file, CompanionText which) {
    const std::uint32_t position = file.layout.texts[static_cast<int>(which)];
    return position == kNoText ? 0 : name_length(file, position);
}

void CopyCompanionText(const CompanionFile& file, CompanionText which, char16_t* out) {
    const std::uint32_t position = file.layout.texts[static_cast<int>(which)];
    if (position != kNoText) copy_name(file, position, out);
}

Grouping CompanionGrouping(const CompanionFile& file) {
    return {file.layout.primary, file.layout.secondary};
}

std::uint32_t PluralFormCount(const CompanionFile& file) {
    return file.layout.plural_form_count;
}

plural_rule::Category PluralFormCategory(const CompanionFile& file, std::uint32_t i) {
    return companion_check::PluralFormCategory(file.layout, i);
}

std::size_t PluralTemplateLength(const CompanionFile& file, std::uint32_t i) {
    return name_length(file, companion_check::PluralFormTemplate(file.layout, i));
}

void CopyPluralTemplate(const CompanionFile& file, std::uint32_t i, char16_t* out) {
    copy_name(file, companion_check::PluralFormTemplate(file.layout, i), out);
}

std::uint32_t PluralConditionCount(const CompanionFile& file, std::uint32_t i) {
    return companion_check::PluralFormConditions(file.layout, i);
}

void CopyPluralConditions(const CompanionFile& file, std::uint32_t i, plural_rule::Condition* out) {
    std::uint32_t first = 0;
    for (std::uint32_t j = 0; j < i; ++j) first += PluralConditionCount(file, j);
    for (std::uint32_t k = 0; k < PluralConditionCount(file, i); ++k) {
        out[k] = companion_check::PluralCondition(file.layout, first + k);
    }
}

}  // namespace nrv
