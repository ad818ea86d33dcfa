/*
 * Reads and writes two kinds of INI file, prompt files and replace files, and handles the escape,
 * a backslash and four hexadecimal digits, that both share with command line arguments. Reading
 * turns the bytes into UTF-16 units by their first bytes and then follows the library's own
 * lenient rules, its cuts and early ends included, so that the result is what the library would
 * see. Arguments are held to a strict form of the escape instead. Writing always gives UTF-16LE
 * with a byte order mark. Bytes and units are passed in and results returned; no file is opened
 * and no state is kept here.
 */
#include "ini_files.h"

#include <algorithm>
#include <cstdio>

#include "command_line.h"
#include "config/prompt_file.h"
#include "platform/windows_1252.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

std::u16string from_windows_1252(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // Windows-1252 and Unicode agree outside 0x80 to 0x9F, so only those 32 bytes go through
        // the table. Each byte gives exactly one unit, and no input fails.
        units.push_back(b >= 0x80 && b < 0xA0 ? platform::kWindows1252High[b - 0x80] : char16_t(b));
    }
    return units;
}

std::u16string from_utf16(std::string_view bytes, bool big_endian) {
    std::u16string units;
    // An odd byte at the end is dropped: five bytes give two units.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 are 0x0041 in little-endian order and 0x4100 in big-endian order.
        units.push_back(char16_t(big_endian ? (first << 8) | second : (second << 8) | first));
    }
    return units;
}

void put_utf16le(std::string& out, std::u16string_view units) {
    for (char16_t unit : units) {
        // Low byte first by arithmetic, so the result does not depend on the byte order of the
        // machine.
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

bool is_hex_digit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only for a unit that is_hex_digit accepts. Setting bit 0x20 folds capitals to small letters: F,
// 0x46, turns into 0x66, less 0x61 plus 10 is 15.
unsigned hex_value(char16_t c) {
    if (c <= u'9') return c - u'0';
    return (c | 0x20) - u'a' + 10;
}

// The blanks the profile reader trims.
bool is_blank(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
}

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds the case of A to Z only; accented letters must match exactly.
bool same_name(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A value as the profile reader returns it into 512 units: one pair of
// enclosing quotes dropped, cut to 511 units; when the closing quote falls on
// the last place, the unit before it goes too.
std::u16string profile_value(std::u16string_view value) {
    constexpr std::size_t capacity = kMaxSettingUnits + 1;
    // At least two units are asked for, so that a lone quote is not taken as its own closing
    // quote.
    const bool quoted =
        value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0];
    if (quoted) value.remove_prefix(1);  // the closing quote still counts
    std::u16string copy(value.substr(0, capacity - 1));
    // The value "ab" in quotes is three units after the opening quote goes; the copy ends in the
    // closing quote, and pop_back removes that. With 511 units between the quotes, 512 are left,
    // the cut already drops the quote, and pop_back takes the last real unit, leaving 510. With
    // 512 between them the test fails and 511 stay.
    if (quoted && capacity >= value.size() && !copy.empty()) copy.pop_back();
    return copy;
}

// Whether a unit is shown as an escape rather than as itself.
bool shown_as_escape(char16_t unit) {
    // Units that would not be seen or would alter how the text around them is shown: controls,
    // surrogates, the soft hyphen, zero-width and direction marks, line separators and the byte
    // order mark.
    return unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || (unit >= 0xD800 && unit <= 0xDFFF) ||
           unit == 0x00AD || (unit >= 0x200B && unit <= 0x200F) ||
           (unit >= 0x2028 && unit <= 0x202E) || (unit >= 0x2060 && unit <= 0x206F) ||
           unit == 0xFEFF;
}

}  // namespace

const char* IniEncodingName(IniEncoding encoding) {
    switch (encoding) {
        case IniEncoding::Utf16Le:
            return "UTF-16LE";
        case IniEncoding::Utf16Be:
            return "UTF-16BE";
        case IniEncoding::Utf8:
            return "UTF-8";
        case IniEncoding::Windows1252:
            return "Windows-1252";
    }
    return "";
}

// Undoes escapes as leniently as the library does: no input is an error. UnitsOfArgument is the
// strict counterpart for what a user types.
std::u16string DecodeValueEscapes(std::u16string_view value) {
    std::u16string out;
    std::size_t at = 0;
    while (at < value.size()) {
        if (value[at] != u'\\') {
            out.push_back(value[at++]);
            continue;
        }
        // The four units after the backslash (fewer at the end) are read as
        // strtol reads a hexadecimal number: blanks, a sign, a 0x prefix, then
        // digits up to the first unit that is not one.
        std::u16string_view digits = value.substr(at + 1, 4);
        std::size_t i = 0;
        while (i < digits.size() && (digits[i] == u' ' || (digits[i] >= 9 && digits[i] <= 13))) ++i;
        bool negative = false;
        if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-')) {
            negative = digits[i] == u'-';
            ++i;
        }
        // So \0x41 gives the letter A: the prefix uses up two of the four units and leaves two
        // digits.
        if (i + 1 < digits.size() && digits[i] == u'0' && (digits[i + 1] | 0x20) == u'x') i += 2;
        long number = 0;
        while (i < digits.size() && is_hex_digit(digits[i]))
            number = number * 16 + hex_value(digits[i++]);
        if (negative) number = -number;
        // A minus sign wraps around: \-1 gives 0xFFFF. An escape without any digit gives 0 and so
        // ends the value there, and whatever follows it is lost.
        const auto unit = static_cast<char16_t>(number & 0xFFFF);
        // A NUL ends the library's string.
        if (unit == 0) break;
        out.push_back(unit);
        // Steps over the whole window, digits or not. In \41 zB the window is "41 z": it gives A,
        // and reading goes on at B.
        at += 1 + digits.size();
    }
    return out;
}

// Takes exactly four hexadecimal digits after each backslash and throws a UsageError for anything
// else. The parameter what names the argument at the start of the message.
std::u16string UnitsOfArgument(const std::string& text, const std::string& what) {
    std::size_t bad_at = 0;
    const std::optional<std::u16string> units = Utf8ToUtf16(text, &bad_at);
    if (!units) {
        throw UsageError(what + " is not UTF-8 (byte " + std::to_string(bad_at + 1) + ")");
    }
    std::u16string out;
    for (std::size_t i = 0; i < units->size(); ++i) {
        const char16_t c = (*units)[i];
        if (c != u'\\') {
            out.push_back(c);
            continue;
        }
        // The length is tested first, so the four look-ups after it stay inside the text.
        if (i + 4 >= units->size() || !is_hex_digit((*units)[i + 1]) ||
            !is_hex_digit((*units)[i + 2]) || !is_hex_digit((*units)[i + 3]) ||
            !is_hex_digit((*units)[i + 4])) {
            throw UsageError(what +
                             ": a backslash starts an escape of four hexadecimal digits, "
                             "such as \\00A0; write a backslash itself as \\005C");
        }
        unsigned value = 0;
        for (std::size_t k = 1; k <= 4; ++k) value = value * 16 + hex_value((*units)[i + k]);
        if (value == 0) throw UsageError(what + ": \\0000 would end the value");
        out.push_back(char16_t(value));
        // With the loop's own step this passes all five units of the escape.
        i += 4;
    }
    return out;
}

std::string EscapeOf(char16_t unit) {
    // Six bytes are needed, a backslash, four digits and the closing NUL: a unit has no more than
    // four hexadecimal digits.
    char text[8];
    std::snprintf(text, sizeof text, "\\%04X", static_cast<unsigned>(unit));
    return text;
}

std::string EscapesOf(std::u16string_view units) {
    std::string out;
    for (char16_t unit : units) out += EscapeOf(unit);
    return out;
}

std::string QuotedUnits(std::u16string_view units) {
    std::string out = "\"";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        // A whole surrogate pair is shown as its character. A lone half falls through to the
        // escape, because it has no UTF-8 form.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() &&
                          units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (pair) {
            out += Utf16ToUtf8(units.substr(i, 2));
            ++i;
        } else if (shown_as_escape(c) || c == u'\\' || c == u'"') {
            out += EscapeOf(c);
        } else {
            out += Utf16ToUtf8(units.substr(i, 1));
        }
    }
    return out + "\"";
}

std::string PromptFileName(std::int32_t language) {
    char name[32];
    // Language 1033 gives udt01033.ini. The buffer has room for any 32-bit number, sign included.
    std::snprintf(name, sizeof name, "udt%05d.ini", static_cast<int>(language));
    return name;
}

// Without the key, or without a closing quote, the prompt is left as PromptReading sets it up.
// Only the UTF-16LE mark is known here: a file in UTF-8 is read byte by byte as Windows-1252, its
// mark included.
PromptReading ReadPromptFile(std::string_view bytes) {
    PromptReading reading;
    std::u16string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        reading.encoding = IniEncoding::Utf16Le;
        text = from_utf16(bytes, false);  // the mark stays, as U+FEFF
    } else {
        text = from_windows_1252(bytes);
    }
    // The library's text ends at its first NUL.
    text = text.substr(0, text.find(u'\0'));
    // A plain search of the whole text: sections do not matter, capitals do, and a blank beside
    // the equals sign keeps the key from being found.
    const std::size_t found = text.find(u"CAPITAL=\"");
    if (found == std::u16string::npos) return reading;
    // Nine units are the length of the key, the equals sign and the opening quote.
    const std::size_t start = found + 9;
    for (std::size_t end = start; end < text.size(); ++end) {
        // A quote right after a backslash does not end the value. At the first place, end - 1 is
        // the opening quote, so the look back stays in range and an empty value ends at once.
        if (text[end] == u'"' && text[end - 1] != u'\\') {
            // The library cuts a longer value before it decodes its escapes.
            const std::size_t length = std::min(end - start, kMostPromptUnits);
            reading.prompt = DecodeValueEscapes(std::u16string_view(text).substr(start, length));
            break;
        }
    }
    return reading;
}

std::u16string PromptFileValue(std::u16string_view prompt) {
    std::u16string value;
    for (char16_t unit : prompt) {
        // A bare quote would end the value when read, and a bare backslash would start an escape;
        // they are written as \0022 and \005C. Each then counts as five units toward
        // kMostPromptUnits, since ReadPromptFile cuts before it decodes.
        if (unit == u'\\' || unit == u'"') {
            const std::string escape = EscapeOf(unit);
            value.append(escape.begin(), escape.end());
        } else {
            value.push_back(unit);
        }
    }
    return value;
}

std::string PromptFileBytes(std::u16string_view prompt) {
    // The leading U+FEFF comes out as the bytes FF FE, by which ReadPromptFile knows the encoding.
    std::u16string text = u"\uFEFF[prompts]\r\nCAPITAL=\"";
    text += PromptFileValue(prompt);
    text += u"\"\r\n";
    std::string bytes;
    put_utf16le(bytes, text);
    return bytes;
}

namespace {

// UTF-8 as the library reads it: a bad sequence reads as U+FFFD, and reading
// goes on after its first byte.
std::u16string from_utf8_replacing_faults(std::string_view bytes) {
    std::u16string text;
    while (!bytes.empty()) {
        std::size_t bad_at = 0;
        const std::optional<std::u16string> whole = Utf8ToUtf16(bytes, &bad_at);
        if (whole) {
            text += *whole;
            break;
        }
        // The bytes before bad_at are sound, so they convert by themselves. For 41 FF 42 the text
        // is A, U+FFFD, B.
        text += Utf8ToUtf16(bytes.substr(0, bad_at)).value_or(u"");
        text.push_back(0xFFFD);
        // At least one byte goes in each round, so the loop ends whatever the input.
        bytes.remove_prefix(bad_at + 1);
    }
    return text;
}

// The file's text in the encoding its first bytes give.
std::u16string replace_file_text(std::string_view bytes, IniEncoding* encoding) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        *encoding = IniEncoding::Utf8;
        return from_utf8_replacing_faults(bytes.substr(3));
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        *encoding = IniEncoding::Utf16Le;
        return from_utf16(bytes.substr(2), false);
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        *encoding = IniEncoding::Utf16Be;
        return from_utf16(bytes.substr(2), true);
    }
    // Without a mark the encoding is left as the caller set it.
    return from_windows_1252(bytes);
}

// Replace and Substitute from the text.  Only the first section named
// settings is searched, and in it the first line of each key.
void read_replace_keys(std::u16string_view rest, ReplaceReading& reading) {
    bool in_section = false;
    bool replace_seen = false;
    bool substitute_seen = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(u"\r\n");
        std::u16string_view line = trim(rest.substr(0, end));
        // Only one line end is taken off, so CR LF leaves an empty line between, which is skipped
        // below.
        rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
        if (line.empty()) continue;
        if (line.front() == u'[') {
            // Goes by the last bracket of the line, and what follows it is ignored. A line that
            // opens a bracket without closing it is treated as a possible key line.
            const std::size_t close = line.rfind(u']');
            if (close != std::u16string_view::npos && close > 0) {
                // Any further section heading ends the search, so keys under a second [settings]
                // are not merged in.
                if (in_section) break;
                in_section = same_name(trim(line.substr(1, close - 1)), u"settings");
                continue;
            }
        }
        if (!in_section) continue;
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) continue;
        const std::u16string_view name = trim(line.substr(0, equals));
        // A value ends at its first NUL unit, before its quotes are looked at.
        std::u16string_view raw = trim(line.substr(equals + 1));
        raw = raw.substr(0, raw.find(u'\0'));
        const std::u16string cut = profile_value(raw);
        auto take = [&](bool& seen, std::optional<std::u16string>& into) {
            if (seen) return;
            // Set even when the value is empty: a first line "Replace=" leaves the setting unset
            // and still shuts out a later Replace line.
            seen = true;
            if (!cut.empty()) into = cut;
        };
        if (same_name(name, u"Replace")) take(replace_seen, reading.replace);
        if (same_name(name, u"Substitute")) take(substitute_seen, reading.substitute);
    }
}

}  // namespace

// The values keep their escapes as written in the file; they are not decoded here.
ReplaceReading ReadReplaceFile(std::string_view bytes) {
    ReplaceReading reading;
    const std::u16string text = replace_file_text(bytes, &reading.encoding);
    read_replace_keys(text, reading);
    return reading;
}

std::u16string EncodedSettingValue(std::u16string_view units) {
    std::u16string out = u"\"";
    for (char16_t unit : units) {
        // Goes further than PromptFileValue because this file is read line by line: a bare line
        // feed would cut the value short, so it is written as \000A. The quotes around the value
        // keep blanks at its ends from being trimmed.
        if (unit == u'\\' || unit == u'"' || unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF)) {
            const std::string escape = EscapeOf(unit);
            out.append(escape.begin(), escape.end());
        } else {
            out.push_back(unit);
        }
    }
    return out + u"\"";
}

std::string ReplaceFileBytes(std::u16string_view replace, std::u16string_view substitute) {
    // An empty argument is written as a pair of quotes, which ReadReplaceFile reads back as a
    // setting that is not there.
    const std::u16string text = u"\uFEFF[settings]\r\nReplace=" + EncodedSettingValue(replace) +
                                u"\r\nSubstitute=" + EncodedSettingValue(substitute) + u"\r\n";
    std::string bytes;
    put_utf16le(bytes, text);
    return bytes;
}

}  // namespace nrv::udt_tool
