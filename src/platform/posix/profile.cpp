// INI reading and writing with the results of GetPrivateProfileStringW and
// WritePrivateProfileStringW.  (Placeholder until the INI layer lands: reads
// give the default, writes fail.)
#include "platform/platform.h"

namespace nrv::platform {

std::uint32_t ReadProfileString(const char16_t*, const char16_t*, const char16_t* default_value,
                                char16_t* buffer, std::uint32_t capacity, const char16_t*) {
    if (capacity == 0) return 0;
    std::uint32_t n = 0;
    while (default_value != nullptr && default_value[n] != 0 && n + 1 < capacity) {
        buffer[n] = default_value[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

bool WriteProfileString(const char16_t*, const char16_t*, const char16_t*, const char16_t*) {
    return false;
}

}  // namespace nrv::platform
