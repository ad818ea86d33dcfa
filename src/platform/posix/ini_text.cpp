// The encodings of INI text: UTF-8 read as Windows reads it, UTF-16 in
// either order, and ANSI (Windows-1252) through the code-page service.
#include "platform/posix/ini_text.h"

#include "platform/allocator.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace nrv::platform::ini {
namespace {

// UTF-8 into UTF-16 (out has room for n units), as Windows reads an INI file.
std::size_t decode_utf8(const std::uint8_t* s, std::size_t n, char16_t* out) {
    std::size_t k = 0;
    utf8::Decode(s, n, utf8::Decoding::Strict, [&](char16_t unit) { out[k++] = unit; });
    return k;
}

}  // namespace

// Of a UTF-16 file of odd size the stray last byte is a unit of its own, as
// the Win32 reader takes it.
bool DecodeText(const std::uint8_t* bytes, std::size_t n, Text* text) {
    std::size_t skip = 0;
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text->encoding = Encoding::kUtf8;
        skip = 3;
    } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text->encoding = Encoding::kUtf16Le;
        skip = 2;
    } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        text->encoding = Encoding::kUtf16Be;
        skip = 2;
    } else {
        text->encoding = Encoding::kAnsi;
    }
    const std::uint8_t* data = bytes + skip;
    std::size_t size = n - skip;
    std::size_t units = text->encoding == Encoding::kUtf16Le || text->encoding == Encoding::kUtf16Be
                            ? (size + 1) / 2
                            : size;
    text->units = new_string(units);
    if (text->units == nullptr) return false;

    switch (text->encoding) {
        case Encoding::kUtf8:
            text->count = decode_utf8(data, size, text->units);
            break;
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            bool big = text->encoding == Encoding::kUtf16Be;
            for (std::size_t i = 0; i < size / 2; ++i) {
                unsigned first = data[2 * i];
                unsigned second = data[2 * i + 1];
                text->units[i] =
                    static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
            }
            if (size % 2 != 0) text->units[size / 2] = data[size - 1];
            text->count = units;
            break;
        }
        case Encoding::kAnsi:
            text->count = size == 0 ? 0
                                    : AnsiToUtf16(reinterpret_cast<const char*>(data),
                                                  static_cast<std::uint32_t>(size), text->units,
                                                  static_cast<std::uint32_t>(size));
            break;
    }
    return true;
}

namespace {

// The ANSI byte of a unit, or '?' when Windows-1252 has none.
std::uint8_t ansi_byte(char16_t unit, const char16_t (&upper_half)[128]) {
    if (unit < 0x80) return static_cast<std::uint8_t>(unit);
    if (unit < 0x100 && upper_half[unit - 0x80] == unit) return static_cast<std::uint8_t>(unit);
    for (unsigned i = 0; i < 128; ++i) {
        if (upper_half[i] == unit) return static_cast<std::uint8_t>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::size_t EncodeText(const char16_t* units, std::size_t count, Encoding encoding,
                       std::uint8_t* out) {
    std::size_t n = 0;
    switch (encoding) {
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            bool big = encoding == Encoding::kUtf16Be;
            out[n++] = big ? 0xFE : 0xFF;
            out[n++] = big ? 0xFF : 0xFE;
            for (std::size_t i = 0; i < count; ++i) {
                auto high = static_cast<std::uint8_t>(units[i] >> 8);
                auto low = static_cast<std::uint8_t>(units[i] & 0xFF);
                out[n++] = big ? high : low;
                out[n++] = big ? low : high;
            }
            break;
        }
        case Encoding::kUtf8:
            out[n++] = 0xEF;
            out[n++] = 0xBB;
            out[n++] = 0xBF;
            utf8::Encode(units, count, utf8::LoneSurrogate::Replace, [&](std::uint8_t byte) {
                out[n++] = byte;
                return true;
            });
            break;
        case Encoding::kAnsi: {
            char upper_bytes[128];
            for (unsigned i = 0; i < 128; ++i) upper_bytes[i] = static_cast<char>(0x80 + i);
            char16_t upper_half[128];
            AnsiToUtf16(upper_bytes, 128, upper_half, 128);
            for (std::size_t i = 0; i < count; ++i) out[n++] = ansi_byte(units[i], upper_half);
            break;
        }
    }
    return n;
}

}  // namespace nrv::platform::ini
