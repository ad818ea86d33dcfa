#include "utf.h"

#include <cstdio>

namespace nrv::udt_tool {

namespace {

// The code point of the multi-byte sequence at data[0 ..), which has left
// bytes, and its length; 0 when it is not a whole, shortest, valid one.
std::size_t read_sequence(const unsigned char* data, std::size_t left, std::uint32_t* code) {
    const unsigned lead = data[0];
    std::size_t length;
    std::uint32_t lowest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, *code = lead & 0x1Fu, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, *code = lead & 0x0Fu, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, *code = lead & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    if (length > left) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned next = data[k];
        if ((next & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (next & 0x3Fu);
    }
    if (*code < lowest || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out, std::size_t* bad_at) {
    const std::size_t size = bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // No UTF-8 sequence gives more units than it has bytes, so the units
    // are written into room made once and the rest is cut off at the end.
    const std::size_t at = out.size();
    out.resize(at + size);
    char16_t* const first = out.data() + at;
    char16_t* to = first;
    std::size_t i = 0;
    bool good = true;
    while (i < size) {
        if (data[i] < 0x80) {
            *to++ = static_cast<char16_t>(data[i]);
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = read_sequence(data + i, size - i, &code);
        if (length == 0) {
            good = false;
            break;
        }
        if (code >= 0x10000) {
            *to++ = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *to++ = static_cast<char16_t>(code);
        }
        i += length;
    }
    out.resize(at + static_cast<std::size_t>(to - first));
    if (!good && bad_at != nullptr) *bad_at = i;
    return good;
}

std::size_t IncompleteUtf8Tail(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 1;
        return length > back ? back : 0;
    }
    return 0;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes, std::size_t* bad_at) {
    std::u16string out;
    out.reserve(bytes.size());
    if (!AppendUtf8AsUtf16(bytes, out, bad_at)) return std::nullopt;
    return out;
}

std::u16string Utf8ToUtf16Lenient(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t bad_at = 0;
    while (!AppendUtf8AsUtf16(bytes, out, &bad_at)) {
        out.push_back(u'\uFFFD');
        bytes.remove_prefix(bad_at + 1);
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    AppendUtf16AsUtf8(out, units);
    return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) +
                (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

namespace {

bool is_invisible(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0xAD ||
           (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x2028 && unit <= 0x202E) ||
           (unit >= 0x2060 && unit <= 0x206F) || unit == 0xFEFF || unit >= 0xFFF9;
}

}  // namespace

std::string QuotedText(std::u16string_view text, Escaped escaped) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const bool escape = (unit >= 0xD800 && unit <= 0xDFFF) ||
                            (escaped == Escaped::Controls ? unit < 0x20 : is_invisible(unit));
        if (pair) {
            AppendUtf16AsUtf8(out, text.substr(i, 2));
            ++i;
        } else if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (escape) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
            out += hex;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out + "\"";
}

std::string UnitName(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace nrv::udt_tool
