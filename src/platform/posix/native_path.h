// UTF-16 paths turned into the UTF-8 byte strings that POSIX calls take.
#pragma once

#include <climits>
#include <cstddef>

namespace nrv::platform {

// A path converted once, on the stack; ok() is false when the path is absent
// or its UTF-8 form exceeds PATH_MAX.  Unpaired surrogates are written in the
// three-byte form, so every UTF-16 path has some byte form.
class NativePathBytes {
  public:
    explicit NativePathBytes(const char16_t* path);
    bool ok() const { return ok_; }
    const char* c_str() const { return bytes_; }

  private:
    char bytes_[PATH_MAX];
    bool ok_ = false;
};

// Converts UTF-8 bytes to UTF-16 into out (capacity units, no NUL added);
// malformed bytes become U+FFFD.  Returns the units the whole text needs,
// which may exceed capacity.
std::size_t Utf8ToUtf16(const char* bytes, std::size_t count, char16_t* out, std::size_t capacity);

}  // namespace nrv::platform
