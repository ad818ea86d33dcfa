#include "platform/posix/native_path.h"

#include <cstdint>

namespace nrv::platform {

NativePathBytes::NativePathBytes(const char16_t* path) {
    bytes_[0] = '\0';
    if (path == nullptr) return;
    std::size_t n = 0;
    auto put = [&](std::uint32_t byte) {
        if (n + 1 >= sizeof bytes_) return false;
        bytes_[n++] = static_cast<char>(byte);
        return true;
    };
    for (const char16_t* p = path; *p != 0; ++p) {
        std::uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(p[1]) - 0xDC00);
            ++p;
        }
        bool fits = true;
        if (c < 0x80) {
            fits = put(c);
        } else if (c < 0x800) {
            fits = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            fits = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        } else {
            fits = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) &&
                   put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        }
        if (!fits) return;
    }
    bytes_[n] = '\0';
    ok_ = true;
}

std::size_t Utf8ToUtf16(const char* bytes, std::size_t count, char16_t* out,
                        std::size_t capacity) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t needed = 0;
    auto emit = [&](std::uint32_t unit) {
        if (needed < capacity) out[needed] = static_cast<char16_t>(unit);
        ++needed;
    };
    std::size_t i = 0;
    while (i < count) {
        std::uint32_t c = s[i];
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
                                          : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > count) {
            emit(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t cp = length == 1 ? c : c & (0x7Fu >> length);
        bool good = true;
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) good = false;
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        if (!good || cp > 0x10FFFF) {
            emit(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            emit(0xD800 + ((cp - 0x10000) >> 10));
            emit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            emit(cp);
        }
        i += length;
    }
    return needed;
}

}  // namespace nrv::platform
