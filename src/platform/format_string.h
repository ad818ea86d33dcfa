// FormatNewString: formatting into a newly allocated UTF-16 string.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace nrv {

// One argument of a format: a UTF-16 string for %s, a 32-bit integer for %05d.
struct FormatArg {
    FormatArg(const char16_t* s) : text(s), is_text(true) {}
    FormatArg(std::int32_t n) : number(n), is_text(false) {}
    const char16_t* text = nullptr;
    std::int32_t number = 0;
    bool is_text;
};

// Formats into a new zero-filled NUL-terminated string that the caller
// releases.  "%s" inserts a string, "%05d" an integer padded with zeros to at
// least five characters (a minus sign counts among them); every other unit is
// copied.  Returns null when the arguments do not match the format (too few,
// wrong kind, a null string) or memory runs out.
char16_t* FormatNewString(const char16_t* format, std::initializer_list<FormatArg> args);

}  // namespace nrv
