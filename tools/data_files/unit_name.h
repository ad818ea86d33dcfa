// Codes as the data tools name them in their messages and in source text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nrv::data_writer {

// "U+0041", at least four hexadecimal digits.
std::string UnitName(std::uint32_t code);

// A sequence's codes, each by its unit name and parted by blanks:
// "U+1F44D U+1F3FD".
std::string SequenceName(const std::vector<std::uint32_t>& codes);

}  // namespace nrv::data_writer
