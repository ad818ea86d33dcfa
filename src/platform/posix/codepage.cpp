// The ANSI code page of a Win32 system in its default locale: Windows-1252.
#include "platform/platform.h"
#include "platform/windows_1252.h"

namespace nrv::platform {

std::uint32_t AnsiToUtf16(const char* bytes, std::uint32_t count, char16_t* out,
                          std::uint32_t capacity) {
    if (capacity == 0) return count;
    if (capacity < count) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? kWindows1252High[b - 0x80] : static_cast<char16_t>(b);
    }
    return count;
}

}  // namespace nrv::platform
