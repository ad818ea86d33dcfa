// Which words go into a data file's dictionary, and which names are stored
// as lists of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nrv::data_writer {

// The words of a name that can be stored as a word list: the pieces between
// single blanks.  None for a name that a list cannot give back exactly: the
// empty name, and names with a leading or trailing blank or two blanks in a
// row.
std::optional<std::vector<std::u16string>> split_words(const std::u16string& name);

struct DictionaryChoice {
    std::vector<std::u16string> words;  // in the order they are written
    std::vector<bool> as_word_list;     // for each name given
};

// Chooses the dictionary for a set of distinct names so that the
// dictionary and the name entries together are small: starting from every
// word of every name that a list would shorten, it drops, one at a time,
// the word whose removal shrinks the file most (its cost, and that of any
// word left unused, against the names that must turn literal), until no
// removal helps; words whose entries would begin beyond max_first_unit units
// into the section are dropped too.  When the result is no smaller than all
// names literal, the dictionary is empty.  Ties go to the word that sorts
// first, so the choice depends on the names alone.
DictionaryChoice ChooseDictionary(const std::vector<std::u16string>& names,
                                  std::size_t first_word_unit, std::size_t max_first_unit);

}  // namespace nrv::data_writer
