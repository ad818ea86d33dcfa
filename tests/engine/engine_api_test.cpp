// The engine API's own contract: opening and its messages, the setters'
// rejections, explicit lengths, the capacity rule, the INI reader, and two
// languages in one process.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>

#include "config/ini_bytes.h"
#include "engine_support.h"
#include "support/fixture_data.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

class Engine : public EngineReaderTest {
  protected:
    void SetUp() override { open_reader(small_language()); }
    std::u16string text_of(const std::u16string& text, std::uint32_t flags = 0) {
        const std::vector<nrv_item> items = engine_convert(reader_, text, flags);
        std::u16string s;
        for (const nrv_item& item : items) {
            if (item.attribute == NRV_ATTRIBUTE_MARKED) s += u'[';
            s.push_back(static_cast<char16_t>(item.unit));
            if (item.attribute == NRV_ATTRIBUTE_MARKED) s += u']';
        }
        return s;
    }
};

TEST_F(Engine, ConvertsWithTheReadersSettings) {
    EXPECT_EQ(text_of(u"Ab, 10"), u"Ab, 10");
    ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
    // A digit after a name gets no blank of its own.
    EXPECT_EQ(text_of(u"Ab, 10"), u" Caps  a  bee  comma 10");
    ASSERT_EQ(nrv_reader_set_prompt(reader_, u"Up", 2), NRV_OK);
    EXPECT_EQ(text_of(u"A"), u" Up a ") << "the plans follow the prompt";
    ASSERT_EQ(nrv_reader_set_mode(reader_, 5), NRV_OK);
    EXPECT_EQ(text_of(u","), u" second comma ");
    ASSERT_EQ(nrv_reader_set_mode(reader_, 0), NRV_OK);
    ASSERT_EQ(nrv_reader_set_numbers(reader_, 1), NRV_OK);
    EXPECT_EQ(text_of(u"10"), u" 1 0");
    ASSERT_EQ(nrv_reader_set_replacement(reader_, u"b", 1, u",", 1), NRV_OK);
    EXPECT_EQ(text_of(u"b"), u" comma ");
    ASSERT_EQ(nrv_reader_set_replacement(reader_, nullptr, 0, nullptr, 0), NRV_OK);
    EXPECT_EQ(text_of(u"b"), u" bee ");
}

// What the matching export rejects, each setter rejects, and the reader
// converts afterwards as before.
TEST_F(Engine, SettersRejectWhatTheExportsRejectAndChangeNothing) {
    ASSERT_EQ(nrv_reader_set_level(reader_, 2), NRV_OK);
    const std::u16string before = text_of(u"Ab, 10");
    const char16_t row13[] = u"0111111111111";
    const char16_t row_with_zero[] =
        u"01111\0"
        u"111111";
    const std::u16string long_prompt(512, u'x');
    struct Case {
        const char* what;
        nrv_status status;
    } cases[] = {
        {"level -1", nrv_reader_set_level(reader_, -1)},
        {"level 6", nrv_reader_set_level(reader_, 6)},
        {"numbers 3", nrv_reader_set_numbers(reader_, 3)},
        {"numbers -1", nrv_reader_set_numbers(reader_, -1)},
        {"row of 11", nrv_reader_set_custom_row(reader_, row13, 11)},
        {"row of 13", nrv_reader_set_custom_row(reader_, row13, 13)},
        {"row with a 0", nrv_reader_set_custom_row(reader_, row_with_zero, 12)},
        {"null row", nrv_reader_set_custom_row(reader_, nullptr, 12)},
        {"prompt with a 0", nrv_reader_set_prompt(reader_, u"a\0b", 3)},
        {"null prompt", nrv_reader_set_prompt(reader_, nullptr, 2)},
        {"prompt of 512 units", nrv_reader_set_prompt(reader_, long_prompt.data(), 512)},
        {"null set", nrv_reader_set_sets(reader_, nullptr, 1, nullptr, 0, nullptr, 0)},
        {"replace with a 0", nrv_reader_set_replacement(reader_, u"\0", 1, u"x", 1)},
        {"null reader", nrv_reader_set_level(nullptr, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, NRV_E_ARGUMENT) << c.what;
    EXPECT_EQ(text_of(u"Ab, 10"), before);
    EXPECT_EQ(nrv_reader_set_prompt(reader_, long_prompt.data(), 511), NRV_OK);
}

// Every numeric setting by number: its bounds and default, a new reader at
// the default, both ends taken and a step past either refused, and the
// setter of its own changing the same value.
TEST_F(Engine, NumericSettingsTakeTheirBoundsAndNothingElse) {
    struct Case {
        std::int32_t setting;
        std::int64_t least, most, default_value;
        std::function<nrv_status(nrv_reader*, std::int64_t)> own_setter;
    } cases[] = {
        {NRV_SETTING_LEVEL, 0, 5, 0,
         [](nrv_reader* r, std::int64_t v) { return nrv_reader_set_level(r, std::int32_t(v)); }},
        {NRV_SETTING_NUMBERS, 0, 2, 0,
         [](nrv_reader* r, std::int64_t v) { return nrv_reader_set_numbers(r, std::int32_t(v)); }},
        {NRV_SETTING_MODE, INT32_MIN, INT32_MAX, 0,
         [](nrv_reader* r, std::int64_t v) { return nrv_reader_set_mode(r, std::int32_t(v)); }},
        {NRV_SETTING_OPTIONS, 0, 7, 0,
         [](nrv_reader* r, std::int64_t v) { return nrv_reader_set_options(r, std::uint32_t(v)); }},
        {NRV_SETTING_REPEAT_THRESHOLD, 2, 65535, 4,
         [](nrv_reader* r, std::int64_t v) {
             return nrv_reader_set_repeat_threshold(r, std::uint32_t(v));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        std::int64_t least = -1, most = -1, default_value = -1, value = -1;
        ASSERT_EQ(nrv_setting_bounds(c.setting, &least, &most, &default_value), NRV_OK);
        EXPECT_EQ(least, c.least);
        EXPECT_EQ(most, c.most);
        EXPECT_EQ(default_value, c.default_value);
        nrv_reader* fresh = every_unit_reader();
        ASSERT_EQ(nrv_reader_get(fresh, c.setting, &value), NRV_OK);
        EXPECT_EQ(value, c.default_value);
        for (std::int64_t v : {c.least, c.most}) {
            EXPECT_EQ(nrv_reader_set(fresh, c.setting, v), NRV_OK);
            ASSERT_EQ(nrv_reader_get(fresh, c.setting, &value), NRV_OK);
            EXPECT_EQ(value, v);
        }
        for (std::int64_t v : {c.least - 1, c.most + 1}) {
            EXPECT_EQ(nrv_reader_set(fresh, c.setting, v), NRV_E_ARGUMENT) << v;
            ASSERT_EQ(nrv_reader_get(fresh, c.setting, &value), NRV_OK);
            EXPECT_EQ(value, c.most) << "a refused value changes nothing";
        }
        EXPECT_EQ(c.own_setter(fresh, c.least), NRV_OK);
        ASSERT_EQ(nrv_reader_get(fresh, c.setting, &value), NRV_OK);
        EXPECT_EQ(value, c.least);
        nrv_reader_destroy(fresh);
    }
    std::int64_t value = 0;
    EXPECT_EQ(nrv_setting_bounds(0, nullptr, nullptr, nullptr), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_setting_bounds(NRV_SETTING_LEVEL, nullptr, nullptr, nullptr), NRV_OK);
    EXPECT_EQ(nrv_reader_set(reader_, 99, 1), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_reader_get(reader_, 99, &value), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_reader_get(reader_, NRV_SETTING_LEVEL, nullptr), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_reader_set(nullptr, NRV_SETTING_LEVEL, 1), NRV_E_ARGUMENT);
}

TEST_F(Engine, AnEmbeddedZeroIsAUnitUnlessTheFlagStopsThere) {
    const std::u16string text(u"a\0b", 3);
    std::size_t whole = 0, stopped = 0;
    ASSERT_EQ(nrv_convert(reader_, text.data(), text.size(), 0, nullptr, 0, &whole), NRV_OK);
    ASSERT_EQ(nrv_convert(reader_, text.data(), text.size(), NRV_CONVERT_STOP_AT_NUL, nullptr, 0,
                          &stopped),
              NRV_OK);
    EXPECT_EQ(stopped, 1u);
    EXPECT_EQ(text_of(text, NRV_CONVERT_STOP_AT_NUL), u"a");
    // The 0 has no record here, so it is dropped and the b follows.
    EXPECT_EQ(text_of(text), u"ab");
    EXPECT_EQ(whole, 2u);
    // Explicit lengths: the units past the length are never read.
    EXPECT_EQ(text_of(std::u16string(u"ab,", 2)), u"ab");
}

// A 0 is read by the record of the units without one, however the units
// before it shared its plan's slots: a unit 0x800 (or 0x1000, ...) apart
// from 0 first is no reason to drop it, in the first conversion of a new
// reader or any later one; nor is it for the unit 1, whose tag a cleared
// slot 0 holds.
TEST(EngineZero, AnEmbeddedZeroIsReadAsAnyUnitWithoutARecord) {
    TempFolder data;
    std::vector<FixtureRecord> records = small_language();
    records.push_back({udt_format::kPseudoOther, udt_format::NameFlag, 5, u"other", u""});
    write_data_file(data.path(), 1033, records);
    nrv_engine* engine = open_engine(data.path(), 1033);
    ASSERT_NE(engine, nullptr);
    const std::u16string zero(1, u'\0');
    // Units without records, each read as the 0 is.
    for (const std::u16string& before :
         {std::u16string(), std::u16string(u"\u0800"), std::u16string(u"\u1000\u0800\u1800"),
          std::u16string(u"\u0800\u0001")}) {
        nrv_reader* reader = nullptr;
        ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        ASSERT_EQ(nrv_reader_set_level(reader, 4), NRV_OK);
        const std::u16string text = before + zero;
        std::u16string expected;
        for (std::size_t i = 0; i < text.size(); ++i) expected += u" other ";
        for (int conversion = 0; conversion < 2; ++conversion) {
            const std::vector<nrv_item> items = engine_convert(reader, text);
            std::u16string spoken;
            for (const nrv_item& item : items) spoken.push_back(static_cast<char16_t>(item.unit));
            EXPECT_EQ(spoken, expected)
                << before.size() << " units before, conversion " << conversion;
        }
        nrv_reader_destroy(reader);
    }
    nrv_engine_close(engine);
}

// A too small array gets nothing written at or past its capacity; the
// count says how many are needed, and an exact array is filled whole to its
// end and no further.
TEST_F(Engine, AnArrayTooSmallIsLeftAloneAndTheCountSaysWhatIsNeeded) {
    ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
    const std::u16string text = u"Ab, 10";
    std::size_t needed = 0;
    ASSERT_EQ(nrv_convert(reader_, text.data(), text.size(), 0, nullptr, 0, &needed), NRV_OK);
    ASSERT_GT(needed, 3u);
    const nrv_item sentinel = {0xABCD, 0x5A5A, 0x7777};
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, needed - 1, needed}) {
        std::vector<nrv_item> items(needed + 2, sentinel);
        std::size_t count = 0;
        const nrv_status status =
            nrv_convert(reader_, text.data(), text.size(), 0, items.data(), capacity, &count);
        EXPECT_EQ(count, needed);
        EXPECT_EQ(status, capacity < needed ? NRV_E_TOO_SMALL : NRV_OK) << capacity;
        const std::size_t written = status == NRV_OK ? needed : capacity;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool kept = std::memcmp(&items[i], &sentinel, sizeof sentinel) == 0;
            if (i >= written) {
                EXPECT_TRUE(kept) << "item " << i << " at capacity " << capacity;
            }
            if (status == NRV_OK && i < written) {
                EXPECT_EQ(items[i].reserved, 0) << i;
                EXPECT_TRUE(items[i].attribute == 0 || items[i].attribute == NRV_ATTRIBUTE_MARKED);
            }
        }
    }
    std::size_t count = 0;
    EXPECT_EQ(nrv_convert(reader_, nullptr, 0, 0, nullptr, 0, &count), NRV_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(nrv_convert(reader_, nullptr, 1, 0, nullptr, 0, &count), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_convert(reader_, text.data(), 1, 0, nullptr, 1, &count), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_convert(reader_, text.data(), 1, 0, nullptr, 0, nullptr), NRV_E_ARGUMENT);
}

// A reader that has seen its host fill what it counted keeps the items of
// each counted text for the fill that follows.  Whatever happens between
// the count and the fill, the fill gives what a reader that never counted
// gives, and a too small array is still left alone past its capacity.
TEST_F(Engine, AFillAfterItsCountGivesWhatAWalkGives) {
    ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
    nrv_reader* walker = every_unit_reader();
    ASSERT_NE(walker, nullptr);
    // A fill into an array that always holds the items; the walker only
    // ever fills.
    auto filled_by = [](nrv_reader* reader, const std::u16string& text) {
        std::vector<nrv_item> items(8 * text.size() + 8);
        std::size_t count = 0;
        EXPECT_EQ(
            nrv_convert(reader, text.data(), text.size(), 0, items.data(), items.size(), &count),
            NRV_OK);
        return item_string(items.data(), count);
    };
    auto walked = [&](const std::u16string& text, std::int32_t level) {
        EXPECT_EQ(nrv_reader_set_level(walker, level), NRV_OK);
        return filled_by(walker, text);
    };
    const std::u16string names(3000, u',');     // 21,000 items: more than four per unit
    const std::u16string longest(40000, u',');  // more units and items than are kept
    struct Case {
        const char* what;
        std::u16string counted;
        // Between the count and the fill; returns the text filled.
        std::function<std::u16string(std::u16string&)> between;
        std::int32_t level;  // of the fill
    } cases[] = {
        {"nothing", u"Ab, 10", [](std::u16string& t) { return t; }, 4},
        {"the level changes", u"Ab, 10",
         [&](std::u16string& t) {
             EXPECT_EQ(nrv_reader_set_level(reader_, 0), NRV_OK);
             return t;
         },
         0},
        {"the text changes in place", u"Ab, 10",
         [](std::u16string& t) {
             t[1] = u',';
             return t;
         },
         4},
        {"another text of the same length", u"Ab, 10", [](std::u16string&) { return u"b,bA01"; },
         4},
        {"a shorter text", u"Ab, 10", [](std::u16string& t) { return t.substr(0, 3); }, 4},
        {"more items than the room kept so far", names, [](std::u16string& t) { return t; }, 4},
        {"more than is kept", longest, [](std::u16string& t) { return t; }, 4},
    };
    for (Case& c : cases) {
        ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
        // Twice, so that the second fill already follows a kept count.
        for (int round = 0; round < 2; ++round) {
            std::u16string text = c.counted;
            std::size_t count = 0;
            ASSERT_EQ(nrv_convert(reader_, text.data(), text.size(), 0, nullptr, 0, &count),
                      NRV_OK);
            const std::u16string fill = c.between(text);
            EXPECT_EQ(filled_by(reader_, fill), walked(fill, c.level))
                << c.what << ", round " << round;
        }
    }

    // A fill too small for the text just counted writes only what fits.
    ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
    const std::u16string text = u"Ab, 10";
    std::size_t needed = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(nrv_convert(reader_, text.data(), text.size(), 0, nullptr, 0, &needed), NRV_OK);
        const nrv_item sentinel = {0xABCD, 0x5A5A, 0x7777};
        std::vector<nrv_item> items(needed + 2, sentinel);
        std::size_t count = 0;
        EXPECT_EQ(
            nrv_convert(reader_, text.data(), text.size(), 0, items.data(), needed - 1, &count),
            NRV_E_TOO_SMALL);
        EXPECT_EQ(count, needed);
        for (std::size_t i = needed - 1; i < items.size(); ++i) {
            EXPECT_EQ(std::memcmp(&items[i], &sentinel, sizeof sentinel), 0) << "item " << i;
        }
        std::vector<nrv_item> whole(needed);
        EXPECT_EQ(nrv_convert(reader_, text.data(), text.size(), 0, whole.data(), needed, &count),
                  NRV_OK);
    }
    nrv_reader_destroy(walker);
}

// The INI reader takes the prompt and the pair as Init does, and creates
// no file where there is none.
TEST_F(Engine, ReadsThePromptAndThePairFromAFolderAndCreatesNothing) {
    ASSERT_EQ(nrv_reader_set_level(reader_, 4), NRV_OK);
    TempFolder empty;
    ASSERT_EQ(nrv_reader_read_ini(reader_, utf8_path(empty.path()).c_str(), 1033), NRV_OK);
    EXPECT_TRUE(fs::is_empty(empty.path()));
    EXPECT_EQ(text_of(u"A"), u" Caps  a ");

    TempFolder folder;
    write_file(folder / "udt01033.ini", utf16le(u"[prompts]\r\nCAPITAL=\"Gro\\00DF \"\r\n"));
    write_file(folder / "udt_replace.ini",
               utf16le(u"[settings]\r\nReplace=b\\002C\r\nSubstitute=,a\r\n"));
    ASSERT_EQ(nrv_reader_read_ini(reader_, utf8_path(folder.path()).c_str(), 1033), NRV_OK);
    EXPECT_EQ(text_of(u"A"), u" Gro\u00df  a ");
    EXPECT_EQ(text_of(u"b,"), u" comma  a ");

    // A prompt file without the key gives the built-in prompt back; no
    // replacement file, no pair.
    TempFolder plain;
    write_file(plain / "udt01033.ini", utf16le(u"[prompts]\r\n"));
    ASSERT_EQ(nrv_reader_read_ini(reader_, utf8_path(plain.path()).c_str(), 1033), NRV_OK);
    EXPECT_EQ(text_of(u"Ab"), u" Caps  a  bee ");
    EXPECT_EQ(nrv_reader_read_ini(reader_, "\xff", 1033), NRV_E_ARGUMENT);
}

TEST(EngineOpen, FailsWithTheFileAndTheCheckInItsMessage) {
    TempFolder data;
    const std::string folder = utf8_path(data.path());
    std::string bad = read_file(fs::path(NRV_TEST_BAD_DATA_DIR) / "check_word_wrong.udt");
    write_file(data / "Chr01033.udt", bad);
    write_file(data / "Chr01031.udt", "");
    write_file(data / "Chr00044.udt",
               read_file(fs::path(NRV_TEST_BAD_DATA_DIR) / "version_20.udt"));
    // One file for each check that the version and the check word leave.
    const char* faults[] = {"truncated_in_file_head",       "truncated_by_one_byte",
                            "records_length_under_head",    "records_past_content",
                            "dictionary_length_under_head", "truncated_after_file_head"};
    for (int i = 0; i < 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Chr0000%d.udt", i + 1);
        write_file(data / name,
                   read_file(fs::path(NRV_TEST_BAD_DATA_DIR) / (std::string(faults[i]) + ".udt")));
    }
    struct Case {
        std::int32_t language;
        nrv_status status;
        const char* file;
        const char* says;
    } cases[] = {
        {1033, NRV_E_INVALID_FILE, "Chr01033.udt", "TableInvalid (4): check word 0x"},
        {1031, NRV_E_MAPPING_FAILED, "Chr01031.udt", "TableMappingFailed (2): the file is empty"},
        {1036, NRV_E_OPEN_FAILED, "Chr01036.udt", "TableOpenFailed (1)"},
        {100000, NRV_E_INVALID_FILE, "Chr00044.udt",
         "TableInvalid (4): version 20, expected 21 or 22"},
        {-1, NRV_E_INVALID_FILE, "Chr00044.udt", "version 20"},
        {1, NRV_E_INVALID_FILE, "Chr00001.udt",
         "TableInvalid (4): size 8 bytes, expected at least 16 (the trailer); rebuild it"},
        {2, NRV_E_INVALID_FILE, "Chr00002.udt",
         "TableInvalid (4): size 331 bytes, expected 332 (content length 316 + 16)"},
        {3, NRV_E_INVALID_FILE, "Chr00003.udt",
         "TableInvalid (4): regions records length 8, expected at least 16 (its head)"},
        {4, NRV_E_INVALID_FILE, "Chr00004.udt",
         "TableInvalid (4): regions records length 316, expected at most 292 (room for the "
         "dictionary's head in the content)"},
        {5, NRV_E_INVALID_FILE, "Chr00005.udt",
         "TableInvalid (4): regions dictionary length 4, expected at least 8 and at most 186 "
         "(the rest of the content)"},
        {6, NRV_E_INVALID_FILE, "Chr00006.udt",
         "TableInvalid (4): size 16 bytes, expected 332 (content length 316 + 16)"},
    };
    for (const Case& c : cases) {
        nrv_engine* engine = reinterpret_cast<nrv_engine*>(&data);
        char message[400];
        EXPECT_EQ(nrv_engine_open(folder.c_str(), c.language, &engine, message, sizeof message),
                  c.status)
            << c.language;
        EXPECT_EQ(engine, nullptr);
        const std::string said = message;
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find(folder), 0u) << said;
    }
    // A short buffer gets the message's start, terminated.
    char short_message[8];
    std::memset(short_message, 'x', sizeof short_message);
    nrv_engine* engine = nullptr;
    EXPECT_EQ(nrv_engine_open(folder.c_str(), 1036, &engine, short_message, sizeof short_message),
              NRV_E_OPEN_FAILED);
    EXPECT_EQ(std::string(short_message), folder.substr(0, 7));
    EXPECT_EQ(nrv_engine_open(nullptr, 1033, &engine, nullptr, 0), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_engine_open("\xc0\x80", 1033, &engine, nullptr, 0), NRV_E_ARGUMENT);
    EXPECT_EQ(nrv_engine_open(folder.c_str(), 1033, nullptr, nullptr, 0), NRV_E_ARGUMENT);
    nrv_engine_close(nullptr);
    nrv_reader_destroy(nullptr);
}

// Files larger than their heads say, or than a file of their kind can be,
// are refused from the head, and the message says which size was wanted.
// The files are sparse, so they take no room on the disk.
TEST(EngineOpen, RefusesFilesOfGigabytesFromTheirHeads) {
    TempFolder data;
    const std::string folder = utf8_path(data.path());
    const auto grown = [](const fs::path& file, std::uint64_t size) {
        std::error_code error;
        fs::resize_file(file, size, error);
        return !error;
    };
    write_data_file(data.path(), 1033, small_language());
    write_data_file(data.path(), 1031, small_language());
    write_data_file(data.path(), 1036, small_language());
    write_companion_file(data.path(), 1036,
                         {{{0x31, 0x20E3}, udt_format::NameFlag, 5, u"keycap", u""}});
    const std::uint64_t data_size = fs::file_size(data / "Chr01033.udt");
    const std::uint64_t companion_size = fs::file_size(data / "Seq01036.udt");
    if (!grown(data / "Chr01033.udt", data_size + (1ull << 32)) ||
        !grown(data / "Chr01031.udt", 0xFFFFFFFFu) ||
        !grown(data / "Seq01036.udt", companion_size + (1ull << 32))) {
        GTEST_SKIP() << "the file system holds no sparse file of 4 GiB";
    }
    const std::string largest = "expected at most 4294967295";
    struct Case {
        std::int32_t language;
        std::string says;
    } cases[] = {
        {1033, "TableInvalid (4): size " + std::to_string(data_size + (1ull << 32)) + " bytes, " +
                   largest + " (the largest a data file can be)"},
        {1031, "TableInvalid (4): size 4294967295 bytes, expected " + std::to_string(data_size) +
                   " (content length " + std::to_string(data_size - 16) + " + 16)"},
        {1036, "Seq01036.udt: cannot open the engine: companion file: size " +
                   std::to_string(companion_size + (1ull << 32)) + " bytes, " + largest},
    };
    for (const Case& c : cases) {
        nrv_engine* engine = nullptr;
        char message[400];
        EXPECT_EQ(nrv_engine_open(folder.c_str(), c.language, &engine, message, sizeof message),
                  NRV_E_INVALID_FILE)
            << c.language;
        EXPECT_NE(std::string(message).find(c.says), std::string::npos) << message;
    }
}

TEST(EngineStatus, EveryStatusHasAName) {
    std::vector<std::string> names;
    for (int s = NRV_OK; s <= NRV_E_BAD_UTF8; ++s) {
        const std::string name = nrv_status_name(static_cast<nrv_status>(s));
        EXPECT_NE(name, "unknown status") << s;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
    }
    EXPECT_STREQ(nrv_status_name(static_cast<nrv_status>(999)), "unknown status");
    EXPECT_STREQ(nrv_status_name(static_cast<nrv_status>(-1)), "unknown status");
}

// Two engines of two languages in one process, their conversions
// interleaved, each reading as it reads alone.
TEST(Engines, TwoLanguagesInterleaved) {
    const std::vector<std::u16string> texts = corpus_texts();
    const std::int32_t languages[2] = {1033, 1031};
    std::vector<std::u16string> alone[2];
    for (int k = 0; k < 2; ++k) {
        nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, languages[k]);
        ASSERT_NE(engine, nullptr);
        nrv_reader* reader = nullptr;
        ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        ASSERT_EQ(nrv_reader_set_level(reader, 4), NRV_OK);
        for (const std::u16string& text : texts) alone[k].push_back(engine_result(reader, text));
        nrv_reader_destroy(reader);
        nrv_engine_close(engine);
    }
    EXPECT_NE(alone[0][1], alone[1][1]) << "the two languages name the comma alike";

    nrv_engine* engines[2] = {open_engine(NRV_TEST_DATA_DIR, 1033),
                              open_engine(NRV_TEST_DATA_DIR, 1031)};
    nrv_reader* readers[2] = {};
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(engines[k], nullptr);
        ASSERT_EQ(nrv_reader_create(engines[k], &readers[k]), NRV_OK);
        ASSERT_EQ(nrv_reader_set_level(readers[k], 4), NRV_OK);
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (int k = 0; k < 2; ++k) {
                ASSERT_EQ(engine_result(readers[k], texts[i]), alone[k][i])
                    << languages[k] << " \"" << escaped(texts[i]) << "\"";
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        nrv_reader_destroy(readers[k]);
        nrv_engine_close(engines[k]);
    }
}

}  // namespace
}  // namespace nrv::test
