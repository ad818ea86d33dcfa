#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/ini_bytes.h"
#include "config/replace_file.h"
#include "platform/allocator.h"
#include "support/temp_folder.h"

namespace nrv {
namespace {

using test::path16;
using test::utf16be;
using test::utf16le;
using test::utf8_bom;

// A value read by ReadSetting, released with the object.
struct Setting {
    char16_t* value = nullptr;
    Setting() = default;
    Setting(Setting&& other) noexcept : value(other.value) { other.value = nullptr; }
    Setting& operator=(Setting&&) = delete;
    ~Setting() { release(value); }
};

struct SettingCase {
    const char* description;
    std::string file;
    const char16_t* expected;  // null: no value
};

class ReplaceFile : public ::testing::Test {
  protected:
    // Writes bytes as a replacement file of its own and reads key from it.
    Setting read(const std::string& bytes, const char16_t* key = u"Replace") {
        auto path = folder_ / ("replace" + std::to_string(serial_++) + ".ini");
        test::write_file(path, bytes);
        Setting setting;
        ReadSetting(key, path16(path).c_str(), setting.value);
        return setting;
    }

    // Reads each case's file and compares the value with the expected one.
    template <std::size_t N>
    void expect_values(const SettingCase (&cases)[N]) {
        for (const SettingCase& c : cases) {
            Setting setting = read(c.file);
            if (c.expected == nullptr) {
                EXPECT_EQ(setting.value, nullptr) << c.description;
            } else {
                ASSERT_NE(setting.value, nullptr) << c.description;
                EXPECT_EQ(std::u16string(setting.value), c.expected) << c.description;
            }
        }
    }

    test::TempFolder folder_;
    int serial_ = 0;
};

// How the platform's profile reader takes the file apart.
const SettingCase kReaderCases[] = {
    {"a plain value", "[settings]\r\nReplace=abc\r\n", u"abc"},
    {"section and key in other cases", "[SETTINGS]\r\nrEPLACE=abc\r\n", u"abc"},
    {"blanks inside the brackets", "[ settings ]\r\nReplace=abc\r\n", u"abc"},
    {"blanks and tabs around key, '=' and line end", "[settings]\r\n \tReplace \t= \tabc \t\r\n",
     u"abc"},
    {"double quotes are dropped, blanks inside kept", "[settings]\r\nReplace=\" a b \"\r\n",
     u" a b "},
    {"single quotes are dropped", "[settings]\r\nReplace=' a '\r\n", u" a "},
    {"unmatched quotes stay", "[settings]\r\nReplace=\"ab'\r\n", u"\"ab'"},
    {"empty quotes give no value", "[settings]\r\nReplace=\"\"\r\n", nullptr},
    {"a line starting with ';' is not the key", "[settings]\r\n ;Replace=abc\r\n", nullptr},
    {"';' and '#' later in a line belong to the value", "[settings]\r\nReplace=a ;b #c\r\n",
     u"a ;b #c"},
    {"the first of two keys wins", "[settings]\r\nReplace=1\r\nreplace=2\r\n", u"1"},
    {"a line without '=' gives nothing", "[settings]\r\nReplace\r\n", nullptr},
    {"an equals sign in the value", "[settings]\r\nReplace=a=b\r\n", u"a=b"},
    {"LF line ends", "[settings]\nReplace=abc\nX=1\n", u"abc"},
    {"CR line ends", "[settings]\rReplace=abc\rX=1\r", u"abc"},
    {"no final line end", "[settings]\r\nReplace=abc", u"abc"},
    {"an empty value", "[settings]\r\nReplace=\r\n", nullptr},
    {"the key in another section", "[other]\r\nReplace=abc\r\n[settings]\r\n", nullptr},
    {"only the first section of the name is searched",
     "[settings]\r\nX=1\r\n[other]\r\n[settings]\r\nReplace=abc\r\n", nullptr},
    {"escapes are left for the caller", "[settings]\r\nReplace=\\0041\r\n", u"\\0041"},
};

TEST_F(ReplaceFile, ReadsTheKeyOfSectionSettings) {
    expect_values(kReaderCases);
}

const SettingCase kEncodingCases[] = {
    {"UTF-16LE with BOM", utf16le(u"[settings]\r\nReplace=\u00E9\u4E00\r\n"), u"\u00E9\u4E00"},
    {"UTF-16BE with BOM", utf16be(u"[settings]\r\nReplace=\u00E9\u4E00\r\n"), u"\u00E9\u4E00"},
    {"UTF-8 with BOM", utf8_bom("[settings]\r\nReplace=\xC3\xA9\xE4\xB8\x80\r\n"), u"\u00E9\u4E00"},
    {"ANSI is Windows-1252", "[settings]\r\nReplace=\xE9\x80\x81\r\n", u"\u00E9\u20AC\u0081"},
    {"UTF-8 without BOM reads as ANSI", "[settings]\r\nReplace=\xC3\xA9\r\n", u"\u00C3\u00A9"},
    {"UTF-16LE without BOM gives nothing", utf16le(u"[settings]\r\nReplace=abc\r\n", false),
     nullptr},
};

TEST_F(ReplaceFile, ReadsEachEncoding) {
    expect_values(kEncodingCases);
}

TEST_F(ReplaceFile, ReadsEachKeyOnItsOwn) {
    const std::string both = "[settings]\r\nReplace=ab\r\nSubstitute=xy\r\n";
    const std::string replace_only = "[settings]\r\nReplace=ab\r\n";
    const std::string substitute_only = "[settings]\r\nSubstitute=xy\r\n";

    Setting replace = read(both, u"Replace");
    Setting substitute = read(both, u"Substitute");
    ASSERT_NE(replace.value, nullptr);
    ASSERT_NE(substitute.value, nullptr);
    EXPECT_EQ(std::u16string(replace.value), u"ab");
    EXPECT_EQ(std::u16string(substitute.value), u"xy");

    EXPECT_NE(read(replace_only, u"Replace").value, nullptr);
    EXPECT_EQ(read(replace_only, u"Substitute").value, nullptr);
    EXPECT_EQ(read(substitute_only, u"Replace").value, nullptr);
    EXPECT_NE(read(substitute_only, u"Substitute").value, nullptr);
}

TEST_F(ReplaceFile, AMissingFileOrKeyKeepsTheValue) {
    Setting setting;
    setting.value = copy_string(u"held");
    ReadSetting(u"Replace", path16(folder_ / "missing.ini").c_str(), setting.value);
    EXPECT_EQ(std::u16string(setting.value), u"held");

    auto path = folder_ / "other.ini";
    test::write_file(path, "[settings]\r\nSubstitute=x\r\n");
    ReadSetting(u"Replace", path16(path).c_str(), setting.value);
    EXPECT_EQ(std::u16string(setting.value), u"held");
}

TEST_F(ReplaceFile, LongValuesAreCutTo511Units) {
    std::string digits;
    for (int i = 0; i < 600; ++i) digits += static_cast<char>('0' + i % 10);
    const std::u16string wide(digits.begin(), digits.end());
    struct LengthCase {
        const char* description;
        std::string file;
        std::size_t expected;
    };
    const LengthCase kCases[] = {
        {"600 units", "[settings]\r\nReplace=" + digits + "\r\n", 511},
        {"511 units", "[settings]\r\nReplace=" + digits.substr(0, 511) + "\r\n", 511},
        {"510 units", "[settings]\r\nReplace=" + digits.substr(0, 510) + "\r\n", 510},
        {"600 units of UTF-16LE", utf16le(u"[settings]\r\nReplace=" + wide + u"\r\n"), 511},
        {"510 units in quotes", "[settings]\r\nReplace=\"" + digits.substr(0, 510) + "\"\r\n", 510},
        // The closing quote would fall on the NUL's place: the reader drops
        // the last unit that fits instead of the quote.
        {"511 units in quotes lose one more",
         "[settings]\r\nReplace=\"" + digits.substr(0, 511) + "\"\r\n", 510},
    };
    for (const LengthCase& c : kCases) {
        Setting setting = read(c.file);
        ASSERT_NE(setting.value, nullptr) << c.description;
        EXPECT_EQ(std::u16string(setting.value), wide.substr(0, c.expected)) << c.description;
    }
}

TEST_F(ReplaceFile, AllocationFailuresGiveTheValueOrNone) {
    auto path = folder_ / "walk.ini";
    test::write_file(path, utf16le(u"[settings]\r\nReplace=ab\r\n"));
    for (std::uint64_t k = 1;; ++k) {
        std::uint64_t baseline = allocation_counters().live_blocks;
        std::uint64_t failures = allocation_counters().failures;
        Setting setting;
        fail_allocation(k, false);
        ReadSetting(u"Replace", path16(path).c_str(), setting.value);
        fail_allocation(0, false);
        bool failed = allocation_counters().failures != failures;
        if (setting.value == nullptr) {
            EXPECT_TRUE(failed) << "allocation " << k;
            EXPECT_EQ(allocation_counters().live_blocks, baseline) << "allocation " << k;
        } else {
            EXPECT_EQ(std::u16string(setting.value), u"ab") << "allocation " << k;
            EXPECT_EQ(allocation_counters().live_blocks, baseline + 1) << "allocation " << k;
        }
        if (!failed) break;
    }
}

}  // namespace
}  // namespace nrv
