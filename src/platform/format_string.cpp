#include "platform/format_string.h"

#include <cstddef>

#include "platform/allocator.h"

namespace nrv {
namespace {

bool starts_with(const char16_t* s, const char16_t* prefix) {
    for (; *prefix != 0; ++s, ++prefix) {
        if (*s != *prefix) return false;
    }
    return true;
}

// Writes n as %05d does into out (when not null); returns the units needed.
std::size_t put_number(std::int32_t n, char16_t* out) {
    char16_t digits[10];
    std::size_t count = 0;
    // Work on the magnitude in 64 bits so that INT32_MIN has one.
    std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t sign = n < 0 ? 1 : 0;
    std::size_t zeros = sign + count < 5 ? 5 - sign - count : 0;
    if (out != nullptr) {
        std::size_t i = 0;
        if (sign != 0) out[i++] = u'-';
        for (std::size_t z = 0; z < zeros; ++z) out[i++] = u'0';
        while (count > 0) out[i++] = digits[--count];
        return i;
    }
    return sign + zeros + count;
}

// One pass of formatting: with out null it only measures.  Returns false when
// the arguments do not fit the format.
bool format_into(const char16_t* format, std::initializer_list<FormatArg> args, char16_t* out,
                 std::size_t* length) {
    const FormatArg* next = args.begin();
    std::size_t n = 0;
    for (const char16_t* f = format; *f != 0;) {
        if (starts_with(f, u"%s")) {
            if (next == args.end() || !next->is_text || next->text == nullptr) return false;
            for (const char16_t* s = next->text; *s != 0; ++s, ++n) {
                if (out != nullptr) out[n] = *s;
            }
            ++next;
            f += 2;
        } else if (starts_with(f, u"%05d")) {
            if (next == args.end() || next->is_text) return false;
            n += put_number(next->number, out != nullptr ? out + n : nullptr);
            ++next;
            f += 4;
        } else {
            if (out != nullptr) out[n] = *f;
            ++n;
            ++f;
        }
    }
    *length = n;
    return true;
}

}  // namespace

char16_t* FormatNewString(const char16_t* format, std::initializer_list<FormatArg> args) {
    if (format == nullptr) return nullptr;
    std::size_t length = 0;
    if (!format_into(format, args, nullptr, &length)) return nullptr;
    char16_t* result = new_string(length);
    if (result != nullptr) format_into(format, args, result, &length);
    return result;
}

}  // namespace nrv
