#include "config/replace_file.h"

#include <cstdint>

#include "config/escapes.h"
#include "platform/allocator.h"
#include "platform/format_string.h"
#include "platform/platform.h"

namespace nrv {
namespace {

// The profile reader gives at most capacity - 1 units and a NUL.
constexpr std::uint32_t kSettingCapacity = 512;

constexpr auto kReplaceFileFormat = platform::NativePath(u"%s\\udt_replace.ini");

}  // namespace

char16_t* ReplaceFilePath(const char16_t* folder) {
    return FormatNewString(kReplaceFileFormat.data(), {folder});
}

void ReadSetting(const char16_t* key, const char16_t* path, char16_t*& value) {
    char16_t buffer[kSettingCapacity] = {};
    platform::ReadProfileString(u"settings", key, u"", buffer, kSettingCapacity, path);
    if (buffer[0] == 0) return;
    char16_t* copy = copy_string(buffer);
    if (copy == nullptr) return;
    release(value);
    value = copy;
}

void ReadReplacementPair(const char16_t* path, char16_t*& replace, char16_t*& substitute) {
    if (!platform::PathExists(path)) return;
    ReadSetting(u"Replace", path, replace);
    ReadSetting(u"Substitute", path, substitute);
    if (replace != nullptr && substitute != nullptr) {
        DecodeEscapes(replace);
        DecodeEscapes(substitute);
    }
}

}  // namespace nrv
