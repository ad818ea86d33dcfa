// The lines of an INI file as the Win32 profile services read and rewrite
// them: the scanner, the copy of a value into the caller's buffer, and the
// rewrite of a file's lines with one key set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/posix/ini_text.h"

namespace nrv::platform::ini {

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
    bool next(IniLine* line);

  private:
    const char16_t* at_;
    const char16_t* end_;
};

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

struct KeySetting {
    Span wanted_section;
    Span wanted_key;
    Span new_section;
    Span new_key;
    Span new_value;
};

// Copies source into buffer as the Win32 reader does: one pair of enclosing
// quotes, double or single, is dropped, and the value is cut to capacity - 1
// units.  When the closing quote falls exactly on the last place, the unit
// before it goes too, as it does on Win32.
std::uint32_t CopyValue(Span source, char16_t* buffer, std::uint32_t capacity);

// Writes the lines of text again in plain form, with the key set in the
// first section of the name: in its place, at the end of the section, or in
// a new section at the end.  False, with nothing of use written, when the
// key already has the value.
bool RewriteWithKey(const Text& text, const KeySetting& setting, UnitWriter* out);

}  // namespace nrv::platform::ini
