// The ANSI code page of a Win32 system in its default locale: Windows-1252.
#include "platform/platform.h"

namespace nrv::platform {
namespace {

// Bytes 0x80..0x9F; every other byte maps to the code point of its value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::uint32_t AnsiToUtf16(const char* bytes, std::uint32_t count, char16_t* out,
                          std::uint32_t capacity) {
    if (capacity == 0) return count;
    if (capacity < count) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
    }
    return count;
}

}  // namespace nrv::platform
