// INI files through the Win32 private-profile services.
#include <windows.h>
// windows.h maps WriteProfileString to WriteProfileStringA, which would rename
// the definition below and leave callers of the platform function unresolved.
#undef WriteProfileString

#include "platform/platform.h"

namespace nrv::platform {
namespace {
LPCWSTR Wide(const char16_t* s) {
    return reinterpret_cast<LPCWSTR>(s);
}
}  // namespace

std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_value, char16_t* buffer,
                                std::uint32_t capacity, const char16_t* path) {
    return GetPrivateProfileStringW(Wide(section), Wide(key), Wide(default_value),
                                    reinterpret_cast<LPWSTR>(buffer), capacity, Wide(path));
}

bool WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* path) {
    return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(path)) != 0;
}

}  // namespace nrv::platform
