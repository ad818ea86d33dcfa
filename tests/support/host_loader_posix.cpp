/*
 * Loads a library and looks up its symbols through dlopen, and finds the program folder through
 * /proc.
 */
#include <dlfcn.h>

#include "support/host_loader.h"

namespace nrv::test {

void* load_library_file(const std::filesystem::path& path) {
    // RTLD_NOW makes an unresolved function fail the load here, not at its first call.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* find_symbol(void* library, const char* name) {
    return dlsym(library, name);
}

std::filesystem::path program_folder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

}  // namespace nrv::test
