// UTF-8 and UTF-16 text as the tool reads and prints it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "unit_name.h"

namespace nrv::udt_tool {

// Strict UTF-8 to UTF-16: none for malformed bytes, overlong forms and
// encoded surrogates; *bad_at then holds the offset of the first bad byte.
std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes, std::size_t* bad_at = nullptr);

// The same, appended to out; on a fault out holds the units before it.
bool AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out, std::size_t* bad_at = nullptr);

// Lenient UTF-8 to UTF-16: each byte the strict reading refuses becomes
// U+FFFD and the reading goes on after it, so that any bytes give a text.
std::u16string Utf8ToUtf16Lenient(std::string_view bytes);

// The number of bytes at the end of bytes that begin a UTF-8 sequence
// without finishing it (0..3): what a reader keeps for its next block.
std::size_t IncompleteUtf8Tail(std::string_view bytes);

// UTF-16 to UTF-8; a surrogate without its partner becomes U+FFFD, since
// UTF-8 has no form for it.
std::string Utf16ToUtf8(std::u16string_view units);
void AppendUtf16AsUtf8(std::string& out, std::u16string_view units);

// Appends one code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code_point);

// The number of code points in UTF-8 text: its width in a table, near
// enough for alignment.
std::size_t CodePointCount(std::string_view text);

// Which units QuotedText writes as \uXXXX escapes, besides lone surrogates.
enum class Escaped {
    Controls,   // the C0 controls: enough for JSON
    Invisible,  // every unit that would not show: controls, format and
                // separator characters, noncharacters at the end of the BMP
};

// Text in double quotes with '"' and '\' escaped by a backslash, surrogate
// pairs as their UTF-8 character, and the units of escaped as \uXXXX: the
// form of a name in a data source, and of a JSON string.
std::string QuotedText(std::u16string_view text, Escaped escaped);

// "U+0041", at least four hexadecimal digits, as every data tool names a
// code (unit_name.h).
using data_writer::UnitName;

// Paths given and shown as UTF-8 on every platform.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8OfPath(const std::filesystem::path& path);

}  // namespace nrv::udt_tool
