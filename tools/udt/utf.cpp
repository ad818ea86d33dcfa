#include "utf.h"

#include <cstdio>

#include "platform/utf8.h"

namespace nrv::udt_tool {

namespace utf8 = platform::utf8;

// The tool reads and writes UTF-8 through the library's own codec.
bool AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out, std::size_t* bad_at) {
    const std::size_t size = bytes.size();
    // No UTF-8 sequence gives more units than it has bytes, so the units
    // are written into room made once and the rest is cut off at the end.
    const std::size_t at = out.size();
    out.resize(at + size);
    char16_t* to = out.data() + at;
    std::size_t bad = 0;
    const bool good =
        utf8::DecodeWellFormed(reinterpret_cast<const std::uint8_t*>(bytes.data()), size, &bad,
                               [&to](char16_t unit, std::size_t) { *to++ = unit; });
    out.resize(static_cast<std::size_t>(to - out.data()));
    if (!good && bad_at != nullptr) *bad_at = bad;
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
    std::uint8_t bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), utf8::EncodeCodePoint(c, bytes));
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    AppendUtf16AsUtf8(out, units);
    return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view units) {
    utf8::Encode(units.data(), units.size(), utf8::LoneSurrogate::Replace, [&out](std::uint8_t b) {
        out.push_back(static_cast<char>(b));
        return true;
    });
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

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace nrv::udt_tool
