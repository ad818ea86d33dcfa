/*
 * Formats codes as text for messages; the longest result, "U+FFFFFFFF", takes 11 characters with
 * its terminator and fits the buffer of 16.
 */
#include "unit_name.h"

#include <cstdio>

namespace nrv::data_writer {

std::string UnitName(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::string SequenceName(const std::vector<std::uint32_t>& codes) {
    std::string text;
    for (std::uint32_t code : codes) {
        if (!text.empty()) text += ' ';
        text += UnitName(code);
    }
    return text;
}

}  // namespace nrv::data_writer
