// ModuleFileName, with the override that programs linking the library's
// internals use to point it at a folder of their choice.
#include "platform/module_path.h"

#include "platform/platform.h"

namespace nrv::platform {
namespace {

const char16_t* module_file_override = nullptr;
void* module_instance = nullptr;

}  // namespace

void KeepModuleInstance(void* instance) {
    module_instance = instance;
}

void OverrideModuleFileName(const char16_t* path) {
    module_file_override = path;
}

std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t capacity) {
    if (module_file_override == nullptr) {
        return NativeModuleFileName(module_instance, buffer, capacity);
    }
    // Cut as the real path is cut: capacity units and no NUL when it does not fit.
    std::uint32_t n = 0;
    for (; module_file_override[n] != 0; ++n) {
        if (n == capacity) return capacity;
        buffer[n] = module_file_override[n];
    }
    if (n == capacity) return capacity;
    buffer[n] = 0;
    return n;
}

}  // namespace nrv::platform
