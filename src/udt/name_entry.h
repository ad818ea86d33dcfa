// The one walk over a name entry of a character data file.  It makes every
// bounds check an entry needs, once, and hands what it finds to a visitor:
// the units of a literal, or the words of a word list one by one, and the
// first fault, after which it ends.  The library measures and copies names
// with it, in place in its view; the data file reader decodes them with it
// and words the faults for its report.
//
// This header depends on nothing but the standard library and the layout.
#pragma once

#include <cstdint>

#include "udt/udt_format.h"

namespace nrv::name_entry {

// The two regions an entry is read from: the dictionary section from its
// head on, and the name pool up to the end of the content.
struct Regions {
    const std::uint8_t* dictionary = nullptr;
    std::uint64_t dictionary_bytes = 0;
    const std::uint8_t* pool = nullptr;
    std::uint64_t pool_bytes = 0;
};

// What ended a walk early, with the value a fault is told with.
enum class Fault {
    OutsidePool,         // the entry's head lies outside the pool (the offset)
    NoLength,            // the head's count is 0 (the head)
    PastPool,            // the entry runs past the pool (the head)
    WordOutside,         // a word index names no word of the dictionary (the index)
    EmptyWord,           // a word's count is 0 (the index)
    WordPastDictionary,  // a word runs past the dictionary (the index)
};

inline std::uint16_t unit_at(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A run of little-endian units in place: a literal's, or one word's.
struct Units {
    const std::uint8_t* at;
    std::uint64_t count;
    char16_t operator[](std::uint64_t i) const {
        return static_cast<char16_t>(unit_at(at + 2 * i));
    }
};

// What a visitor does where it does not say otherwise.  A visitor also has
//   bool literal(Units)                    the units of a literal entry
//   bool word(std::uint16_t index, Units)  each word of a word list, in order
// literal, word and blank return false to end the walk there (a copy that
// reached its limit, say); the walk then reads nothing more.
struct Visitor {
    // A word list of this many words begins.
    void list(std::uint64_t /*words*/) {}
    // The blank between two words.
    bool blank() { return true; }
    // The fault that ends the walk.
    void fault(Fault /*fault*/, std::uint32_t /*value*/) {}
};

// Walks the entry at offset (in units from the pool's start).  True unless a
// fault ended the walk; a visitor that stops early has seen no fault.  Each
// word is checked before any of it is handed over, and the blank before a
// word comes only once the word has passed.
template <class V>
bool Walk(const Regions& regions, std::uint32_t offset, V& visitor) {
    const std::uint64_t at = 2 * std::uint64_t{offset};
    if (at + 2 > regions.pool_bytes) {
        visitor.fault(Fault::OutsidePool, offset);
        return false;
    }
    const std::uint8_t* entry = regions.pool + at;
    const std::uint16_t head = unit_at(entry);
    const std::uint64_t count = head & udt_format::kCountMask;
    if (count == 0 || 2 * count > regions.pool_bytes - at) {
        visitor.fault(count == 0 ? Fault::NoLength : Fault::PastPool, head);
        return false;
    }
    if ((head & udt_format::kLiteralBit) != 0) {
        visitor.literal(Units{entry + 2, count - 1});
        return true;
    }

    visitor.list(count - 1);
    for (std::uint64_t k = 1; k < count; ++k) {
        const std::uint16_t index = unit_at(entry + 2 * k);
        const std::uint64_t word_at = 2 * std::uint64_t{index};
        if (index < udt_format::kFirstWordIndex || word_at + 2 > regions.dictionary_bytes) {
            visitor.fault(Fault::WordOutside, index);
            return false;
        }
        const std::uint8_t* word = regions.dictionary + word_at;
        const std::uint64_t units = unit_at(word);
        if (units == 0 || word_at + 2 * units > regions.dictionary_bytes) {
            visitor.fault(units == 0 ? Fault::EmptyWord : Fault::WordPastDictionary, index);
            return false;
        }
        if (k > 1 && !visitor.blank()) return true;
        if (!visitor.word(index, Units{word + 2, units - 1})) return true;
    }
    return true;
}

}  // namespace nrv::name_entry
