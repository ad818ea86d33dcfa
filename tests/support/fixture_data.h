// Small data files for tests, built with the data-file writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nrv::test {

struct FixtureRecord {
    std::uint32_t code;
    std::uint8_t flags;
    std::uint8_t char_class;
    std::u16string first_name;
    std::u16string second_name;  // empty: the same as the first
};

// Writes Chr%05d.udt for language into folder.
void write_data_file(const std::filesystem::path& folder, std::int32_t language,
                     const std::vector<FixtureRecord>& records);

}  // namespace nrv::test
