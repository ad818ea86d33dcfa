// INI files read and written with the results that GetPrivateProfileStringW
// and WritePrivateProfileStringW give for the calls the library makes.
//
// A file is text in one of four encodings, told by its first bytes: UTF-8 and
// UTF-16 (either order) with their byte-order marks, anything else ANSI
// (Windows-1252).  It is read as lines ending at any run of CR and LF; each
// line is trimmed of blanks and is then skipped when empty, a section header
// "[name]" (up to its last ']', the name trimmed), or a key line "name=value"
// with blanks trimmed around the first '='.  A line without '=' is a key
// without a value; ';' and '#' mean nothing special.  Names compare without
// regard to ASCII case, and a name or value ends at its first NUL unit.
//
// Writing follows the Win32 services in rewriting the whole file in its own
// encoding, one line per section or key, each ended by CR LF: blank lines go
// and blanks around names and the '=' are dropped.  The new content is
// written beside the file and renamed over it, so that a failure at any point
// leaves the old content whole.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/allocator.h"
#include "platform/platform.h"
#include "platform/posix/ini_lines.h"
#include "platform/posix/ini_text.h"
#include "platform/posix/native_path.h"
#include "platform/posix/regular_file.h"

namespace nrv::platform {
namespace {

using namespace ini;

// A larger file reads as one that cannot be read and is never rewritten,
// which keeps every size below far from overflow.
constexpr std::size_t kMaxFileBytes = kMostIniFileBytes;

enum class Load { kMissing, kFailed, kLoaded };

// Reads the whole file into a new block (*bytes, *size); *mode receives the
// file's permissions.
Load load_file(const char* native, std::uint8_t** bytes, std::size_t* size, mode_t* mode) {
    // A FIFO or a device at the path is refused without waiting on it.
    const int fd = OpenRegularFile(native, O_RDONLY);
    if (fd < 0) return errno == ENOENT ? Load::kMissing : Load::kFailed;

    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return Load::kFailed;
    }
    // Reads and writes go through the file services: a Handle is the descriptor.
    auto expected = static_cast<std::uint32_t>(st.st_size);
    auto* block = static_cast<std::uint8_t*>(allocate(std::size_t{expected} + 1));
    std::uint32_t done = 0;
    bool ok = block != nullptr && ReadFromFile(fd, block, expected, &done);
    ::close(fd);
    if (!ok) {
        release(block);
        return Load::kFailed;
    }
    *bytes = block;
    *size = done;
    *mode = st.st_mode & 07777;
    return Load::kLoaded;
}

// Puts data in place of the file at target: written and synced beside it
// under a temporary name, then renamed over it.  A link is followed, so that
// the file it names is replaced and the link stays.
bool replace_file(const char* target, const std::uint8_t* data, std::size_t size, mode_t mode) {
    if (size > UINT32_MAX) return false;
    char resolved[PATH_MAX];
    const char* file = ::realpath(target, resolved) != nullptr ? resolved : target;
    char temporary[PATH_MAX + 8];
    int length = snprintf(temporary, sizeof temporary, "%s.XXXXXX", file);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary) return false;
    int fd = ::mkostemp(temporary, O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteToFile(fd, data, static_cast<std::uint32_t>(size)) && ::fchmod(fd, mode) == 0 &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary, file) == 0;
    if (!ok) ::unlink(temporary);
    return ok;
}

// Reads and decodes the file; false when it is missing or unreadable.
bool load_text(const char* native, Text* text) {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    mode_t mode = 0;
    if (load_file(native, &bytes, &size, &mode) != Load::kLoaded) return false;
    bool ok = DecodeText(bytes, size, text);
    release(bytes);
    return ok;
}

}  // namespace

// Listing sections or keys (a null section or key) is not needed here: the
// default comes back instead.
std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_value, char16_t* buffer,
                                std::uint32_t capacity, const char16_t* path) {
    if (capacity == 0) return 0;
    // The default loses its trailing spaces, and may be quoted like a value.
    Span source = span_of(default_value != nullptr ? default_value : u"");
    while (source.end > source.begin && source.end[-1] == u' ') --source.end;

    NativePathBytes native(path);
    Text text;
    if (section != nullptr && key != nullptr && native.ok() && load_text(native.c_str(), &text)) {
        Span wanted_section = trim(span_of(section));
        Span wanted_key = trim(span_of(key));
        // Keys before the first header belong to the section with no name.
        bool in_section = wanted_section.size() == 0;
        LineScanner lines(text);
        IniLine line;
        while (lines.next(&line)) {
            if (line.is_section) {
                // Only the first section of the name is searched.
                if (in_section) break;
                in_section = same_name(line.name, wanted_section);
            } else if (in_section && same_name(line.name, wanted_key)) {
                if (line.has_value) source = line.value;
                break;
            }
        }
    }
    std::uint32_t copied = CopyValue(source, buffer, capacity);
    release(text.units);
    return copied;
}

// Deleting a key or a section (a null value or key) is not needed here and
// fails.
bool WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* path) {
    if (section == nullptr || key == nullptr || value == nullptr) return false;
    NativePathBytes native(path);
    if (!native.ok()) return false;

    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    mode_t mode = 0644;
    Load load = load_file(native.c_str(), &bytes, &size, &mode);
    if (load == Load::kFailed) return false;
    // A missing file is written as an empty one would be: ANSI.
    Text text;
    bool decoded = DecodeText(bytes, size, &text);
    release(bytes);
    if (!decoded) return false;

    // Names are looked up trimmed; new names and the value lose their
    // leading blanks only.
    const KeySetting setting{trim(span_of(section)), trim(span_of(key)),
                             trim_front(span_of(section)), trim_front(span_of(key)),
                             trim_front(span_of(value))};

    // Every line comes out no longer than it went in, plus CR LF; the key,
    // its value and a new header come on top.
    std::size_t capacity = 2 * text.count + setting.new_section.size() + setting.new_key.size() +
                           setting.new_value.size() + 16;
    char16_t* units = new_string(capacity);
    if (units == nullptr) {
        release(text.units);
        return false;
    }
    UnitWriter out{units, capacity};
    bool ok = true;  // when the key already has the value, nothing is written
    if (RewriteWithKey(text, setting, &out)) {
        auto* encoded =
            out.overflow ? nullptr : static_cast<std::uint8_t*>(allocate(3 * out.size + 3));
        ok = encoded != nullptr &&
             replace_file(native.c_str(), encoded,
                          EncodeText(units, out.size, text.encoding, encoded), mode);
        release(encoded);
    }
    release(units);
    release(text.units);
    return ok;
}

}  // namespace nrv::platform
