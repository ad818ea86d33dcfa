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

// The pieces of each name that a word list of it would hold, joined by
// single blanks; none for a name that must stay literal.
using Pieces = std::vector<std::optional<std::vector<std::u16string>>>;

// Every name's words, as split_words gives them: the character data file's
// pieces.
Pieces WordPieces(const std::vector<std::u16string>& names);

// Every name's words, with the pairs of neighbouring pieces that at least
// least_pairs places of the names share joined into one piece (a word of
// the dictionary may hold blanks), repeatedly, the most frequent pair first
// and ties to the pair whose texts sort first: "medium skin tone" becomes
// one piece in a file of many such names.  The pieces depend on the names
// alone.
Pieces PhrasePieces(const std::vector<std::u16string>& names, std::size_t least_pairs);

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

// The same over pieces given for each name (pieces[i] joined by single
// blanks must be names[i]).
DictionaryChoice ChooseDictionaryOfPieces(const std::vector<std::u16string>& names,
                                          const Pieces& pieces, std::size_t first_word_unit,
                                          std::size_t max_first_unit);

}  // namespace nrv::data_writer
