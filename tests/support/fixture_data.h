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

struct FixtureSequence {
    std::vector<std::uint32_t> codes;  // code points, two or more
    std::uint8_t flags;
    std::uint8_t char_class;
    std::u16string first_name;
    std::u16string second_name;  // empty: the same as the first
};

// The language's texts for the companion file; an empty text is none.
struct FixtureTexts {
    std::u16string repeat_template;
    std::u16string decimal_separator;
    std::u16string decimal_word;
    std::u16string group_separator;
    std::uint8_t primary_group = 0;  // both 0, or both 1..9
    std::uint8_t secondary_group = 0;
};

// A repeat template for a plural category: the category's name, its rule in
// CLDR's syntax, and the template.
struct FixturePlural {
    const char* category;
    const char* rule;
    std::u16string repeat_template;
};

// The bytes of a companion file, and the file itself, Seq%05d.udt for
// language, written into folder.
std::string companion_file_bytes(const std::vector<FixtureSequence>& sequences,
                                 const FixtureTexts& texts = {},
                                 const std::vector<FixturePlural>& plurals = {});
void write_companion_file(const std::filesystem::path& folder, std::int32_t language,
                          const std::vector<FixtureSequence>& sequences,
                          const FixtureTexts& texts = {},
                          const std::vector<FixturePlural>& plurals = {});

}  // namespace nrv::test
