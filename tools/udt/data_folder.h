// The languages of a data folder: the ChrNNNNN.udt files the library can
// load from it, with the locale and English name that the folder's
// languages.tsv gives for each, where it has one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nrv::udt_tool {

struct FolderLanguage {
    std::int32_t number = 0;
    std::string locale;  // empty when languages.tsv does not list it
    std::string name;
    std::filesystem::path file;
};

// Every ChrNNNNN.udt of the folder, in ascending order of number; empty for
// a folder that does not exist.
std::vector<FolderLanguage> FolderLanguages(const std::filesystem::path& folder);

// What languages.tsv beside a data file says of the file's language, taken
// from the number in its name; none for a file not named ChrNNNNN.udt.
std::optional<FolderLanguage> LanguageOfDataFile(const std::filesystem::path& file);

// "1031, 1033 and 1036", or "none" for no language.
std::string LanguageNumberList(const std::vector<FolderLanguage>& languages);

}  // namespace nrv::udt_tool
