// The library's own path as each platform finds it, behind ModuleFileName.
#pragma once

#include <cstdint>

namespace nrv::platform {

// ModuleFileName without the override: GetModuleFileNameW on Win32, dladdr
// on POSIX, with the same result and cutting rules.
std::uint32_t NativeModuleFileName(void* instance, char16_t* buffer, std::uint32_t capacity);

}  // namespace nrv::platform
