/*
 * Turns character records into the bytes of a data file: sorted records, a word dictionary and a
 * pool of names between a head and a trailer. All names are collected first, because the
 * dictionary is chosen for the whole set. Writing the dictionary gives each word its index,
 * writing the pool uses these indexes and gives each name its offset, and the records are then
 * written with the offsets. Nothing reaches the disk until the complete string exists.
 */
#include "data_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "atomic_file.h"
#include "dictionary_choice.h"
#include "udt/udt_format.h"

namespace nrv::data_writer {
namespace {

namespace layout = udt_format;

// Collects the output with the low byte first, whatever the byte order of the machine: u16(0x1234)
// appends 34 12. str() gives the buffer itself, so that whole sections can be appended and the
// result moved out.
class Bytes {
public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void zeros(std::size_t n) { out_.append(n, '\0'); }
    void units(const std::u16string& text) {
        for (char16_t unit : text) u16(static_cast<std::uint16_t>(unit));
    }
    std::string& str() { return out_; }

private:
    std::string out_;
};

std::string hex_code(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

std::uint16_t check_word(const std::string& content) {
    return layout::CheckWordSum(reinterpret_cast<const std::uint8_t*>(content.data()),
                                content.size());
}

// Sorts a copy and leaves the source as it is. Sorting brings equal codes together, so comparing
// neighbours finds every duplicate.
std::vector<DataFileRecord> sorted_records(const DataFileSource& source) {
    std::vector<DataFileRecord> records = source.records;
    std::stable_sort(records.begin(), records.end(),
                     [](const DataFileRecord& a, const DataFileRecord& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i].code == records[i - 1].code) {
            throw DataFileError("record code " + hex_code(records[i].code) +
                                " appears twice; give each code one record");
        }
    }
    return records;
}

}  // namespace

std::string WriteDataFile(const DataFileSource& source, WriteStats* stats) {
    const std::vector<DataFileRecord> records = sorted_records(source);

    // Distinct names in the order the records first use them.
    std::vector<std::u16string> names;
    std::map<std::u16string, std::size_t> name_index;
    for (const DataFileRecord& record : records) {
        // Both names go through the same index, so a name used twice, even within one record, has
        // one entry in the pool.
        for (const std::u16string* name : {&record.first_name, &record.second_name}) {
            if (name->size() > kLongestName) {
                throw DataFileError("a name of record " + hex_code(record.code) + " has " +
                                    std::to_string(name->size()) + " units; at most " +
                                    std::to_string(kLongestName) + " fit");
            }
            if (name_index.emplace(*name, names.size()).second) names.push_back(*name);
        }
    }

    const DictionaryChoice choice = ChooseDictionary(names, layout::kFirstWordIndex,
                                                      layout::kLastWordIndex);
    std::map<std::u16string, std::uint16_t> word_index;
    Bytes dictionary;
    // Words are numbered by the unit at which their entry begins, not by their count: a word of 5
    // units fills 6 with its length, so the next word's index is 6 higher.
    std::size_t unit = layout::kFirstWordIndex;
    for (const std::u16string& word : choice.words) {
        word_index.emplace(word, static_cast<std::uint16_t>(unit));
        // The stored length counts its own unit as well as the text.
        dictionary.u16(static_cast<std::uint16_t>(word.size() + 1));
        dictionary.units(word);
        unit += word.size() + 1;
    }

    Bytes pool;
    std::vector<std::uint32_t> name_offset(names.size());
    std::uint64_t literal_pool_bytes = 0;
    std::size_t word_lists = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        literal_pool_bytes += 2 * (names[i].size() + 1);
        // Offsets count 16-bit units. The pool is filled with whole units only, so its byte size
        // divides evenly by 2.
        name_offset[i] = static_cast<std::uint32_t>(pool.str().size() / 2);
        if (choice.as_word_list[i]) {
            // The choice must mark only names that split_words can split, and every resulting word
            // must be in the dictionary; at() throws otherwise. A list of two words takes 6 bytes,
            // where "grinning face" as literal text takes 28.
            const std::vector<std::u16string> words = *split_words(names[i]);
            pool.u16(static_cast<std::uint16_t>(words.size() + 1));
            for (const std::u16string& word : words) pool.u16(word_index.at(word));
            ++word_lists;
        } else {
            // The literal bit in the length unit is what tells text from a word list.
            pool.u16(static_cast<std::uint16_t>(layout::kLiteralBit | (names[i].size() + 1)));
            pool.units(names[i]);
        }
    }

    // Widened before the multiplication, so that the product cannot wrap where size_t has 32 bits
    // and the size check below sees the true length.
    const std::uint64_t records_length =
        layout::kRecordsHeadLength + std::uint64_t{layout::kRecordLength} * records.size();
    const std::uint64_t dictionary_length = layout::kDictionaryHeadLength + dictionary.str().size();
    const std::uint64_t content_length =
        layout::kFileHeadLength + records_length + dictionary_length + pool.str().size();
    if (content_length + layout::kTrailerLength > layout::kLargestFile) {
        throw DataFileError("the data file would have " + std::to_string(content_length + layout::kTrailerLength) +
                            " bytes; at most 4294967295 fit");
    }

    Bytes file;
    file.u16(source.version);
    file.zeros(2);
    file.u32(static_cast<std::uint32_t>(content_length));
    file.zeros(8);
    file.zeros(4);
    // This length and the dictionary's below include the heads of their sections.
    file.u32(static_cast<std::uint32_t>(records_length));
    file.zeros(8);
    for (const DataFileRecord& record : records) {
        // A record takes 4 + 1 + 1 + 4 + 4 = 14 bytes, with no padding, and the records stand in
        // ascending order of code.
        file.u32(record.code);
        file.u8(record.flags);
        file.u8(record.char_class);
        file.u32(name_offset[name_index.at(record.first_name)]);
        file.u32(name_offset[name_index.at(record.second_name)]);
    }
    file.zeros(4);
    file.u32(static_cast<std::uint32_t>(dictionary_length));
    file.str() += dictionary.str();
    file.str() += pool.str();

    // The sum must be taken here, before the trailer that carries it is appended.
    const std::uint16_t check = check_word(file.str());
    file.zeros(2);
    file.u16(check);
    file.zeros(12);

    if (stats != nullptr) {
        stats->file_size = file.str().size();
        // The size with every name literal: a file of 1000 bytes with a dictionary of 100, a pool
        // of 300 and 450 literal bytes would have 1050, so 50 are saved. The subtraction stays at
        // or above 0 because the choice falls back to an empty dictionary when words would not
        // pay.
        const std::uint64_t all_literal =
            file.str().size() - dictionary.str().size() - pool.str().size() + literal_pool_bytes;
        stats->dictionary_savings = all_literal - file.str().size();
        stats->name_entries = names.size();
        stats->word_list_entries = word_lists;
        stats->dictionary_words = choice.words.size();
    }
    return std::move(file.str());
}

void WriteDataFileAtomically(const DataFileSource& source, const std::filesystem::path& target,
                             WriteStats* stats) {
    const std::string bytes = WriteDataFile(source, stats);
    try {
        WriteFileAtomically(target, bytes);
    } catch (const FileWriteError& error) {
        throw DataFileError(error.what());
    }
}

}  // namespace nrv::data_writer
