// The module entry and the library's own path.
#include <windows.h>

#include "platform/module_path.h"
#include "platform/platform.h"

// Keeps the instance handle at process attach; answers success to every
// notification and releases nothing at unload.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) nrv::platform::KeepModuleInstance(instance);
    return TRUE;
}

namespace nrv::platform {

std::uint32_t NativeModuleFileName(void* instance, char16_t* buffer, std::uint32_t capacity) {
    return GetModuleFileNameW(static_cast<HMODULE>(instance), reinterpret_cast<LPWSTR>(buffer),
                              capacity);
}

}  // namespace nrv::platform
