/*
 * Carries paths between the two encodings through the shared UTF-8 codec, whose callbacks store
 * the output and enforce the buffer limits here.
 */
#include "platform/posix/native_path.h"

#include <cstdint>

#include "platform/utf8.h"

namespace nrv::platform {

NativePathBytes::NativePathBytes(const char16_t* path) {
    bytes_[0] = '\0';
    if (path == nullptr) return;
    std::size_t length = 0;
    while (path[length] != 0) ++length;
    std::size_t n = 0;
    const bool fits = utf8::Encode(path, length, utf8::LoneSurrogate::Keep, [&](std::uint8_t byte) {
        // One byte is held back for the NUL, so a path of PATH_MAX bytes is already refused.
        if (n + 1 >= sizeof bytes_) return false;
        bytes_[n++] = static_cast<char>(byte);
        return true;
    });
    if (!fits) return;
    bytes_[n] = '\0';
    ok_ = true;
}

std::size_t Utf8ToUtf16(const char* bytes, std::size_t count, char16_t* out, std::size_t capacity) {
    std::size_t needed = 0;
    utf8::Decode(reinterpret_cast<const std::uint8_t*>(bytes), count, utf8::Decoding::Lenient,
                 [&](char16_t unit) {
                     if (needed < capacity) out[needed] = unit;
                     // Counting goes on past capacity: six units into room for four store four and
                     // return 6.
                     ++needed;
                 });
    return needed;
}

}  // namespace nrv::platform
