// The forms udt convert prints a converted line in: the text with its
// marked runs (brackets or reverse video), JSON, items and positions.
#include "convert_formats.h"

#include <cstdint>

#include "utf.h"

namespace nrv::udt_tool {
namespace {

// A JSON string for UTF-16 text.
std::string json_string(std::u16string_view text) {
    return QuotedText(text, Escaped::Controls);
}

// The units of the items, as UTF-16 text.
std::u16string units_of(const nrv_item* items, std::size_t count) {
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(items[i].unit);
    return text;
}

}  // namespace

// The items as UTF-8, each run of marked items between open and close;
// pairs of surrogates become one character, a lone one U+FFFD.  The bytes
// are written into room made beforehand: four at most for each item, and
// more room where a marked run begins.
void AppendRendered(std::string& out, const nrv_item* items, std::size_t count,
                    const std::string& open, const std::string& close) {
    std::size_t at = out.size();
    out.resize(at + 4 * count + close.size());
    char* to = out.data() + at;
    bool in_mark = false;
    auto put_text = [&](const std::string& text, std::size_t items_left) {
        const std::size_t used = static_cast<std::size_t>(to - out.data());
        out.resize(used + text.size() + 4 * items_left + close.size());
        to = out.data() + used;
        for (char c : text) *to++ = c;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const bool marked = items[i].attribute == NRV_ATTRIBUTE_MARKED;
        if (marked != in_mark) {
            put_text(marked ? open : close, count - i);
            in_mark = marked;
        }
        std::uint32_t c = items[i].unit;
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool pair = c <= 0xDBFF && i + 1 < count && items[i + 1].unit >= 0xDC00 &&
                              items[i + 1].unit <= 0xDFFF &&
                              (items[i + 1].attribute == NRV_ATTRIBUTE_MARKED) == marked;
            if (pair) {
                c = 0x10000 + ((c - 0xD800) << 10) + (items[++i].unit - 0xDC00u);
            } else {
                c = 0xFFFD;
            }
        }
        if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | (c >> 6));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (c >> 12));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (c >> 18));
            *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (in_mark) put_text(close, 0);
    at = static_cast<std::size_t>(to - out.data());
    out.resize(at);
}

// One input line as a JSON object: its text, the output and every item
// with its position, the byte offset in the line of its character.
std::string JsonLine(std::u16string_view text, const nrv_item* items, std::size_t count,
                     const std::size_t* offsets) {
    std::string out = "{\"text\":" + json_string(text) +
                      ",\"output\":" + json_string(units_of(items, count)) + ",\"items\":[";
    for (std::size_t i = 0; i < count; ++i) {
        out += std::string(i == 0 ? "" : ",") + "{\"unit\":" + std::to_string(items[i].unit) +
               ",\"text\":" + json_string(std::u16string(1, static_cast<char16_t>(items[i].unit))) +
               ",\"attribute\":" + std::to_string(items[i].attribute) +
               ",\"position\":" + std::to_string(offsets[i]) + "}";
    }
    return out + "]}\n";
}

// One line per item: the unit, its attribute and the unit as text, and with
// offsets the byte offset in the line of its character.
std::string ItemLines(const nrv_item* items, std::size_t count, const std::size_t* offsets) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const nrv_item& item = items[i];
        out += UnitName(item.unit) + " " + std::to_string(item.attribute) + " " +
               json_string(std::u16string(1, static_cast<char16_t>(item.unit)));
        if (offsets != nullptr) {
            // Appended piece by piece: g++ 12 at -O3 warns of a false overlap
            // in " " + std::to_string(...).
            out += ' ';
            out += std::to_string(offsets[i]);
        }
        out += '\n';
    }
    return out;
}

// One line per run of items of one character and one attribute: the
// character's byte offset in the line, a tab and the run's units as a JSON
// string, and a tab and "marked" for a marked run.
std::string PositionLines(const nrv_item* items, std::size_t count, const std::size_t* offsets) {
    std::string out;
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && offsets[end] == offsets[i] &&
               items[end].attribute == items[i].attribute) {
            ++end;
        }
        out += std::to_string(offsets[i]) + "\t" + json_string(units_of(items + i, end - i));
        if (items[i].attribute == NRV_ATTRIBUTE_MARKED) out += "\tmarked";
        out += "\n";
        i = end;
    }
    return out;
}

}  // namespace nrv::udt_tool
