// How tests show text and items in their messages: one form for every
// suite, so that an expected and an actual value read alike.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "nrv_udt.h"

namespace nrv::test {

// Printable ASCII as itself, every other unit as \uXXXX: the text with
// nothing that a terminal could hide or garble.
inline std::string escaped(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
            out += hex;
        }
    }
    return out;
}

// The first count items as text: each unit, a marked unit shown as [u].
inline std::u16string as_text(const UdtItem* items, std::size_t count) {
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i) {
        const bool marked = items[i].attribute == NRV_UDT_ATTRIBUTE_MARKED;
        if (marked) s += u'[';
        s.push_back(static_cast<char16_t>(items[i].unit));
        if (marked) s += u']';
    }
    return s;
}

inline std::u16string as_text(const std::vector<UdtItem>& items) {
    return as_text(items.data(), items.size());
}

}  // namespace nrv::test
