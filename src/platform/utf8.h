// The library's UTF-8 codec: for the POSIX side, where paths and INI text
// are UTF-8 bytes that the library turns into UTF-16 and back, and for the
// engine's UTF-8 conversion.  A decoder with a strict and a lenient way of
// treating what is not well formed, a checking decoder that stops at the
// first byte that is not, and an encoder; none allocates, and each hands
// its output to a callable so that the caller decides where it goes and how
// far.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nrv::platform::utf8 {

inline constexpr char16_t kReplacement = 0xFFFD;

// How the decoder treats bytes that are not well-formed UTF-8.
enum class Decoding {
    // As Windows' MultiByteToWideChar(CP_UTF8) does, which the INI reader
    // must match: a sequence's bytes are taken one by one, and it breaks off
    // as soon as it is sure to be an overlong form, a surrogate or above
    // U+10FFFF, giving one U+FFFD for the bytes taken; a sequence cut by the
    // end of the data gives one U+FFFD for all that is left.
    Strict,
    // Whatever has the shape of a sequence is taken (overlong forms and
    // surrogates included, so that any byte string has some reading); a lead
    // byte without its continuation bytes, or a value above U+10FFFF, gives
    // one U+FFFD for the lead byte alone.
    Lenient,
};

// How the encoder writes a surrogate without its partner, which has no
// UTF-8 form.
enum class LoneSurrogate {
    Replace,  // as U+FFFD
    Keep,     // in the three-byte form of its value, so that it comes back
};

namespace detail {

// The continuation bytes a lead byte announces (0 for a byte that leads
// nothing); the lenient reading takes every lead of the right shape.
inline constexpr std::size_t follow_of(std::uint32_t lead, Decoding decoding) {
    if (decoding == Decoding::Strict) {
        return lead >= 0xC2 && lead <= 0xDF   ? 1
               : lead >= 0xE0 && lead <= 0xEF ? 2
               : lead >= 0xF0 && lead <= 0xF4 ? 3
                                              : 0;
    }
    return (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
}

// The strict reading of the follow continuation bytes at s[*i], onto *cp
// (which holds the lead byte's bits), each byte taken once accepted.  False
// as soon as the sequence is sure to be malformed.
inline bool take_strictly(const std::uint8_t* s, std::size_t* i, std::size_t follow,
                          std::uint32_t* cp) {
    auto bits = [&]() { return s[*i] ^ 0x80u; };
    auto accept = [&]() {
        *cp = (*cp << 6) | bits();
        ++*i;
    };
    switch (follow) {
        case 3:
            if (bits() >= 0x40) return false;
            accept();
            if (*cp < 0x10) return false;
            [[fallthrough]];
        case 2:
            if (bits() >= 0x40 || ((*cp << 6) | bits()) >= (0x110000u >> 6)) return false;
            accept();
            if (*cp < 0x20 || (*cp >= (0xD800u >> 6) && *cp <= (0xDFFFu >> 6))) return false;
            [[fallthrough]];
        case 1:
            if (bits() >= 0x40) return false;
            accept();
            return *cp >= 0x80;
        default:
            return false;
    }
}

template <class Put>
void put_code_point(std::uint32_t cp, Put& put) {
    if (cp >= 0x10000) {
        put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        put(static_cast<char16_t>(cp));
    }
}

}  // namespace detail

// Decodes n bytes of UTF-8 and hands each UTF-16 unit to put(unit).
// Returns false when the bytes were not well-formed UTF-8 (some U+FFFD
// stands for bytes that were not a character).
template <class Put>
bool Decode(const std::uint8_t* s, std::size_t n, Decoding decoding, Put&& put) {
    bool well_formed = true;
    std::size_t i = 0;
    while (i < n) {
        const std::uint32_t lead = s[i];
        if (lead < 0x80) {
            put(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        const std::size_t follow = detail::follow_of(lead, decoding);
        if (decoding == Decoding::Strict) {
            ++i;
            if (follow > n - i) {
                put(kReplacement);
                return false;
            }
            std::uint32_t cp = lead & (0x3Fu >> follow);
            if (detail::take_strictly(s, &i, follow, &cp)) {
                detail::put_code_point(cp, put);
            } else {
                put(kReplacement);
                well_formed = false;
            }
            continue;
        }
        bool good = follow != 0 && follow < n - i;
        std::uint32_t cp = lead & (0x3Fu >> follow);
        for (std::size_t k = 1; good && k <= follow; ++k) {
            good = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        if (!good || cp > 0x10FFFF) {
            put(kReplacement);
            well_formed = false;
            ++i;
            continue;
        }
        detail::put_code_point(cp, put);
        i += 1 + follow;
    }
    return well_formed;
}

// Decodes n bytes that must be well-formed UTF-8: a code point in its
// shortest form, neither a surrogate nor above U+10FFFF.  Each UTF-16 unit
// goes to put(unit, offset), offset being where its code point's first byte
// lies (both units of a pair have the same).  At the first sequence that is
// not well formed (a stray continuation byte, a lead byte that leads
// nothing, an overlong form, a surrogate, a value above U+10FFFF, or a
// sequence cut by a wrong byte or by the end) it stops, sets *bad to the
// offset of the sequence's first byte (so the bytes before *bad are
// well-formed) and returns false.
template <class Put>
bool DecodeWellFormed(const std::uint8_t* s, std::size_t n, std::size_t* bad, Put&& put) {
    std::size_t i = 0;
    while (i < n) {
        const std::size_t at = i;
        const std::uint32_t lead = s[i++];
        if (lead < 0x80) {
            put(static_cast<char16_t>(lead), at);
            continue;
        }
        const std::size_t follow = detail::follow_of(lead, Decoding::Strict);
        std::uint32_t cp = lead & (0x3Fu >> follow);
        if (follow == 0 || follow > n - i || !detail::take_strictly(s, &i, follow, &cp)) {
            *bad = at;
            return false;
        }
        auto put_unit = [&](char16_t unit) { put(unit, at); };
        detail::put_code_point(cp, put_unit);
    }
    return true;
}

// The code point of a surrogate pair.
inline constexpr std::uint32_t CodePointOf(char16_t high, char16_t low) {
    return 0x10000 + ((std::uint32_t{high} - 0xD800) << 10) + (std::uint32_t{low} - 0xDC00);
}

inline constexpr bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline constexpr bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bytes of a code point's UTF-8 form.
inline constexpr std::size_t EncodedLength(std::uint32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 form of c, EncodedLength(c) bytes, at out; returns that
// length.
inline std::size_t EncodeCodePoint(std::uint32_t c, std::uint8_t* out) {
    const std::size_t n = EncodedLength(c);
    switch (n) {
        case 1:
            out[0] = static_cast<std::uint8_t>(c);
            break;
        case 2:
            out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
            out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
            break;
        case 3:
            out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
            out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
            break;
        default:
            out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
            out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
            out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
            out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
            break;
    }
    return n;
}

// Encodes count UTF-16 units and hands each byte to put(byte); put returns
// false to stop the encoding, and Encode then returns false.
template <class Put>
bool Encode(const char16_t* units, std::size_t count, LoneSurrogate lone, Put&& put) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = units[i];
        if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
            c = CodePointOf(units[i], units[i + 1]);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF && lone == LoneSurrogate::Replace) {
            c = kReplacement;
        }
        std::uint8_t bytes[4];
        const std::size_t n = EncodeCodePoint(c, bytes);
        for (std::size_t k = 0; k < n; ++k) {
            if (!put(bytes[k])) return false;
        }
    }
    return true;
}

}  // namespace nrv::platform::utf8
