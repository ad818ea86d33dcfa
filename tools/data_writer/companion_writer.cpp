/*
 * Builds a companion file as a string in memory from a source's sequences, texts and group sizes,
 * and can then hand it to an atomic file write. The sequences are checked and sorted first; the
 * names are gathered in that order, since the dictionary is chosen from all of them together, and
 * the pool then gives each name an offset. Records are laid out after that, because they point
 * into the units and the pool. The head comes later still, as it holds the lengths of the
 * sections, and the check word covers everything before the trailer. Faults are thrown as
 * DataFileError.
 */
#include "companion_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "atomic_file.h"
#include "dictionary_choice.h"
#include "name_store.h"
#include "udt/udt_format.h"

namespace nrv::data_writer {
namespace {

namespace layout = companion_format;

// The fewest places two neighbouring words must share to become one piece:
// fewer give more phrases than the dictionary can hold at a profit (and
// take longer to find); 32 gives the smallest bundled files.
constexpr std::size_t kLeastPhraseUses = 32;

// Pads to four digits and grows beyond that: 0x41 gives U+0041, 0x1F600 gives U+1F600. Even eight
// digits fit in the buffer with the prefix and the terminator.
std::string code_name(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::string sequence_name(const std::vector<std::uint32_t>& codes) {
    std::string text;
    for (std::uint32_t code : codes) {
        if (!text.empty()) text += ' ';
        text += code_name(code);
    }
    return text;
}

// Counts places that do not overlap, since each search resumes behind the part just found. The
// part must not be empty: an empty needle would be found at the same place without end.
std::size_t count_of(const std::u16string& text, const char16_t* part) {
    const std::u16string needle(part);
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::u16string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

// The record pointer leads into the source's own vector, so a Sorted is valid only while that
// source lives and its sequences are not changed.
struct Sorted {
    std::u16string units;
    const SequenceRecord* record;
};

}  // namespace

// A single group size other than 0 already makes the source count as filled; WriteCompanionFile
// then refuses the unpaired size instead of it being dropped in silence.
bool CompanionSource::empty() const {
    return sequences.empty() &&
           std::none_of(std::begin(texts), std::end(texts),
                        [](const std::optional<std::u16string>& t) { return t.has_value(); }) &&
           primary_group == 0 && secondary_group == 0;
}

std::u16string SequenceUnits(const std::vector<std::uint32_t>& codes) {
    if (codes.size() < 2) {
        throw DataFileError("the sequence " + sequence_name(codes) +
                            " has fewer than two code points; give a single code point a "
                            "record of the character data file");
    }
    std::u16string units;
    for (std::uint32_t code : codes) {
        // This must precede the split into surrogates below, whose arithmetic holds only for codes
        // up to U+10FFFF.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            code == layout::kPresentationSelector || udt_format::is_pseudo_code(code)) {
            throw DataFileError("the sequence " + sequence_name(codes) + " holds " +
                                code_name(code) +
                                ", which no sequence holds: give code points up to U+10FFFF "
                                "other than surrogates, the pseudo-codes and U+FE0F");
        }
        // U+1F44D, for example, leaves 0xF44D after the subtraction: its upper bits 0x3D give
        // D83D, its lower ten bits 0x4D give DC4D.
        if (code > 0xFFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    // The limit counts units, not code points, so it can be tested only after the conversion: two
    // code points above U+FFFF already take four units. The record keeps this length in one byte.
    if (units.size() > layout::kLongestSequence) {
        throw DataFileError("the sequence " + sequence_name(codes) + " has " +
                            std::to_string(units.size()) + " UTF-16 units; at most " +
                            std::to_string(layout::kLongestSequence) + " fit");
    }
    return units;
}

// Returns an empty string for a good template and leaves throwing to the caller. A text with
// {count} twice and {name} once is reported as 2 and 1.
std::string RepeatTemplateFault(const std::u16string& text) {
    const std::size_t counts = count_of(text, layout::kCountPart);
    const std::size_t names = count_of(text, layout::kNamePart);
    if (counts == 1 && names == 1) return {};
    return "the repeat template holds {count} " + std::to_string(counts) + " times and {name} " +
           std::to_string(names) + " times; give each exactly once";
}

std::string WriteCompanionFile(const CompanionSource& source, CompanionStats* stats) {
    // The records in ascending order of their units, each sequence once.
    std::vector<Sorted> sorted;
    for (const SequenceRecord& record : source.sequences) {
        sorted.push_back({SequenceUnits(record.codes), &record});
    }
    // The order is that of UTF-16 units, not of code points: a sequence starting with U+1F44D
    // (D83D first) comes before one starting with U+FF01. Equal sequences become neighbours, which
    // the next loop relies on.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Sorted& a, const Sorted& b) { return a.units < b.units; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].units == sorted[i - 1].units) {
            throw DataFileError("the sequence " + sequence_name(sorted[i].record->codes) +
                                " appears twice; give each sequence one record");
        }
    }
    // Both sizes 0 mean no grouping and pass; 3 and 2 pass; 3 and 0 do not, because one size alone
    // is refused.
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

    // The names: the records' in their order, then the texts'.
    std::vector<std::u16string> names;
    std::map<std::u16string, std::size_t> name_index;
    const auto add_name = [&](const std::u16string& name) {
        if (name.size() > kLongestName) {
            throw DataFileError("a name of " + std::to_string(name.size()) + " units; at most " +
                                std::to_string(kLongestName) + " fit");
        }
        // The index is taken before the push, so a new name gets the place it is about to fill.
        // For a known name emplace changes nothing, and its first index stays.
        if (name_index.emplace(name, names.size()).second) names.push_back(name);
    };
    for (const Sorted& s : sorted) {
        add_name(s.record->first_name);
        add_name(s.record->second_name);
    }
    for (const std::optional<std::u16string>& text : source.texts) {
        if (text) add_name(*text);
    }
    // Names of sequences repeat whole phrases ("medium skin tone"), which
    // a word of the dictionary may hold.
    const Pieces pieces = PhrasePieces(names, kLeastPhraseUses);
    const DictionaryChoice choice = ChooseDictionaryOfPieces(
        names, pieces, udt_format::kFirstWordIndex, udt_format::kLastWordIndex);
    const Dictionary dictionary = write_dictionary(choice);
    const Pool pool = write_pool(names, choice, dictionary, &pieces);
    // Only names passed to add_name may be looked up here; at() throws for others.
    const auto position = [&](const std::u16string& name) {
        return pool.name_offset[name_index.at(name)];
    };

    // The units, longest sequences first: one found whole among those
    // written already (a sequence that begins a longer one, say) is not
    // written again.
    std::vector<std::size_t> placing(sorted.size());
    for (std::size_t i = 0; i < placing.size(); ++i) placing[i] = i;
    std::stable_sort(placing.begin(), placing.end(), [&](std::size_t a, std::size_t b) {
        return sorted[a].units.size() > sorted[b].units.size();
    });
    std::u16string units;
    std::vector<std::uint32_t> first_unit(sorted.size());
    for (std::size_t i : placing) {
        // With units AB and ABC, ABC is written at 0 and AB is then found at 0; the other way
        // round both would be written. A match may also straddle two earlier sequences, which
        // serves as well, since a record holds just a start and a length.
        std::size_t at = units.find(sorted[i].units);
        if (at == std::u16string::npos) {
            at = units.size();
            units += sorted[i].units;
        }
        first_unit[i] = static_cast<std::uint32_t>(at);
    }

    Bytes records;
    Bytes seconds;
    std::uint32_t second_count = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const SequenceRecord& r = *sorted[i].record;
        // A record takes 4 + 1 + 1 + 1 + 1 + 4 = 12 bytes; the zero byte puts the name offset at
        // byte 8.
        records.u32(first_unit[i]);
        records.u8(static_cast<std::uint8_t>(sorted[i].units.size()));
        records.u8(r.char_class);
        records.u8(r.flags);
        records.u8(0);
        records.u32(position(r.first_name));
        // A second name gets an entry only where it differs from the first. The entry holds the
        // record's index, and the entries ascend by it because the loop does.
        if (r.second_name != r.first_name) {
            seconds.u32(static_cast<std::uint32_t>(i));
            seconds.u32(position(r.second_name));
            ++second_count;
        }
    }

    const std::uint64_t dictionary_length =
        layout::kDictionaryHeadLength + dictionary.bytes.view().size();
    // Summed in 64 bits so that a total too large for the format is seen here. Past this check the
    // narrowing casts of the lengths below lose nothing.
    const std::uint64_t content_length = layout::kHeadLength + records.view().size() +
                                         seconds.view().size() + 2 * units.size() +
                                         dictionary_length + pool.bytes.view().size();
    if (content_length + layout::kTrailerLength > udt_format::kLargestFile) {
        throw DataFileError("the companion file would have " +
                            std::to_string(content_length + layout::kTrailerLength) +
                            " bytes; at most 4294967295 fit");
    }

    Bytes file;
    for (std::uint8_t byte : layout::kMagic) file.u8(byte);
    file.u16(layout::kVersion);
    file.zeros(2);
    // This length runs from the head to the end of the pool and leaves out the trailer.
    file.u32(static_cast<std::uint32_t>(content_length));
    file.u32(static_cast<std::uint32_t>(sorted.size()));
    file.u32(second_count);
    file.u32(static_cast<std::uint32_t>(units.size()));
    file.u32(static_cast<std::uint32_t>(dictionary_length));
    file.u32(static_cast<std::uint32_t>(pool.bytes.view().size()));
    for (const std::optional<std::u16string>& text : source.texts) {
        // Offset 0 is an ordinary place in the pool, so an absent text needs its own marker.
        file.u32(text ? position(*text) : layout::kNoText);
    }
    file.u8(source.primary_group);
    file.u8(source.secondary_group);
    file.zeros(layout::kHeadLength - layout::kGroupingOffset - 2);
    file.str() += records.view();
    file.str() += seconds.view();
    file.units(units);
    file.zeros(layout::kDictionaryHeadLength);
    file.str() += dictionary.bytes.view();
    file.str() += pool.bytes.view();

    // Taken before the trailer is appended, so the sum covers neither itself nor the zeros around
    // it. The trailer is 2 + 2 + 12 = 16 bytes.
    const std::uint16_t check = udt_format::CheckWordSum(
        reinterpret_cast<const std::uint8_t*>(file.view().data()), file.view().size());
    file.zeros(2);
    file.u16(check);
    file.zeros(12);

    if (stats != nullptr) {
        stats->file_size = file.view().size();
        const std::uint64_t stored = dictionary.bytes.view().size() + pool.bytes.view().size();
        // The sizes are unsigned, so a dictionary that saves nothing must give 0 rather than wrap:
        // 500 literal bytes against 420 stored save 80, against 510 save 0.
        stats->dictionary_savings = pool.literal_bytes > stored ? pool.literal_bytes - stored : 0;
        stats->name_entries = names.size();
        stats->word_list_entries = pool.word_lists;
        stats->dictionary_words = choice.words.size();
    }
    return std::move(file.str());
}

void WriteCompanionFileAtomically(const CompanionSource& source,
                                  const std::filesystem::path& target, CompanionStats* stats) {
    // The whole content exists before the target is touched, so a fault in the source leaves an
    // old file as it was. A failed write is rethrown as DataFileError, which gives callers one
    // type to catch.
    const std::string bytes = WriteCompanionFile(source, stats);
    try {
        WriteFileAtomically(target, bytes);
    } catch (const FileWriteError& error) {
        throw DataFileError(error.what());
    }
}

}  // namespace nrv::data_writer
