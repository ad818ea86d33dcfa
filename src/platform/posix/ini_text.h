// The text of an INI file as the Win32 profile services see it: spans of
// UTF-16 units with the blanks and name comparisons they apply, and the
// four encodings a file may be in, told by its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nrv::platform::ini {

struct Span {
    const char16_t* begin = nullptr;
    const char16_t* end = nullptr;
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

inline Span span_of(const char16_t* s) {
    const char16_t* end = s;
    while (*end != 0) ++end;
    return {s, end};
}

// The blanks the Win32 services trim: the C white space and Ctrl-Z.
inline bool is_blank(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
}

inline Span trim_front(Span s) {
    while (s.begin < s.end && is_blank(*s.begin)) ++s.begin;
    return s;
}

inline Span trim_back(Span s) {
    while (s.end > s.begin && is_blank(s.end[-1])) --s.end;
    return s;
}

inline Span trim(Span s) {
    return trim_back(trim_front(s));
}

inline Span cut_at_nul(Span s) {
    for (const char16_t* p = s.begin; p < s.end; ++p) {
        if (*p == 0) return {s.begin, p};
    }
    return s;
}

inline char16_t ascii_lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

inline bool same_units(Span a, Span b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.begin[i] != b.begin[i]) return false;
    }
    return true;
}

inline bool same_name(Span a, Span b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a.begin[i]) != ascii_lower(b.begin[i])) return false;
    }
    return true;
}

enum class Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be };

// A file's content as UTF-16 units; units is an allocated block.
struct Text {
    char16_t* units = nullptr;
    std::size_t count = 0;
    Encoding encoding = Encoding::kAnsi;
};

// Turns the n bytes of a file into text (in a new block): UTF-8 and UTF-16
// with their byte-order marks, anything else ANSI.  False when memory runs
// out.
bool DecodeText(const std::uint8_t* bytes, std::size_t n, Text* text);

// Encodes units in encoding, with its byte-order mark, into out (at least 3
// bytes per unit and 3 more); returns the bytes written.
std::size_t EncodeText(const char16_t* units, std::size_t count, Encoding encoding,
                       std::uint8_t* out);

}  // namespace nrv::platform::ini
