// The library's own path, found once when the library is loaded.
//
// dladdr gives the name the host gave to dlopen, which may be relative to
// the current folder of that moment; a host that changes folder afterwards
// would make it name another file, or none.  So the path is made absolute
// by a constructor, which runs while the library is being loaded, and kept:
// the counterpart of DllMain keeping the instance handle on Win32, whose
// GetModuleFileNameW always gives a full path.
//
// The path is resolved with realpath, links included, so that the module
// folder is the folder of the library's real file: where it was installed
// and where its INI files belong, whatever name or link the host loaded it
// through (libNRV_UDT.so and libNRV_UDT.so.1 are links to the versioned
// file).  When realpath fails (a folder on the way that cannot be searched),
// a relative name is joined to the current folder as it stands.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/module_path.h"
#include "platform/platform.h"
#include "platform/posix/native_path.h"

namespace nrv::platform {
namespace {

// The absolute path as UTF-8 bytes; empty when it could not be found.
// realpath writes at most PATH_MAX bytes.
char module_file[PATH_MAX];

// Makes module_file the absolute form of name; false when it does not fit.
bool keep_absolute(const char* name) {
    if (realpath(name, module_file) != nullptr) return true;
    std::size_t n = 0;
    if (name[0] != '/') {
        if (getcwd(module_file, sizeof module_file) == nullptr) return false;
        n = std::strlen(module_file);
        if (n + 1 >= sizeof module_file) return false;
        if (n == 0 || module_file[n - 1] != '/') module_file[n++] = '/';
    }
    const std::size_t length = std::strlen(name);
    if (n + length >= sizeof module_file) return false;
    std::memcpy(module_file + n, name, length + 1);
    return true;
}

[[gnu::constructor]] void find_module_file() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&find_module_file), &info) == 0 ||
        info.dli_fname == nullptr || info.dli_fname[0] == '\0' || !keep_absolute(info.dli_fname)) {
        module_file[0] = '\0';
    }
}

}  // namespace

std::uint32_t NativeModuleFileName(void*, char16_t* buffer, std::uint32_t capacity) {
    if (module_file[0] == '\0') return 0;
    std::size_t needed = Utf8ToUtf16(module_file, std::strlen(module_file), buffer, capacity);
    if (needed >= capacity) return capacity;
    buffer[needed] = 0;
    return static_cast<std::uint32_t>(needed);
}

}  // namespace nrv::platform
