// Every language the build compiled from data/languages.tsv: its data file
// is sound, the library starts on it, and a sentence made of the language's
// own letters, digits and punctuation converts as the data says.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data_file_reader.h"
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
};

std::vector<Language> languages() {
    std::ifstream in(data_folder() / "languages.tsv");
    std::vector<Language> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Language row{};
        fields >> row.lcid >> row.locale;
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

const ReadRecord* find_record(const std::vector<ReadRecord>& records, std::uint32_t code) {
    for (const ReadRecord& r : records)
        if (r.code == code) return &r;
    return nullptr;
}

// The names a listener hears most often outside running words, which CLDR
// gives in no language: every language's own overrides must name them, so a
// language that still says them in English lost its override file on the way.
TEST(BundledData, EveryLanguageNamesBlanksParenthesisAndQuoteInItsOwnWords) {
    const data_writer::DataFileReport english =
        data_writer::ReadDataFile(read_file(data_folder() / "Chr00044.udt"));
    ASSERT_TRUE(english.sound());
    // Languages where the English word is the language's own choice: CLDR's
    // Cherokee names the brackets and quotes in English, and no Cherokee word
    // for the blanks or the unknown character has been written yet.
    const std::map<std::string, std::set<std::uint32_t>> reviewed_english = {
        {"chr", {0x20, 0x22, 0x28, 0xA0, 0x10000}},
    };
    for (const Language& language : languages()) {
        if (language.locale == "en" || language.locale.rfind("en_", 0) == 0) continue;
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        const data_writer::DataFileReport report =
            data_writer::ReadDataFile(read_file(data_folder() / file_name(language.lcid)));
        ASSERT_TRUE(report.sound());
        const auto exceptions = reviewed_english.find(language.locale);
        for (std::uint32_t code : {0x20u, 0x22u, 0x28u, 0xA0u, 0x10000u}) {
            if (exceptions != reviewed_english.end() && exceptions->second.count(code) != 0) continue;
            const ReadRecord* own = find_record(report.records, code);
            const ReadRecord* theirs = find_record(english.records, code);
            ASSERT_TRUE(own != nullptr && theirs != nullptr) << "no record for U+" << std::hex << code;
            EXPECT_NE(own->first_name, theirs->first_name)
                << "U+" << std::hex << code << " is still named in English";
        }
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
