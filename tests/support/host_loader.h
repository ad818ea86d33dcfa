// Loading a library file the way a host does (dlopen or LoadLibraryW).
#pragma once

#include <filesystem>

namespace nrv::test {

void* load_library_file(const std::filesystem::path& path);
void* find_symbol(void* library, const char* name);

// The folder of the running test program, where the build puts the library.
std::filesystem::path program_folder();

}  // namespace nrv::test
