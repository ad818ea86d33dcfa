// What the character data file and the companion file write alike: bytes
// in little-endian order, the dictionary's words, and the name pool with
// each name stored once, as a literal or as a list of the dictionary's
// words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dictionary_choice.h"

namespace nrv::data_writer {

class Bytes {
  public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u24(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u8(static_cast<std::uint8_t>(v >> 16));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void zeros(std::size_t n) { out_.append(n, '\0'); }
    // A field at its offset in what is written so far.
    void put_u8(std::size_t at, std::uint8_t v) { out_[at] = static_cast<char>(v); }
    void put_u16(std::size_t at, std::uint16_t v) {
        put_u8(at, static_cast<std::uint8_t>(v));
        put_u8(at + 1, static_cast<std::uint8_t>(v >> 8));
    }
    void put_u32(std::size_t at, std::uint32_t v) {
        put_u16(at, static_cast<std::uint16_t>(v));
        put_u16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    // Appends n zero bytes and gives the offset where they begin, for the
    // fields of a region written at their offsets.
    std::size_t region(std::size_t n) {
        const std::size_t at = out_.size();
        zeros(n);
        return at;
    }
    std::size_t size() const { return out_.size(); }
    void units(const std::u16string& text) {
        for (char16_t unit : text) u16(static_cast<std::uint16_t>(unit));
    }
    std::string& str() { return out_; }
    const std::string& view() const { return out_; }

  private:
    std::string out_;
};

// The dictionary's words after its head, each with the index it is found by.
struct Dictionary {
    Bytes bytes;
    std::map<std::u16string, std::uint16_t> word_index;
};

Dictionary write_dictionary(const DictionaryChoice& choice);

// The name pool: each name as a literal or as a word list, as the choice
// says, at the offset its records give.
struct Pool {
    Bytes bytes;
    std::vector<std::uint32_t> name_offset;
    std::uint64_t literal_bytes = 0;  // what the pool would take with every name a literal
    std::size_t word_lists = 0;
};

// pieces, when given, are the pieces the choice was made over; otherwise
// each name's words.
Pool write_pool(const std::vector<std::u16string>& names, const DictionaryChoice& choice,
                const Dictionary& dictionary, const Pieces* pieces = nullptr);

}  // namespace nrv::data_writer
