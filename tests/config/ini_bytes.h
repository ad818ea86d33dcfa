// The byte forms of fixture texts, for INI files in each encoding the
// library meets.
#pragma once

#include <filesystem>
#include <string>

namespace nrv::test {

// UTF-16LE units, with the byte-order mark FF FE in front when bom is set.
inline std::string utf16le(const std::u16string& text, bool bom = true) {
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// UTF-16BE units behind the byte-order mark FE FF.
inline std::string utf16be(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// UTF-8 bytes behind the byte-order mark EF BB BF.
inline std::string utf8_bom(const std::string& utf8) {
    return "\xEF\xBB\xBF" + utf8;
}

// A path as the library takes it.
inline std::u16string path16(const std::filesystem::path& path) {
    return path.u16string();
}

}  // namespace nrv::test
