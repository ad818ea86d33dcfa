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
#include "platform/posix/native_path.h"
#include "platform/posix/regular_file.h"

namespace nrv::platform {
namespace {

// No INI file is this large; a larger one reads as missing and is never
// rewritten, which keeps every size below far from overflow.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

constexpr char16_t kReplacementUnit = 0xFFFD;

// ---- text -------------------------------------------------------------------

struct Span {
    const char16_t* begin = nullptr;
    const char16_t* end = nullptr;
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

Span span_of(const char16_t* s) {
    const char16_t* end = s;
    while (*end != 0) ++end;
    return {s, end};
}

// The blanks the Win32 services trim: the C white space and Ctrl-Z.
bool is_blank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }

Span trim_front(Span s) {
    while (s.begin < s.end && is_blank(*s.begin)) ++s.begin;
    return s;
}

Span trim_back(Span s) {
    while (s.end > s.begin && is_blank(s.end[-1])) --s.end;
    return s;
}

Span trim(Span s) { return trim_back(trim_front(s)); }

Span cut_at_nul(Span s) {
    for (const char16_t* p = s.begin; p < s.end; ++p) {
        if (*p == 0) return {s.begin, p};
    }
    return s;
}

char16_t ascii_lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool same_units(Span a, Span b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.begin[i] != b.begin[i]) return false;
    }
    return true;
}

bool same_name(Span a, Span b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a.begin[i]) != ascii_lower(b.begin[i])) return false;
    }
    return true;
}

// ---- encodings --------------------------------------------------------------

enum class Encoding { kAnsi, kUtf8, kUtf16Le, kUtf16Be };

// A file's content as UTF-16 units; units is an allocated block.
struct Text {
    char16_t* units = nullptr;
    std::size_t count = 0;
    Encoding encoding = Encoding::kAnsi;
};

// Reads the continuation bytes of a UTF-8 sequence into *cp, which holds the
// lead byte's bits, as MultiByteToWideChar(CP_UTF8) does: each byte is
// consumed once accepted, and the sequence breaks off (false) as soon as it
// is sure to be an overlong form, a surrogate or above U+10FFFF.  The caller
// has made sure that `follow` bytes are there.
bool read_continuation(const std::uint8_t* s, std::size_t* i, std::size_t follow,
                       std::uint32_t* cp) {
    auto bits = [&]() { return s[*i] ^ 0x80u; };
    auto accept = [&]() {
        *cp = (*cp << 6) | bits();
        ++*i;
    };
    switch (follow) {
        case 3:
            if (bits() >= 0x40) return false;
            accept();
            if (*cp < 0x10) return false;
            [[fallthrough]];
        case 2:
            if (bits() >= 0x40 || ((*cp << 6) | bits()) >= (0x110000u >> 6)) return false;
            accept();
            if (*cp < 0x20 || (*cp >= (0xD800u >> 6) && *cp <= (0xDFFFu >> 6))) return false;
            [[fallthrough]];
        case 1:
            if (bits() >= 0x40) return false;
            accept();
            return *cp >= 0x80;
        default:
            return false;
    }
}

// UTF-8 into UTF-16 (out has room for n units).  A sequence that breaks off
// gives one U+FFFD for the bytes it consumed; one cut by the end of the data
// gives one U+FFFD for the whole rest.
std::size_t decode_utf8(const std::uint8_t* s, std::size_t n, char16_t* out) {
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < n) {
        std::uint32_t c = s[i++];
        if (c < 0x80) {
            out[k++] = static_cast<char16_t>(c);
            continue;
        }
        std::size_t follow = c >= 0xC2 && c <= 0xDF   ? 1
                             : c >= 0xE0 && c <= 0xEF ? 2
                             : c >= 0xF0 && c <= 0xF4 ? 3
                                                      : 0;
        if (follow > n - i) {
            out[k++] = kReplacementUnit;
            break;
        }
        std::uint32_t cp = c & (0x3Fu >> follow);
        if (!read_continuation(s, &i, follow, &cp)) {
            out[k++] = kReplacementUnit;
        } else if (cp >= 0x10000) {
            out[k++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[k++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[k++] = static_cast<char16_t>(cp);
        }
    }
    return k;
}

// Turns the bytes of a file into text.  Of a UTF-16 file of odd size the
// stray last byte is a unit of its own, as the Win32 reader takes it.
bool decode_text(const std::uint8_t* bytes, std::size_t n, Text* text) {
    std::size_t skip = 0;
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text->encoding = Encoding::kUtf8;
        skip = 3;
    } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text->encoding = Encoding::kUtf16Le;
        skip = 2;
    } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        text->encoding = Encoding::kUtf16Be;
        skip = 2;
    } else {
        text->encoding = Encoding::kAnsi;
    }
    const std::uint8_t* data = bytes + skip;
    std::size_t size = n - skip;
    std::size_t units = text->encoding == Encoding::kUtf16Le || text->encoding == Encoding::kUtf16Be
                            ? (size + 1) / 2
                            : size;
    text->units = new_string(units);
    if (text->units == nullptr) return false;

    switch (text->encoding) {
        case Encoding::kUtf8:
            text->count = decode_utf8(data, size, text->units);
            break;
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            bool big = text->encoding == Encoding::kUtf16Be;
            for (std::size_t i = 0; i < size / 2; ++i) {
                unsigned first = data[2 * i];
                unsigned second = data[2 * i + 1];
                text->units[i] =
                    static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
            }
            if (size % 2 != 0) text->units[size / 2] = data[size - 1];
            text->count = units;
            break;
        }
        case Encoding::kAnsi:
            text->count = size == 0 ? 0
                                    : AnsiToUtf16(reinterpret_cast<const char*>(data),
                                                  static_cast<std::uint32_t>(size), text->units,
                                                  static_cast<std::uint32_t>(size));
            break;
    }
    return true;
}

// Appends units to a block of fixed capacity; a unit that does not fit marks
// the whole result as failed instead of being written.
struct UnitWriter {
    char16_t* units;
    std::size_t capacity;
    std::size_t size = 0;
    bool overflow = false;

    void put(char16_t c) {
        if (size < capacity) {
            units[size++] = c;
        } else {
            overflow = true;
        }
    }
    void put(Span s) {
        for (const char16_t* p = s.begin; p < s.end; ++p) put(*p);
    }
    void put_line_end() {
        put(u'\r');
        put(u'\n');
    }
};

// The ANSI byte of a unit, or '?' when Windows-1252 has none.
std::uint8_t ansi_byte(char16_t unit, const char16_t (&upper_half)[128]) {
    if (unit < 0x80) return static_cast<std::uint8_t>(unit);
    if (unit < 0x100 && upper_half[unit - 0x80] == unit) return static_cast<std::uint8_t>(unit);
    for (unsigned i = 0; i < 128; ++i) {
        if (upper_half[i] == unit) return static_cast<std::uint8_t>(0x80 + i);
    }
    return '?';
}

// Encodes units in the file's encoding, with its byte-order mark, into out
// (at least 3 bytes per unit and 3 more); returns the bytes written.
std::size_t encode_text(const char16_t* units, std::size_t count, Encoding encoding,
                        std::uint8_t* out) {
    std::size_t n = 0;
    switch (encoding) {
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            bool big = encoding == Encoding::kUtf16Be;
            out[n++] = big ? 0xFE : 0xFF;
            out[n++] = big ? 0xFF : 0xFE;
            for (std::size_t i = 0; i < count; ++i) {
                auto high = static_cast<std::uint8_t>(units[i] >> 8);
                auto low = static_cast<std::uint8_t>(units[i] & 0xFF);
                out[n++] = big ? high : low;
                out[n++] = big ? low : high;
            }
            break;
        }
        case Encoding::kUtf8:
            out[n++] = 0xEF;
            out[n++] = 0xBB;
            out[n++] = 0xBF;
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t c = units[i];
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                    units[i + 1] <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
                } else if (c >= 0xD800 && c <= 0xDFFF) {
                    c = kReplacementUnit;  // a lone surrogate has no UTF-8 form
                }
                if (c < 0x80) {
                    out[n++] = static_cast<std::uint8_t>(c);
                } else if (c < 0x800) {
                    out[n++] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
                    out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
                } else if (c < 0x10000) {
                    out[n++] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
                    out[n++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
                    out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
                } else {
                    out[n++] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
                    out[n++] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
                    out[n++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
                    out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
                }
            }
            break;
        case Encoding::kAnsi: {
            char upper_bytes[128];
            for (unsigned i = 0; i < 128; ++i) upper_bytes[i] = static_cast<char>(0x80 + i);
            char16_t upper_half[128];
            AnsiToUtf16(upper_bytes, 128, upper_half, 128);
            for (std::size_t i = 0; i < count; ++i) out[n++] = ansi_byte(units[i], upper_half);
            break;
        }
    }
    return n;
}

// ---- files ------------------------------------------------------------------

enum class Load { kMissing, kFailed, kLoaded };

// Reads the whole file into a new block (*bytes, *size); *mode receives the
// file's permissions.
Load load_file(const char* native, std::uint8_t** bytes, std::size_t* size, mode_t* mode) {
    // A FIFO or a device at the path is refused without waiting on it.
    const int fd = OpenRegularFile(native, O_RDONLY);
    if (fd < 0) return errno == ENOENT ? Load::kMissing : Load::kFailed;

    struct stat st{};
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

// ---- INI lines --------------------------------------------------------------

struct IniLine {
    bool is_section = false;
    Span name;                    // ends at its first NUL
    std::size_t name_length = 0;  // the trimmed name before that cut
    bool has_value = false;
    Span value;  // ends at its first NUL
};

class LineScanner {
public:
    explicit LineScanner(const Text& text) : at_(text.units), end_(text.units + text.count) {}

    // The next line that is not blank; false at the end of the text.
    bool next(IniLine* line) {
        while (at_ < end_) {
            Span s{at_, at_};
            while (s.end < end_ && *s.end != u'\r' && *s.end != u'\n') ++s.end;
            at_ = s.end;
            while (at_ < end_ && (*at_ == u'\r' || *at_ == u'\n')) ++at_;
            s = trim(s);
            if (s.size() == 0) continue;
            *line = IniLine{};
            if (*s.begin == u'[') {
                for (const char16_t* p = s.end - 1; p > s.begin; --p) {
                    if (*p == u']') {
                        line->is_section = true;
                        line->name = cut_at_nul(trim({s.begin + 1, p}));
                        return true;
                    }
                }
            }
            Span name = s;
            for (const char16_t* p = s.begin; p < s.end; ++p) {
                if (*p == u'=') {
                    name = trim_back({s.begin, p});
                    line->has_value = true;
                    line->value = cut_at_nul(trim_front({p + 1, s.end}));
                    break;
                }
            }
            line->name_length = name.size();
            line->name = cut_at_nul(name);
            return true;
        }
        return false;
    }

private:
    const char16_t* at_;
    const char16_t* end_;
};

// Reads and decodes the file; false when it is missing or unreadable.
bool load_text(const char* native, Text* text) {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    mode_t mode = 0;
    if (load_file(native, &bytes, &size, &mode) != Load::kLoaded) return false;
    bool ok = decode_text(bytes, size, text);
    release(bytes);
    return ok;
}

// Copies source into buffer as the Win32 reader does: one pair of enclosing
// quotes, double or single, is dropped, and the value is cut to capacity - 1
// units.  When the closing quote falls exactly on the last place, the unit
// before it goes too, as it does on Win32.
std::uint32_t copy_value(Span source, char16_t* buffer, std::uint32_t capacity) {
    const char16_t* s = source.begin;
    std::size_t n = source.size();
    bool quoted = n >= 2 && (s[0] == u'"' || s[0] == u'\'') && s[n - 1] == s[0];
    if (quoted) {
        ++s;
        --n;  // n still counts the closing quote
    }
    std::size_t copied = n < capacity - 1 ? n : capacity - 1;
    for (std::size_t i = 0; i < copied; ++i) buffer[i] = s[i];
    buffer[copied] = 0;
    if (quoted && capacity >= n && copied > 0) buffer[--copied] = 0;
    return static_cast<std::uint32_t>(copied);
}

struct KeySetting {
    Span wanted_section;
    Span wanted_key;
    Span new_section;
    Span new_key;
    Span new_value;
};

void put_new_key(const KeySetting& setting, UnitWriter* out) {
    out->put(setting.new_key);
    out->put(u'=');
    out->put(setting.new_value);
    out->put_line_end();
}

// Writes the lines of text again in plain form, with the key set in the
// first section of the name: in its place, at the end of the section, or in
// a new section at the end.  False, with nothing of use written, when the
// key already has the value.
bool rewrite_with_key(const Text& text, const KeySetting& setting, UnitWriter* out) {
    bool in_section = setting.wanted_section.size() == 0;
    bool done = false;
    // Of consecutive lines with an empty name only the first is kept.
    bool after_key = false;
    bool after_empty_name = false;
    LineScanner lines(text);
    IniLine line;
    while (lines.next(&line)) {
        if (line.is_section) {
            if (in_section && !done) {
                put_new_key(setting, out);
                done = true;
            }
            in_section = !done && same_name(line.name, setting.wanted_section);
            after_key = after_empty_name = false;
            if (line.name.size() > 0) {
                out->put(u'[');
                out->put(line.name);
                out->put(u']');
                out->put_line_end();
            }
            continue;
        }
        if (line.name_length == 0 && after_key && after_empty_name) continue;
        after_key = true;
        after_empty_name = line.name.size() == 0;
        out->put(line.name);
        if (in_section && !done && same_name(line.name, setting.wanted_key)) {
            // Setting the value a key already has leaves the file as it is.
            if (line.has_value && same_units(line.value, setting.new_value)) return false;
            out->put(u'=');
            out->put(setting.new_value);
            done = true;
        } else if (line.has_value) {
            out->put(u'=');
            out->put(line.value);
        }
        out->put_line_end();
    }
    if (!done && !in_section) {
        out->put(u'[');
        out->put(setting.new_section);
        out->put(u']');
        out->put_line_end();
    }
    if (!done) put_new_key(setting, out);
    return true;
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
    std::uint32_t copied = copy_value(source, buffer, capacity);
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
    bool decoded = decode_text(bytes, size, &text);
    release(bytes);
    if (!decoded) return false;

    // Names are looked up trimmed; new names and the value lose their
    // leading blanks only.
    const KeySetting setting{trim(span_of(section)), trim(span_of(key)),
                             trim_front(span_of(section)), trim_front(span_of(key)),
                             trim_front(span_of(value))};

    // Every line comes out no longer than it went in, plus CR LF; the key,
    // its value and a new header come on top.
    std::size_t capacity = 2 * text.count + setting.new_section.size() +
                           setting.new_key.size() + setting.new_value.size() + 16;
    char16_t* units = new_string(capacity);
    if (units == nullptr) {
        release(text.units);
        return false;
    }
    UnitWriter out{units, capacity};
    bool ok = true;  // when the key already has the value, nothing is written
    if (rewrite_with_key(text, setting, &out)) {
        auto* encoded =
            out.overflow ? nullptr : static_cast<std::uint8_t*>(allocate(3 * out.size + 3));
        ok = encoded != nullptr &&
             replace_file(native.c_str(), encoded,
                          encode_text(units, out.size, text.encoding, encoded), mode);
        release(encoded);
    }
    release(units);
    release(text.units);
    return ok;
}

}  // namespace nrv::platform
