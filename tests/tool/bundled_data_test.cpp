// Every language the build compiled from data/languages.tsv: its data file
// is sound, the library starts on it, and a sentence made of the language's
// own letters, digits and punctuation converts as the data says.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data_file_reader.h"
#include "ini_files.h"
#include "support/host_library.h"
#include "support/host_loader.h"
#include "support/temp_folder.h"
#include "udt/udt_format.h"

namespace nrv::test {
namespace {

using data_writer::ReadRecord;

constexpr std::uint8_t kCapitalFlag = udt_format::CapitalFlag;
constexpr std::uint8_t kNameFlag = udt_format::NameFlag;

std::filesystem::path data_folder() {
    return program_folder().parent_path() / "data";
}

struct Language {
    std::int32_t lcid;
    std::string locale;
    std::int32_t source_lcid;  // another number for a sub-language that gets a copy of its file
};

std::vector<Language> languages() {
    std::ifstream in(data_folder() / "languages.tsv");
    std::vector<Language> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Language row{};
        std::string source;
        fields >> row.lcid >> row.locale >> source;
        row.source_lcid = source.size() > 8 ? std::stoi(source.substr(3, 5)) : -1;
        rows.push_back(row);
    }
    return rows;
}

// The languages with data of their own (not copies).
std::vector<Language> own_languages() {
    std::vector<Language> rows = languages();
    std::erase_if(rows, [](const Language& l) { return l.source_lcid != l.lcid; });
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

        ASSERT_EQ(library.init(data_folder(), language.lcid), NRV_UDT_INIT_STARTED);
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
    // Languages where the English word is the language's own choice, each
    // reviewed; none today.
    const std::map<std::string, std::set<std::uint32_t>> reviewed_english = {};
    for (const Language& language : languages()) {
        if (language.locale == "en" || language.locale.rfind("en_", 0) == 0) continue;
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        const data_writer::DataFileReport report =
            data_writer::ReadDataFile(read_file(data_folder() / file_name(language.lcid)));
        ASSERT_TRUE(report.sound());
        const auto exceptions = reviewed_english.find(language.locale);
        for (std::uint32_t code : {0x20u, 0x22u, 0x28u, 0xA0u, 0x10000u}) {
            if (exceptions != reviewed_english.end() && exceptions->second.count(code) != 0)
                continue;
            const ReadRecord* own = find_record(report.records, code);
            const ReadRecord* theirs = find_record(english.records, code);
            ASSERT_TRUE(own != nullptr && theirs != nullptr)
                << "no record for U+" << std::hex << code;
            EXPECT_NE(own->first_name, theirs->first_name)
                << "U+" << std::hex << code << " is still named in English";
        }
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
        const auto capital =
            std::find_if(report.records.begin(), report.records.end(), [](const ReadRecord& r) {
                return r.code <= 0xFFFF && r.char_class == 2 &&
                       (r.flags & (kCapitalFlag | kNameFlag)) == (kCapitalFlag | kNameFlag);
            });
        if (capital == report.records.end()) continue;  // a script without capitals

        TempFolder module;
        std::filesystem::copy_file(built_library_folder / prompt_file, module / prompt_file);
        HostLibrary library(module.path());
        ASSERT_EQ(library.init(data_folder(), language.lcid), NRV_UDT_INIT_STARTED);
        const std::u16string spoken =
            units_of(library.convert(std::u16string(1, char16_t(capital->code))));
        library.Close();
        const std::u16string prompt = expected_prompt(language.locale);
        EXPECT_EQ(spoken.substr(0, 1), u" ");
        EXPECT_EQ(spoken.substr(1, prompt.size()), prompt) << "the prompt comes first";
    }
}

using RecordMap = std::map<std::uint32_t, ReadRecord>;

RecordMap records_of(std::int32_t lcid) {
    const data_writer::DataFileReport report =
        data_writer::ReadDataFile(read_file(data_folder() / file_name(lcid)));
    RecordMap out;
    for (const ReadRecord& r : report.records) out[r.code] = r;
    return out;
}

bool writes_ideographs(const std::string& locale) {
    const std::string language = locale.substr(0, locale.find('_'));
    return language == "zh" || language == "ja" || language == "ko";
}

// The converted units with each run of blanks made one and the trailing blank
// removed: the words, without the library's spacing.
std::u16string words_of(const std::vector<UdtItem>& items) {
    std::u16string out = units_of(items);
    out.erase(std::unique(out.begin(), out.end(),
                          [](char16_t x, char16_t y) { return x == u' ' && y == u' '; }),
              out.end());
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

// Each unit is resolved by itself, so a character above U+FFFF is named by its
// high surrogate after the plane it leads into, and its low surrogate says
// nothing; so do the joiners and selectors inside emoji sequences.
TEST(BundledData, SurrogatesAndEmojiJoinersHaveRecordsByPlane) {
    for (const Language& language : own_languages()) {
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        const RecordMap records = records_of(language.lcid);
        const std::u16string emoji = records.at(0x1001D).first_name;
        const std::u16string han = records.at(0x1001B).first_name;
        const std::u16string unknown = records.at(0x10000).first_name;
        ASSERT_FALSE(emoji.empty() || han.empty() || unknown.empty());
        for (std::uint32_t unit = 0xD800; unit <= 0xDFFF; ++unit) {
            ASSERT_TRUE(records.contains(unit)) << "no record for U+" << std::hex << unit;
        }
        struct Expected {
            std::uint32_t unit;
            int char_class;
            std::u16string name;
        };
        const Expected table[] = {
            {0xDC00, 10, u""},     {0xDFFF, 10, u""},     {0x200D, 10, u""},
            {0x20E3, 10, u""},     {0xFE0E, 10, u""},     {0xFE0F, 10, u""},
            {0xDB40, 10, u""},     {0xD83C, 10, emoji},   {0xD83D, 10, emoji},
            {0xD83E, 10, emoji},   {0xD840, 11, han},     {0xD8BF, 11, han},
            {0xD800, 10, unknown}, {0xD835, 10, unknown}, {0xDBFF, 10, unknown},
        };
        for (const Expected& e : table) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << e.unit);
            const ReadRecord& r = records.at(e.unit);
            EXPECT_EQ(r.char_class, e.char_class);
            EXPECT_EQ(r.flags, kNameFlag);
            EXPECT_EQ(r.first_name, e.name);
        }
        if (writes_ideographs(language.locale)) {
            // The ideographs past the library's fallback ranges are never unknown.
            for (std::uint32_t unit : {0x9FA6u, 0x9FFFu, 0xFA2Eu, 0xFAD9u}) {
                ASSERT_TRUE(records.contains(unit)) << "no record for U+" << std::hex << unit;
                EXPECT_EQ(records.at(unit).char_class, 11);
                EXPECT_EQ(records.at(unit).first_name, han);
            }
        }
    }
}

// With only the letters plain, an emoji is named once at level 4; with every
// unit plain it passes whole, joiners and all.
TEST(BundledData, EmojiAreNamedOnceOrPassWhole) {
    const std::u16string text = u"a\U0001F600b \U0001F468\u200D\U0001F469 1\uFE0F\u20E3 \U00020000";
    std::u16string every_unit;
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) every_unit.push_back(char16_t(unit));
    TempFolder module;
    HostLibrary library(module.path());
    for (const Language& language : own_languages()) {
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        const RecordMap records = records_of(language.lcid);
        const std::u16string& emoji = records.at(0x1001D).first_name;
        const std::u16string& han = records.at(0x1001B).first_name;
        const std::u16string& one = records.at(u'1').first_name;
        ASSERT_EQ(library.init(data_folder(), language.lcid), NRV_UDT_INIT_STARTED);
        library.SetPunctuation(4);
        library.SetNumbers(1);

        library.SetCharacterRanges(nullptr, nullptr, udt(u"ab"));
        EXPECT_EQ(words_of(library.convert(text)),
                  u"a " + emoji + u" b " + emoji + u" " + emoji + u" " + one + u" " + han);

        // The library spaces a character of another script from a blank
        // before it; nothing comes between the units of a sequence.
        library.SetCharacterRanges(nullptr, nullptr, udt(every_unit));
        EXPECT_EQ(words_of(library.convert(text)), text);
        library.Close();
    }
}

// Records that one language or the English names need, by language number.
TEST(BundledData, LanguagesNameTheirOwnDigitsMarksAndWidthForms) {
    struct Case {
        std::int32_t lcid;
        char16_t unit;
        int char_class;
        std::u16string name;  // empty: any non-empty name
        std::uint8_t flags = kNameFlag;
    };
    const Case cases[] = {
        {1081, u'\u0967', 3, u"एक"},             // Devanagari digit one in Hindi
        {1025, u'\u0661', 3, u"واحد"},           // Arabic-Indic digit one in Arabic
        {1065, u'\u06F1', 3, u"یک"},             // Extended Arabic-Indic digit one in Persian
        {1056, u'\u06F1', 3, u""},               // ... and in Urdu
        {1054, u'\u0E51', 3, u"หนึ่ง"},            // Thai digit one
        {2117, u'\u09E7', 3, u""},               // Bengali digit one
        {1081, u'\u0964', 4, u""},               // danda in Hindi
        {1102, u'\u0964', 4, u""},               // ... and Marathi
        {1102, u'\u0965', 4, u""},               // double danda in Marathi
        {1094, u'\u0964', 4, u"ਡੰਡੀ"},            // danda in Punjabi, by its own name
        {1047, u'\uFF11', 3, u"in"},             // full-width one takes the Romansh word for 1
        {1025, u'\u06D4', 4, u"نقطة عربية"},     // Arabic full stop
        {1025, u'\uFD3F', 5, u"قوس فتح مزخرف"},  // the ornate parenthesis that opens
        {2052, u'\uFF5F', 5, u"左中空括号"},     // a width form with a name of its own
        {1041, u'\u30A0', 1, u"二重ハイフン"},   // katakana-hiragana double hyphen
        {1118, u'\u03B3', 10, u"ጋማ"},            // a Greek letter in Amharic
        {1033, u'\u2610', 8, u"check box"},
        {1041, u'\uFF71', 2, u"ア"},                           // half-width katakana a
        {1041, u'\uFF9F', 2, u"゜"},                           // half-width semi-voiced sound mark
        {1033, u'\uFF21', 2, u"a", kNameFlag | kCapitalFlag},  // full-width A
        {1033, u'\uFF01', 4, u"exclamation mark"},
        {1033, u'-', 1, u"dash"},
        {1033, u'_', 9, u"underscore"},
        {1033, u'|', 9, u"bar"},
        {1033, u'^', 9, u"caret"},
        {1033, u'~', 9, u"tilde"},
        {1033, u'\u00B0', 8, u"degree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << file_name(c.lcid) << " U+" << std::hex << int(c.unit));
        const RecordMap records = records_of(c.lcid);
        ASSERT_TRUE(records.contains(c.unit));
        const ReadRecord& r = records.at(c.unit);
        EXPECT_EQ(r.char_class, c.char_class);
        EXPECT_EQ(r.flags, c.flags);
        if (c.name.empty()) {
            EXPECT_FALSE(r.first_name.empty());
        } else {
            EXPECT_EQ(r.first_name, c.name);
        }
    }
}

// A Windows sub-language without data of its own gets its primary language's
// file as it is, and the common numbers among them start.
TEST(BundledData, SubLanguagesGetTheirPrimaryLanguagesFile) {
    const std::vector<Language> rows = languages();
    int copies = 0;
    for (const Language& language : rows) {
        if (language.source_lcid == language.lcid) continue;
        SCOPED_TRACE(file_name(language.lcid) + " (" + language.locale + ")");
        ++copies;
        EXPECT_EQ(read_file(data_folder() / file_name(language.lcid)),
                  read_file(data_folder() / file_name(language.source_lcid)));
    }
    EXPECT_GT(copies, 0) << "languages.tsv lists no sub-language";
    TempFolder module;
    HostLibrary library(module.path());
    for (std::int32_t lcid : {1034, 3079, 2060, 4108, 5129, 2058, 2070, 2055, 3084, 2067}) {
        EXPECT_EQ(library.init(data_folder(), lcid), NRV_UDT_INIT_STARTED) << "language " << lcid;
        library.Close();
    }
}

TEST(BundledData, LanguagesWithoutAFileOfTheirOwnUseTheFallback) {
    ASSERT_TRUE(std::filesystem::exists(data_folder() / "Chr00044.udt"));
    TempFolder module;
    HostLibrary library(module.path());
    EXPECT_EQ(library.init(data_folder(), 100000), NRV_UDT_INIT_STARTED)
        << "numbers from 100000 load Chr00044.udt";
    library.Close();
}

}  // namespace
}  // namespace nrv::test
