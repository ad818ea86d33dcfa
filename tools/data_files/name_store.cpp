/*
 * Turns a dictionary choice into bytes in two steps: write_dictionary lays the words out and notes
 * each word's index, and write_pool then writes names as literals or as lists of those indexes, so
 * it needs the finished dictionary.
 */
#include "name_store.h"

#include "udt/udt_format.h"

namespace nrv::data_writer {

namespace layout = udt_format;

Dictionary write_dictionary(const DictionaryChoice& choice) {
    Dictionary dictionary;
    std::size_t unit = layout::kFirstWordIndex;
    for (const std::u16string& word : choice.words) {
        dictionary.word_index.emplace(word, static_cast<std::uint16_t>(unit));
        dictionary.bytes.u16(static_cast<std::uint16_t>(word.size() + 1));
        dictionary.bytes.units(word);
        // A word takes one unit for its length and then its text, and the index counts both: after
        // a word of 3 units the next index is 4 higher.
        unit += word.size() + 1;
    }
    return dictionary;
}

Pool write_pool(const std::vector<std::u16string>& names, const DictionaryChoice& choice,
                const Dictionary& dictionary, const Pieces* pieces) {
    Pool pool;
    pool.name_offset.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        pool.literal_bytes += 2 * (names[i].size() + 1);
        // The offset counts 16-bit units, so 10 bytes written so far give 5.
        pool.name_offset[i] = static_cast<std::uint32_t>(pool.bytes.str().size() / 2);
        if (choice.as_word_list[i]) {
            const std::vector<std::u16string> words =
                pieces != nullptr ? *(*pieces)[i] : *split_words(names[i]);
            pool.bytes.u16(static_cast<std::uint16_t>(words.size() + 1));
            for (const std::u16string& word : words) pool.bytes.u16(dictionary.word_index.at(word));
            ++pool.word_lists;
        } else {
            pool.bytes.u16(static_cast<std::uint16_t>(layout::kLiteralBit | (names[i].size() + 1)));
            pool.bytes.units(names[i]);
        }
    }
    return pool;
}

}  // namespace nrv::data_writer
