/*
 * Builds a character data file in memory from a source's records and writes it to disk atomically.
 * The records are sorted by code and their names reduced to a distinct list; the dictionary is
 * chosen from that list, its words and the name pool are written from the choice, and the file is
 * assembled last, once all lengths are known. A name's place in the distinct list ties the steps
 * together, since it also indexes the pool's offsets. Input that does not fit the format's limits
 * checked here raises DataFileError before the target is touched.
 */
#include "data_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "atomic_file.h"
#include "dictionary_choice.h"
#include "name_store.h"
#include "udt/udt_format.h"

namespace nrv::data_writer {
namespace {

namespace layout = udt_format;

// Pads to four digits but does not cut longer codes: 0x41 gives 0x0041, 0x1F600 stays 0x1F600.
std::string hex_code(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

std::uint16_t check_word(const std::string& content) {
    return layout::CheckWordSum(reinterpret_cast<const std::uint8_t*>(content.data()),
                                content.size());
}

// Sorts a copy, so the source may list its records in any order. Sorting puts equal codes side by
// side, so comparing neighbours finds every duplicate: 5, 3, 5 becomes 3, 5, 5 and throws. The
// strictly ascending result is what the reader's codes test demands.
std::vector<DataFileRecord> sorted_records(const DataFileSource& source) {
    std::vector<DataFileRecord> records = source.records;
    std::stable_sort(
        records.begin(), records.end(),
        [](const DataFileRecord& a, const DataFileRecord& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i].code == records[i - 1].code) {
            throw DataFileError("record code " + hex_code(records[i].code) +
                                " appears twice; give each code one record");
        }
    }
    return records;
}

// The distinct names in the order the records first use them, each with its
// place in that order.
struct Names {
    std::vector<std::u16string> list;
    std::map<std::u16string, std::size_t> index;
};

Names distinct_names(const std::vector<DataFileRecord>& records) {
    Names names;
    for (const DataFileRecord& record : records) {
        for (const std::u16string* name : {&record.first_name, &record.second_name}) {
            if (name->size() > kLongestName) {
                throw DataFileError("a name of record " + hex_code(record.code) + " has " +
                                    std::to_string(name->size()) + " units; at most " +
                                    std::to_string(kLongestName) + " fit");
            }
            // The size is taken before the push, so it is the place the name is about to get.
            // Names A, B, A give the list A, B with places 0 and 1. An empty name is entered like
            // any other.
            if (names.index.emplace(*name, names.list.size()).second) names.list.push_back(*name);
        }
    }
    return names;
}

// The head, the records section and the dictionary's head and words, then
// the pool, then the trailer with the check word of all before it.
std::string write_file(std::uint16_t version, const std::vector<DataFileRecord>& records,
                       const Names& names, const Dictionary& dictionary, const Pool& pool) {
    // Each section's length includes its own head, so 3 records give 16 + 14 × 3 = 58. The sums
    // are made in 64 bits so that an oversized file is caught below instead of wrapping; after
    // that check the casts to 32 bits lose nothing.
    const std::uint64_t records_length =
        layout::kRecordsHeadLength + std::uint64_t{layout::kRecordLength} * records.size();
    const std::uint64_t dictionary_length =
        layout::kDictionaryHeadLength + dictionary.bytes.view().size();
    const std::uint64_t content_length =
        layout::kFileHeadLength + records_length + dictionary_length + pool.bytes.view().size();
    if (content_length + layout::kTrailerLength > layout::kLargestFile) {
        throw DataFileError("the data file would have " +
                            std::to_string(content_length + layout::kTrailerLength) +
                            " bytes; at most 4294967295 fit");
    }

    // Every field at its offset in a region of zeros: what no reader
    // interprets stays 0.
    Bytes file;
    file.region(layout::kRecordsOffset);  // the file head and the records section's head
    file.put_u16(layout::kVersionOffset, version);
    file.put_u32(layout::kContentLengthOffset, static_cast<std::uint32_t>(content_length));
    file.put_u32(layout::kRecordsLengthOffset, static_cast<std::uint32_t>(records_length));
    for (const DataFileRecord& record : records) {
        const std::size_t at = file.region(layout::kRecordLength);
        file.put_u32(at + layout::kRecordCodeOffset, record.code);
        file.put_u8(at + layout::kRecordFlagsOffset, record.flags);
        file.put_u8(at + layout::kRecordClassOffset, record.char_class);
        file.put_u32(at + layout::kRecordFirstNameOffset,
                     pool.name_offset[names.index.at(record.first_name)]);
        file.put_u32(at + layout::kRecordSecondNameOffset,
                     pool.name_offset[names.index.at(record.second_name)]);
    }
    const std::size_t dictionary_at = file.region(layout::kDictionaryHeadLength);
    file.put_u32(dictionary_at + layout::kDictionaryLengthOffset,
                 static_cast<std::uint32_t>(dictionary_length));
    // The reader takes the pool to begin where the dictionary's length ends, so nothing may come
    // between the two.
    file.str() += dictionary.bytes.view();
    file.str() += pool.bytes.view();

    // Must be taken before the trailer is added, because the reader sums only the content's bytes.
    const std::uint16_t check = check_word(file.str());
    const std::size_t trailer_at = file.region(layout::kTrailerLength);
    file.put_u16(trailer_at + layout::kCheckWordOffset, check);
    return std::move(file.str());
}

}  // namespace

std::string WriteDataFile(const DataFileSource& source, WriteStats* stats) {
    const std::vector<DataFileRecord> records = sorted_records(source);
    const Names names = distinct_names(records);
    const DictionaryChoice choice =
        ChooseDictionary(names.list, layout::kFirstWordIndex, layout::kLastWordIndex);
    const Dictionary dictionary = write_dictionary(choice);
    const Pool pool = write_pool(names.list, choice, dictionary);
    std::string file = write_file(source.version, records, names, dictionary, pool);

    if (stats != nullptr) {
        stats->file_size = file.size();
        // The size with every name spelled out: the dictionary's words and the pool are replaced
        // by the literal bytes. With a file of 1000, words of 100, a pool of 300 and 450 literal
        // bytes, that is 1050, a saving of 50.
        const std::uint64_t all_literal = file.size() - dictionary.bytes.view().size() -
                                          pool.bytes.view().size() + pool.literal_bytes;
        stats->dictionary_savings = all_literal - file.size();
        stats->name_entries = names.list.size();
        stats->word_list_entries = pool.word_lists;
        stats->dictionary_words = choice.words.size();
    }
    return file;
}

void WriteBytesAtomically(const std::filesystem::path& target, std::string_view bytes) {
    try {
        WriteFileAtomically(target, bytes);
    } catch (const FileWriteError& error) {
        throw DataFileError(error.what());
    }
}

// The whole file is built before the write begins, so a refused source leaves the target alone.
// The stats are already filled if the write itself then fails.
void WriteDataFileAtomically(const DataFileSource& source, const std::filesystem::path& target,
                             WriteStats* stats) {
    WriteBytesAtomically(target, WriteDataFile(source, stats));
}

}  // namespace nrv::data_writer
