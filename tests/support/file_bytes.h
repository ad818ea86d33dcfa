// Reading and patching the little-endian fields of a data file held in a
// string, for tests that make faulty files from good ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "udt/udt_format.h"

namespace nrv::test {

inline std::uint16_t get_u16(const std::string& file, std::size_t at) {
    if (at + 2 > file.size()) throw std::out_of_range("read past the file");
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(file[at]) |
                                      (static_cast<std::uint8_t>(file[at + 1]) << 8));
}

inline std::uint32_t get_u32(const std::string& file, std::size_t at) {
    return get_u16(file, at) | (static_cast<std::uint32_t>(get_u16(file, at + 2)) << 16);
}

inline void put_u16(std::string& file, std::size_t at, std::uint16_t value) {
    if (at + 2 > file.size()) throw std::out_of_range("write past the file");
    file[at] = static_cast<char>(value & 0xFF);
    file[at + 1] = static_cast<char>(value >> 8);
}

inline void put_u32(std::string& file, std::size_t at, std::uint32_t value) {
    put_u16(file, at, static_cast<std::uint16_t>(value));
    put_u16(file, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Rewrites the check word from the content, for a patch that should get
// past validation.
inline void fix_check_word(std::string& file) {
    const std::size_t content_length = get_u32(file, udt_format::kContentLengthOffset);
    const std::size_t check_at = content_length + udt_format::kCheckWordOffset;
    if (check_at + 2 > file.size()) throw std::out_of_range("the content runs past the file");
    put_u16(file, check_at,
            udt_format::CheckWordSum(reinterpret_cast<const std::uint8_t*>(file.data()),
                                     content_length));
}

// Where the regions of a data file begin, as its lengths say (offsets in
// bytes from the start of the file).
struct Layout {
    std::size_t content_length;
    std::size_t records_length;
    std::size_t dictionary;  // offset of the dictionary section
    std::size_t dictionary_length;
    std::size_t name_pool;
    std::size_t record_count;  // whole records
};

inline Layout layout_of(const std::string& file) {
    Layout layout{};
    namespace format = udt_format;
    layout.content_length = get_u32(file, format::kContentLengthOffset);
    layout.records_length = get_u32(file, format::kRecordsLengthOffset);
    layout.dictionary = format::kFileHeadLength + layout.records_length;
    layout.dictionary_length = get_u32(file, layout.dictionary + format::kDictionaryLengthOffset);
    layout.name_pool = layout.dictionary + layout.dictionary_length;
    layout.record_count =
        (layout.records_length - format::kRecordsHeadLength) / format::kRecordLength;
    return layout;
}

}  // namespace nrv::test
