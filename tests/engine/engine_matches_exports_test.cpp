// The engine against the nine exports: every corpus and fixture text, in
// every bundled language and on every known-bad data file, at a table of
// settings and INI files, gives the same items through nrv_convert as
// through CreateUDTString.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include "config/ini_bytes.h"
#include "engine_support.h"
#include "support/host_library.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

// The module folder's INI files for one comparison: none (Init then writes
// the default prompt file), or a prompt and a replacement pair with escapes.
struct IniCase {
    const char* what;
    std::u16string prompt_file;   // empty: none
    std::u16string replace_file;  // empty: none
};

const IniCase kIniCases[] = {
    {"no INI files", u"", u""},
    {"prompt and replacement", u"[prompts]\r\nCAPITAL=\"Gro\\00DF \"\r\n",
     u"[settings]\r\nReplace=a,\\2013x\r\nSubstitute=b;-\\00E9\r\n"},
};

void set_exports(HostLibrary& lib, const ReadingCase& c, const std::u16string& all_units) {
    const std::u16string plain = c.every_unit_plain ? all_units : some_plain();
    lib.SetCharacterRanges(c.mark.empty() ? nullptr : udt(c.mark),
                           c.blank.empty() ? nullptr : udt(c.blank), udt(plain));
    lib.SetPunctuation(c.level);
    lib.SetNumbers(c.numbers);
    if (!c.custom.empty()) lib.SetCustomPunctuation(udt(c.custom));
}

// Compares both interfaces on one data folder and language, at the cases
// given and with the INI files given; adds the conversions compared to
// compared.
void compare(const fs::path& data, std::int32_t language, const std::vector<std::u16string>& texts,
             const std::vector<ReadingCase>& cases, std::span<const IniCase> ini_cases,
             std::size_t& compared) {
    const std::u16string all_units = every_unit();
    for (const IniCase& ini : ini_cases) {
        TempFolder module;
        char number[8];
        std::snprintf(number, sizeof number, "%05d", static_cast<int>(language));
        if (!ini.prompt_file.empty()) {
            write_file(module / ("udt" + std::string(number) + ".ini"), utf16le(ini.prompt_file));
        }
        if (!ini.replace_file.empty()) {
            write_file(module / "udt_replace.ini", utf16le(ini.replace_file));
        }
        HostLibrary lib(module.path());
        const int32_t started = lib.init(data, language);

        nrv_engine* engine = nullptr;
        const nrv_status opened =
            nrv_engine_open(utf8_path(data).c_str(), language, &engine, nullptr, 0);
        EXPECT_EQ(opened == NRV_OK, started == 0)
            << "Init answered " << started << ", the engine " << nrv_status_name(opened);
        if (engine == nullptr) {
            if (started == 0) lib.Close();
            continue;
        }
        nrv_reader* reader = nullptr;
        EXPECT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        EXPECT_EQ(nrv_reader_read_ini(reader, utf8_path(module.path()).c_str(), language), NRV_OK);

        for (const ReadingCase& c : cases) {
            set_exports(lib, c, all_units);
            apply(reader, c);
            for (const std::u16string& text : texts) {
                const std::vector<UdtItem> expected = lib.convert(text, c.mode);
                const std::vector<nrv_item> items = engine_convert(reader, text);
                const auto* as_udt = reinterpret_cast<const UdtItem*>(items.data());
                ASSERT_TRUE(item_string(items.data(), items.size()) ==
                            item_string(expected.data(), expected.size()))
                    << ini.what << ", level " << c.level << ", numbers " << c.numbers << ", mode "
                    << c.mode << ", text \"" << escaped(text) << "\"\n  exports: \""
                    << escaped(as_text(expected)) << "\"\n  engine:  \""
                    << escaped(as_text(as_udt, items.size())) << "\"";
                ++compared;
            }
        }
        nrv_reader_destroy(reader);
        nrv_engine_close(engine);
        lib.Close();
    }
}

// Every text at every case with both INI cases in languages of several
// scripts, and every text at levels 0 and 4 in every other bundled one.
TEST(EngineMatchesExports, EveryBundledLanguage) {
    const std::vector<std::u16string> texts = corpus_texts();
    const std::vector<ReadingCase> all_cases = reading_cases();
    const std::vector<ReadingCase> two_levels = {all_cases[0], all_cases[4]};
    const std::int32_t in_full[] = {44, 1031, 1033, 1041, 1049};
    std::vector<std::int32_t> languages;
    for (const auto& entry : fs::directory_iterator(NRV_TEST_DATA_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name.rfind("Chr", 0) == 0 && entry.path().extension() == ".udt") {
            languages.push_back(std::stoi(name.substr(3, 5)));
        }
    }
    std::sort(languages.begin(), languages.end());
    ASSERT_GT(languages.size(), std::size(in_full));
    for (std::int32_t language : languages) {
        SCOPED_TRACE("language " + std::to_string(language));
        const bool full =
            std::find(std::begin(in_full), std::end(in_full), language) != std::end(in_full);
        std::size_t compared = 0;
        if (full) {
            compare(NRV_TEST_DATA_DIR, language, texts, all_cases, kIniCases, compared);
        } else {
            compare(NRV_TEST_DATA_DIR, language, texts, two_levels, std::span(kIniCases).last(1),
                    compared);
        }
        if (HasFatalFailure()) return;
        EXPECT_GT(compared, 0u) << "the language did not load";
    }
}

// The known-bad files: those Init refuses the engine refuses, and those it
// loads (with unsorted codes, names out of their regions, a name of 90,002
// units) read alike.  The fixture texts only: a long name at every unit of
// the corpus would take minutes.
TEST(EngineMatchesExports, EveryKnownBadDataFile) {
    const std::vector<std::u16string> texts = corpus_texts();
    const std::vector<std::u16string> fixtures(texts.begin(), texts.begin() + 12);
    const std::vector<ReadingCase> all_cases = reading_cases();
    const std::vector<ReadingCase> cases = {all_cases[0], all_cases[2], all_cases[5], all_cases[8]};
    std::size_t files = 0;
    std::size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(NRV_TEST_BAD_DATA_DIR)) {
        if (entry.path().extension() != ".udt") continue;
        TempFolder data;
        fs::copy_file(entry.path(), data / "Chr01033.udt");
        SCOPED_TRACE(entry.path().filename().string());
        compare(data.path(), 1033, fixtures, cases, std::span(kIniCases).last(1), compared);
        if (HasFatalFailure()) return;
        ++files;
    }
    EXPECT_GT(files, 10u);
    EXPECT_GT(compared, 0u) << "no known-bad file loaded";
}

}  // namespace
}  // namespace nrv::test
