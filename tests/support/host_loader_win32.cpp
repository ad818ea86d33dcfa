/*
 * Loads a library and finds its exports through the Win32 loader, and takes the program folder
 * from the executable's path.
 */
#include <windows.h>

#include <vector>

#include "support/host_loader.h"

namespace nrv::test {

void* load_library_file(const std::filesystem::path& path) {
    return reinterpret_cast<void*>(LoadLibraryW(path.c_str()));
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::filesystem::path program_folder() {
    std::vector<wchar_t> buffer(32768);
    // A null module means the running executable; n leaves out the terminating null.
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::filesystem::path(std::wstring(buffer.data(), n)).parent_path();
}

}  // namespace nrv::test
