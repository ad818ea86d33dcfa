// The words a data file's checks tell a fault with, for both files
// (udt_check.h and companion_check.cpp): a table of wordings, a row for
// each value of a key (the check that failed, the text it was on), looked
// up by key; a wording is a printf format that converts numbers alone, and
// is written with the fault's numbers.
//
// This header depends on nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace nrv::check_text {

// One row of a table of wordings.
template <typename Key>
struct Wording {
    Key key;
    const char* text;
};

// The text of key in table, or otherwise where no row has it.
template <typename Key, std::size_t N>
constexpr const char* WordingOf(const Wording<Key> (&table)[N], Key key,
                                const char* otherwise = nullptr) {
    for (const Wording<Key>& row : table) {
        if (row.key == key) return row.text;
    }
    return otherwise;
}

// Whether format converts nothing but 64-bit unsigned numbers (%llu, %llx,
// %llX, with flags and a width), and at most most of them: what
// WriteNumbers gives it.  Each table of formats is held to it where it is
// written, as the compiler holds a literal format to its arguments.
constexpr bool TakesNumbers(const char* format, int most) {
    int numbers = 0;
    for (const char* c = format; *c != 0; ++c) {
        if (*c != '%') continue;
        ++c;
        if (*c == '%') continue;
        while (*c == '0' || *c == '-' || *c == '#') ++c;
        while (*c >= '0' && *c <= '9') ++c;
        if (c[0] != 'l' || c[1] != 'l' || (c[2] != 'u' && c[2] != 'x' && c[2] != 'X')) {
            return false;
        }
        c += 2;
        ++numbers;
    }
    return numbers <= most;
}

template <typename Key, std::size_t N>
constexpr bool TakesNumbers(const Wording<Key> (&table)[N], int most) {
    for (const Wording<Key>& row : table) {
        if (!TakesNumbers(row.text, most)) return false;
    }
    return true;
}

// Writes format, one that TakesNumbers(format, 4), with the numbers in
// order (the ones it does not convert are ignored): at most size bytes,
// terminated.
inline void WriteNumbers(char* out, std::size_t size, const char* format, std::uint64_t a,
                         std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0) {
    using ull = unsigned long long;
    std::snprintf(out, size, format, ull{a}, ull{b}, ull{c}, ull{d});
}

}  // namespace nrv::check_text
