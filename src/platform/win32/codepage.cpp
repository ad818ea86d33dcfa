// ANSI text through MultiByteToWideChar with the system's ANSI code page.
#include <windows.h>

#include "platform/platform.h"

namespace nrv::platform {

std::uint32_t AnsiToUtf16(const char* bytes, std::uint32_t count, char16_t* out,
                          std::uint32_t capacity) {
    if (count == 0) return 0;
    int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, bytes, static_cast<int>(count),
                                reinterpret_cast<LPWSTR>(out), static_cast<int>(capacity));
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

}  // namespace nrv::platform
