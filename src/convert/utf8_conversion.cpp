// The reader's UTF-8 conversion.  The text is checked and decoded in one
// pass into the reader's room, converted there by the UTF-16 walk, and the
// items encoded as they are read out; the room stays with the reader, so a
// conversion of a text that fits allocates nothing.
#include "convert/utf8_conversion.h"

#include <cstring>

#include "convert/reader.h"
#include "platform/allocator.h"
#include "platform/utf8.h"

namespace nrv {
namespace {

namespace utf8 = platform::utf8;

constexpr std::uint32_t kReplacement = utf8::kReplacement;
// The least room a reader takes, so that short texts do not grow it unit
// by unit.
constexpr std::size_t kLeastRoom = 256;

// Whether n values of size bytes each can be asked for at all (a 32-bit
// process could not count their bytes).
constexpr bool countable(std::size_t n, std::size_t size) {
    return n <= SIZE_MAX / size;
}

// In place of first and second, new arrays of n values each (second only
// when with_second, otherwise none); false when n values cannot be counted
// or memory runs out, with the arrays as they were.
template <typename First, typename Second>
bool replace_arrays(First*& first, Second*& second, std::size_t n, bool with_second) {
    if (!countable(n, sizeof(First) > sizeof(Second) ? sizeof(First) : sizeof(Second))) {
        return false;
    }
    auto* new_first = static_cast<First*>(allocate(n * sizeof(First)));
    auto* new_second = with_second ? static_cast<Second*>(allocate(n * sizeof(Second))) : nullptr;
    if (new_first == nullptr || (with_second && new_second == nullptr)) {
        release(new_first);
        release(new_second);
        return false;
    }
    release(first);
    release(second);
    first = new_first;
    second = new_second;
    return true;
}

// Room for at least n units (and their offsets when with_offsets); false
// when memory runs out, with the room as it was.
bool reserve_units(Utf8Room& room, std::size_t n, bool with_offsets) {
    if (n <= room.unit_room && (!with_offsets || room.unit_offsets != nullptr)) return true;
    std::size_t want = n > room.unit_room ? n : room.unit_room;
    if (want < kLeastRoom) want = kLeastRoom;
    if (!replace_arrays(room.units, room.unit_offsets, want, with_offsets)) return false;
    room.unit_room = want;
    return true;
}

// Room for at least n items and their positions.
bool reserve_items(Utf8Room& room, std::size_t n) {
    if (n <= room.item_room) return true;
    if (n < kLeastRoom) n = kLeastRoom;
    if (!replace_arrays(room.items, room.item_positions, n, true)) return false;
    room.item_room = n;
    return true;
}

// The items as UTF-8 into out (and their attributes and source offsets),
// as far as capacity holds whole characters; returns the bytes they need.
// *fits says whether all were written.
std::size_t write_items(const Utf8Room& room, std::size_t count, std::uint8_t* out,
                        std::uint8_t* attributes, std::uint32_t* positions, std::size_t capacity,
                        bool* fits) {
    const UdtItem* items = room.items;
    std::size_t size = 0;
    bool writing = out != nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = items[i].unit;
        const std::size_t first = i;
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair of one attribute is one character; half of one is not a
            // character, and has no UTF-8 form.
            if (utf8::IsHighSurrogate(c) && i + 1 < count &&
                utf8::IsLowSurrogate(items[i + 1].unit) &&
                items[i + 1].attribute == items[i].attribute) {
                c = utf8::CodePointOf(items[i].unit, items[i + 1].unit);
                ++i;
            } else {
                c = kReplacement;
            }
        }
        const std::size_t n = utf8::EncodedLength(c);
        if (writing && n > capacity - size) writing = false;
        if (writing) {
            utf8::EncodeCodePoint(c, out + size);
            if (attributes != nullptr) {
                std::memset(attributes + size, static_cast<std::uint8_t>(items[first].attribute),
                            n);
            }
            if (positions != nullptr) {
                const std::uint32_t offset = room.unit_offsets[room.item_positions[first]];
                for (std::size_t k = 0; k < n; ++k) positions[size + k] = offset;
            }
        }
        size += n;
    }
    *fits = writing || out == nullptr;
    return size;
}

}  // namespace

void ReleaseUtf8Room(Utf8Room& room) {
    release(room.units);
    release(room.unit_offsets);
    release(room.items);
    release(room.item_positions);
    room = Utf8Room{};
}

Utf8Outcome ReaderConvertUtf8(Reader& reader, const std::uint8_t* text, std::size_t length,
                              bool stop_at_nul, std::uint8_t* out, std::uint8_t* attributes,
                              std::uint32_t* positions, std::size_t capacity, std::size_t* size,
                              std::size_t* bad) {
    *size = 0;
    if (stop_at_nul && length > 0) {
        const void* nul = std::memchr(text, 0, length);
        if (nul != nullptr) {
            length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - text);
        }
    }
    Utf8Room& room = reader.utf8;
    const bool with_positions = positions != nullptr;
    // Never more units than bytes.
    if (!reserve_units(room, length, with_positions)) return Utf8Outcome::NoMemory;
    std::size_t units = 0;
    const bool well_formed =
        with_positions
            ? utf8::DecodeWellFormed(text, length, bad,
                                     [&](char16_t unit, std::size_t at) {
                                         room.unit_offsets[units] = static_cast<std::uint32_t>(at);
                                         room.units[units++] = unit;
                                     })
            : utf8::DecodeWellFormed(text, length, bad, [&](char16_t unit, std::size_t) {
                  room.units[units++] = unit;
              });
    Utf8Outcome outcome = Utf8Outcome::Done;
    if (!well_formed) {
        outcome = Utf8Outcome::BadUtf8;
    } else {
        // The items into the room: in one walk when the room holds them,
        // otherwise grown to the count the walk gives and filled again.
        const char16_t* begin = room.units;
        bool fits = false;
        std::size_t count = 0;
        const auto fill = [&] {
            count = ReaderConvert(reader, begin, begin + units, room.items, room.item_room, &fits,
                                  with_positions ? room.item_positions : nullptr);
        };
        if (reserve_items(room, units)) {
            fill();
            if (!fits && reserve_items(room, count)) fill();
        }
        if (!fits) {
            outcome = Utf8Outcome::NoMemory;
        } else {
            bool written = false;
            *size = write_items(room, count, out, attributes, positions, capacity, &written);
            if (!written) outcome = Utf8Outcome::TooSmall;
        }
    }
    if (room.unit_room > kKeptUtf8Units || room.item_room > kKeptUtf8Items) ReleaseUtf8Room(room);
    return outcome;
}

}  // namespace nrv
