// The reader's UTF-8 conversion: UTF-8 text in, checked and decoded into
// UTF-16 with the byte offset of each unit, converted as UTF-16 text is,
// and the items' units written out as UTF-8 with, for each byte, its item's
// attribute and the offset of the character that produced it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nrv_udt.h"

namespace nrv {

struct Reader;

// The room a reader converts UTF-8 text in, kept across calls for texts up
// to kKeptUtf8Units units and kKeptUtf8Items items, and released after a
// call that needed more.  Every block comes from the library's allocator.
struct Utf8Room {
    char16_t* units = nullptr;
    std::uint32_t* unit_offsets = nullptr;  // the byte offset of each unit's character
    std::size_t unit_room = 0;              // units and unit_offsets hold this many each
    UdtItem* items = nullptr;
    std::uint32_t* item_positions = nullptr;  // the unit index of each item
    std::size_t item_room = 0;                // items and item_positions hold this many each
};

inline constexpr std::size_t kKeptUtf8Units = std::size_t{1} << 16;
inline constexpr std::size_t kKeptUtf8Items = std::size_t{1} << 18;

void ReleaseUtf8Room(Utf8Room& room);

enum class Utf8Outcome { Done, TooSmall, BadUtf8, NoMemory };

// Converts length bytes of UTF-8 text (up to its first 0 byte with
// stop_at_nul) with the reader's settings.  *size receives the bytes the
// output needs; with out given, they are written into out[0 .. *size) when
// capacity holds them (TooSmall when not), with attributes and positions,
// when given, beside them, and nothing at or beyond capacity.  BadUtf8:
// *bad is the offset of the first sequence that is not well formed, *size
// is 0 and nothing is written.
Utf8Outcome ReaderConvertUtf8(Reader& reader, const std::uint8_t* text, std::size_t length,
                              bool stop_at_nul, std::uint8_t* out, std::uint8_t* attributes,
                              std::uint32_t* positions, std::size_t capacity, std::size_t* size,
                              std::size_t* bad);

}  // namespace nrv
