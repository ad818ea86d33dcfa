// The library's own path, found from an address inside the library.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>

#include "platform/module_path.h"
#include "platform/platform.h"
#include "platform/posix/native_path.h"

namespace nrv::platform {

std::uint32_t NativeModuleFileName(void*, char16_t* buffer, std::uint32_t capacity) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFileName), &info) == 0 ||
        info.dli_fname == nullptr) {
        return 0;
    }
    // dli_fname is the name the host gave to dlopen, which may be relative.
    char* full = realpath(info.dli_fname, nullptr);
    const char* name = full != nullptr ? full : info.dli_fname;
    std::size_t needed = Utf8ToUtf16(name, std::strlen(name), buffer, capacity);
    free(full);
    if (needed >= capacity) return capacity;
    buffer[needed] = 0;
    return static_cast<std::uint32_t>(needed);
}

}  // namespace nrv::platform
