#include "config/replace_file.h"

#include <cstdint>

#include "platform/allocator.h"
#include "platform/platform.h"

namespace nrv {
namespace {

// The profile reader gives at most capacity - 1 units and a NUL.
constexpr std::uint32_t kSettingCapacity = 512;

}  // namespace

void ReadSetting(const char16_t* key, const char16_t* path, char16_t*& value) {
    char16_t buffer[kSettingCapacity] = {};
    platform::ReadProfileString(u"settings", key, u"", buffer, kSettingCapacity, path);
    if (buffer[0] == 0) return;
    char16_t* copy = copy_string(buffer);
    if (copy == nullptr) return;
    release(value);
    value = copy;
}

}  // namespace nrv
