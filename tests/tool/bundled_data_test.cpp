// Every language the build compiled from data/languages.tsv: its data file
// is sound, the library starts on it, and a sentence made of the language's
// own letters, digits and punctuation converts as the data says.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "data_file_reader.h"
#include "ini_files.h"
#include "support/host_library.h"
#include "support/host_loader.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

using data_writer::ReadRecord;

constexpr std::uint8_t kCapitalFlag = 0x01;
constexpr std::uint8_t kNameFlag = 0x04;

std::filesystem::path data_folder() {
    return program_folder().parent_path() / "data";
}

struct Language {
    std::int32_t lcid;
    std::string locale;
    std::string source;  // a primary language's source for a sub-language's copy
};

std::vector<Language> languages() {
    std::ifstream in(data_folder() / "languages.tsv");
    std::vector<Language> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Language row{};
        fields >> row.lcid >> row.locale >> row.source;
        rows.push_back(row);
    }
    return rows;
}

std::string file_name(std::int32_t lcid) {
    char name[32];
    std::snprintf(name, sizeof name, "Chr%05d.udt", static_cast<int>(lcid));
    return name;
}

// A short sentence of the file's own characters: three letters (or
// ideographs), a blank,
// two digits and a named punctuation mark (the full stop where the file has
// one), and that mark's record.
std::u16string sample_sentence(const std::vector<ReadRecord>& records, const ReadRecord** mark) {
    std::u16string letters, ideographs, digits;
    *mark = nullptr;
    for (const ReadRecord& r : records) {
        if (r.code > 0xFFFF) continue;
        if (r.char_class == 2 && (r.flags & kCapitalFlag) == 0 && letters.size() < 3)
            letters.push_back(char16_t(r.code));
        if (r.char_class == 11 && ideographs.size() < 3) ideographs.push_back(char16_t(r.code));
        if (r.char_class == 3 && digits.size() < 2) digits.push_back(char16_t(r.code));
        const bool punctuation = (r.char_class == 4 || r.char_class == 6) &&
                                 (r.flags & kNameFlag) != 0 && (r.flags & kCapitalFlag) == 0 &&
                                 !r.first_name.empty();
        if (punctuation && (*mark == nullptr || r.code == u'.')) *mark = &r;
    }
    // Languages written in ideographs have few letters of class 2.
    if (letters.size() < 3) letters = ideographs;
    if (*mark == nullptr || letters.size() < 3 || digits.size() < 2) return {};
    return letters + u" " + digits + char16_t((*mark)->code);
}

TEST(BundledData, EveryLanguageLoadsAndConvertsItsOwnSentence) {
    const std::vector<Language> rows = languages();
    ASSERT_FALSE(rows.empty()) << "no languages in " << (data_folder() / "languages.tsv").string();
    TempFolder module;
    HostLibrary library(module.path());
    for (const Language& language : rows) {
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        const std::filesystem::path path = data_folder() / file_name(language.lcid);
        ASSERT_TRUE(std::filesystem::exists(path)) << "the data build did not produce it";
        const data_writer::DataFileReport report = data_writer::ReadDataFile(read_file(path));
        ASSERT_TRUE(report.sound())
            << report.first_failure()->name << " " << report.first_failure()->found;
        for (std::uint32_t pseudo : {0x10000u, 0x1001Bu, 0x1001Cu, 0x1001Du, 0x1001Eu}) {
            EXPECT_TRUE(std::any_of(report.records.begin(), report.records.end(),
                                    [&](const ReadRecord& r) { return r.code == pseudo; }))
                << "no record for pseudo-code " << std::hex << pseudo;
        }

        ASSERT_EQ(library.init(data_folder(), language.lcid), 0);
        std::u16string own;
        for (const ReadRecord& r : report.records) {
            if (r.code != 0 && r.code <= 0xFFFF) own.push_back(char16_t(r.code));
        }
        library.SetCharacterRanges(nullptr, nullptr, udt(own));
        const ReadRecord* mark = nullptr;
        const std::u16string sentence = sample_sentence(report.records, &mark);
        ASSERT_FALSE(sentence.empty())
            << "no three letters, two digits and a named punctuation mark";

        library.SetPunctuation(0);
        EXPECT_EQ(units_of(library.convert(sentence)), sentence)
            << "level 0 reads the sentence as it stands";
        library.SetPunctuation(4);
        std::u16string named = sentence.substr(0, sentence.size() - 1) + u" " + mark->first_name;
        if (named.back() != u' ') named.push_back(u' ');
        EXPECT_EQ(units_of(library.convert(sentence)), named) << "level 4 names the punctuation";
        library.Close();
    }
}

TEST(BundledData, SubLanguagesHaveACopyOfTheirPrimarysFile) {
    for (const Language& language : languages()) {
        const std::string primary = language.source.substr(0, language.source.size() - 4) + ".udt";
        if (primary == file_name(language.lcid)) continue;
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ") from " + primary);
        EXPECT_EQ(read_file(data_folder() / file_name(language.lcid)),
                  read_file(data_folder() / primary));
    }
}

// The prompt of a locale in prompts.tsv: its own row, else that of the
// locale without its last subtag, repeatedly, else en's; escapes decoded.
std::u16string expected_prompt(std::string locale) {
    std::map<std::string, std::string> rows;
    std::ifstream in(data_folder() / "prompts.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        const std::size_t open = line.find('"', tab);
        rows[line.substr(0, tab)] = line.substr(open + 1, line.rfind('"') - open - 1);
    }
    while (rows.count(locale) == 0 && locale.find('_') != std::string::npos) {
        locale.erase(locale.rfind('_'));
    }
    const std::string prompt = rows.count(locale) != 0 ? rows[locale] : rows["en"];
    return udt_tool::DecodeValueEscapes(udt_tool::UnitsOfArgument(prompt, "prompt"));
}

TEST(BundledData, EveryLanguageSaysItsCapitalPromptFromTheFileBesideTheLibrary) {
    const std::filesystem::path built_library_folder = built_library_path().parent_path();
    for (const Language& language : languages()) {
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        const std::string prompt_file = udt_tool::PromptFileName(language.lcid);
        ASSERT_TRUE(std::filesystem::exists(built_library_folder / prompt_file))
            << "no " << prompt_file << " beside the built library";
        const data_writer::DataFileReport report =
            data_writer::ReadDataFile(read_file(data_folder() / file_name(language.lcid)));
        const auto capital = std::find_if(report.records.begin(), report.records.end(),
                                          [](const ReadRecord& r) {
                                              return r.code <= 0xFFFF && r.char_class == 2 &&
                                                     (r.flags & (kCapitalFlag | kNameFlag)) ==
                                                         (kCapitalFlag | kNameFlag);
                                          });
        if (capital == report.records.end()) continue;  // a script without capitals

        TempFolder module;
        std::filesystem::copy_file(built_library_folder / prompt_file, module / prompt_file);
        HostLibrary library(module.path());
        ASSERT_EQ(library.init(data_folder(), language.lcid), 0);
        const std::u16string spoken = units_of(library.convert(std::u16string(1, char16_t(capital->code))));
        library.Close();
        const std::u16string prompt = expected_prompt(language.locale);
        EXPECT_EQ(spoken.substr(0, 1), u" ");
        EXPECT_EQ(spoken.substr(1, prompt.size()), prompt) << "the prompt comes first";
    }
}

TEST(BundledData, LanguagesWithoutAFileOfTheirOwnUseTheFallback) {
    ASSERT_TRUE(std::filesystem::exists(data_folder() / "Chr00044.udt"));
    TempFolder module;
    HostLibrary library(module.path());
    EXPECT_EQ(library.init(data_folder(), 100000), 0) << "numbers from 100000 load Chr00044.udt";
    library.Close();
}

}  // namespace
}  // namespace nrv::test
