/*
 * Finds the language data files of a folder by their names and joins each to its row of
 * languages.tsv. The file name alone decides the number and whether there is an entry at all; the
 * table only adds locale and English name, so a file without a row still gives an entry, with both
 * empty. The folder scan and the lookup of a single file share the name test and the table reader.
 * The table is read again on each call, and nothing is kept between calls.
 */
#include "data_folder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

#include "utf.h"

namespace nrv::udt_tool {
namespace {

// The number of a file named exactly as the library names it, Chr and five
// digits.
std::optional<std::int32_t> number_of(const std::filesystem::path& file) {
    const std::string name = Utf8OfPath(file.filename());
    // Three bytes for Chr, five digits and four for .udt make twelve. The comparison heeds case,
    // so chr01033.udt is not taken.
    if (name.size() != 12 || name.compare(0, 3, "Chr") != 0 || name.compare(8, 4, ".udt") != 0) {
        return std::nullopt;
    }
    // Chr01033.udt gives 1033. Five digits reach 99999 at most, so the number cannot overflow.
    std::int32_t number = 0;
    for (std::size_t i = 3; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// languages.tsv: number, locale, source file and English name, separated by
// tabs; '#' lines are comments.
std::map<std::int32_t, FolderLanguage> language_table(const std::filesystem::path& folder) {
    std::map<std::int32_t, FolderLanguage> table;
    // A missing languages.tsv is no error: the stream fails to open, the loop does not run and the
    // table stays empty.
    std::ifstream in(folder / "languages.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::size_t begin = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', begin);
            // After the last tab, npos - begin is still more than what is left, so substr takes
            // the rest of the line.
            fields.push_back(line.substr(begin, tab - begin));
            if (tab == std::string::npos) break;
            begin = tab + 1;
        }
        // The limit of five digits also keeps std::stoi below from throwing for a number out of
        // range.
        if (fields.size() < 2 || fields[0].empty() ||
            fields[0].find_first_not_of("0123456789") != std::string::npos ||
            fields[0].size() > 5) {
            continue;
        }
        FolderLanguage entry;
        entry.number = std::stoi(fields[0]);
        entry.locale = fields[1];
        if (fields.size() >= 4) entry.name = fields[3];
        // emplace keeps the entry already there, so the first row of a number wins over later
        // ones.
        table.emplace(entry.number, entry);
    }
    return table;
}

}  // namespace

std::vector<FolderLanguage> FolderLanguages(const std::filesystem::path& folder) {
    std::vector<FolderLanguage> languages;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return languages;
    const std::map<std::int32_t, FolderLanguage> table = language_table(folder);
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::optional<std::int32_t> number = number_of(it->path());
        if (!number || !it->is_regular_file(error)) continue;
        FolderLanguage entry;
        if (auto found = table.find(*number); found != table.end()) entry = found->second;
        entry.number = *number;
        entry.file = it->path();
        languages.push_back(entry);
    }
    // A directory iterator gives files in no set order.
    std::sort(languages.begin(), languages.end(),
              [](const FolderLanguage& a, const FolderLanguage& b) { return a.number < b.number; });
    return languages;
}

std::optional<FolderLanguage> LanguageOfDataFile(const std::filesystem::path& file) {
    const std::optional<std::int32_t> number = number_of(file);
    if (!number) return std::nullopt;
    // For a bare file name the parent path is empty, and languages.tsv is looked for in the
    // current folder.
    const std::map<std::int32_t, FolderLanguage> table = language_table(file.parent_path());
    FolderLanguage entry;
    if (auto found = table.find(*number); found != table.end()) entry = found->second;
    entry.number = *number;
    entry.file = file;
    return entry;
}

std::string LanguageNumberList(const std::vector<FolderLanguage>& languages) {
    if (languages.empty()) return "none";
    std::string list;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        // Two numbers are joined by " and " alone; with three, ", " precedes the second and " and
        // " the last.
        if (i > 0) list += i + 1 == languages.size() ? " and " : ", ";
        list += std::to_string(languages[i].number);
    }
    return list;
}

}  // namespace nrv::udt_tool
