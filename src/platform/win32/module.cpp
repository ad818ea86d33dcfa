// The module entry and the library's own path.
#include <windows.h>

#include "api/library_state.h"
#include "platform/platform.h"

// Keeps the instance handle at process attach; answers success to every
// notification and releases nothing at unload.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) nrv::library_state.module_instance = instance;
    return TRUE;
}

namespace nrv::platform {
namespace {

const char16_t* module_file_override = nullptr;

}  // namespace

void RememberModuleInstance(void* instance) { library_state.module_instance = instance; }

void OverrideModuleFileName(const char16_t* path) { module_file_override = path; }

std::uint32_t ModuleFileName(void* instance, char16_t* buffer, std::uint32_t capacity) {
    if (module_file_override != nullptr) {
        // Cut as GetModuleFileNameW cuts: capacity units and no NUL.
        std::uint32_t n = 0;
        for (; module_file_override[n] != 0; ++n) {
            if (n == capacity) return capacity;
            buffer[n] = module_file_override[n];
        }
        if (n == capacity) return capacity;
        buffer[n] = 0;
        return n;
    }
    return GetModuleFileNameW(static_cast<HMODULE>(instance), reinterpret_cast<LPWSTR>(buffer),
                              capacity);
}

}  // namespace nrv::platform
