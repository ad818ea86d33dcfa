#include "config/escapes.h"

#include <cstddef>
#include <cstdint>

#include "platform/allocator.h"

namespace nrv {
namespace {

constexpr std::size_t kEscapeDigits = 4;

bool is_white(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D);
}

int hex_value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads units[0..count) as a hexadecimal number the way strtol does with
// base 16, but never looks past count: white space, a sign, a 0x prefix, then
// digits up to the first unit that is not one.
std::int32_t read_hex(const char16_t* units, std::size_t count) {
    std::size_t i = 0;
    while (i < count && is_white(units[i])) ++i;
    bool negative = false;
    if (i < count && (units[i] == u'+' || units[i] == u'-')) {
        negative = units[i] == u'-';
        ++i;
    }
    // When no digit follows a 0x prefix the number is 0 with or without it.
    if (i + 1 < count && units[i] == u'0' && (units[i + 1] == u'x' || units[i + 1] == u'X')) i += 2;
    std::int32_t number = 0;
    for (; i < count && hex_value(units[i]) >= 0; ++i) number = number * 16 + hex_value(units[i]);
    return negative ? -number : number;
}

}  // namespace

void DecodeEscapes(char16_t* s) {
    if (s == nullptr) return;
    const std::size_t length = string_length(s);
    // One pass, reading at r and writing at w <= r.  An escape reads only
    // units ahead of r, which are still as they were, so the result is the one
    // that closing the gap after each escape would give, in time linear in
    // the length rather than quadratic: a long prompt cannot stall Init.
    std::size_t w = 0;
    for (std::size_t r = 0; r < length;) {
        if (s[r] != u'\\') {
            s[w++] = s[r++];
            continue;
        }
        // Near the end only the units that are there are read and removed.
        std::size_t digits = length - (r + 1);
        if (digits > kEscapeDigits) digits = kEscapeDigits;
        // The decoded unit is never looked at again, so \005C stays a backslash.
        s[w++] =
            static_cast<char16_t>(static_cast<std::uint32_t>(read_hex(s + r + 1, digits)) & 0xFFFF);
        r += 1 + digits;
    }
    s[w] = 0;
}

}  // namespace nrv
