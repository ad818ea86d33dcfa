#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/exports/library_state.h"
#include "api/exports/start_stop.h"
#include "config/ini_bytes.h"
#include "config/prompt_file.h"
#include "platform/allocator.h"
#include "support/core_state.h"
#include "support/temp_folder.h"

namespace nrv {
namespace {

using test::path16;
using test::utf16be;
using test::utf16le;

// The head the library writes raw: FF FE, "[prompts]" and CR LF in UTF-16LE.
const std::string kHead(
    "\xFF\xFE\x5B\x00\x70\x00\x72\x00\x6F\x00\x6D\x00\x70\x00\x74\x00\x73\x00\x5D\x00\x0D\x00"
    "\x0A\x00",
    24);

class PromptFile : public ::testing::Test {
  protected:
    void SetUp() override { test::reset_library_state(); }
    void TearDown() override { test::reset_library_state(); }

    // A path of its own for each fixture, so that no two share a file.
    std::filesystem::path next_path() {
        return folder_ / ("udt" + std::to_string(10000 + serial_++) + ".ini");
    }
    std::filesystem::path write_prompt_file(const std::string& bytes) {
        auto path = next_path();
        test::write_file(path, bytes);
        return path;
    }

    test::TempFolder folder_;
    int serial_ = 0;
};

bool built_in_prompt_in_force() {
    return library_state.caps_prompt == kBuiltInCapsPrompt &&
           library_state.saved_caps_prompt == nullptr;
}

// A value from the file is in force, with the built-in prompt put aside.
::testing::AssertionResult read_prompt_is(const std::u16string& expected) {
    if (library_state.caps_prompt == kBuiltInCapsPrompt) {
        return ::testing::AssertionFailure() << "the built-in prompt is in force";
    }
    if (library_state.saved_caps_prompt != kBuiltInCapsPrompt) {
        return ::testing::AssertionFailure() << "the built-in prompt is not the saved one";
    }
    std::u16string actual = library_state.caps_prompt;
    if (actual != expected) {
        return ::testing::AssertionFailure()
               << "prompt of " << actual.size() << " units, expected " << expected.size();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PromptFile, CreatedFileHoldsTheHeadThenTheKeyLine) {
    auto path = next_path();
    CreatePromptFile(path16(path).c_str(), library_state.caps_prompt);
    EXPECT_EQ(test::read_file(path), kHead + utf16le(u"CAPITAL=\"Caps \"\r\n", false));

    ReadCapsPrompt(path16(path).c_str());
    EXPECT_TRUE(read_prompt_is(u"Caps "));
}

TEST_F(PromptFile, CreationWritesThePromptInForce) {
    ReadCapsPrompt(path16(write_prompt_file(utf16le(u"CAPITAL=\"Gro\u00DF \"\r\n"))).c_str());
    ASSERT_TRUE(read_prompt_is(u"Gro\u00DF "));

    auto path = next_path();
    CreatePromptFile(path16(path).c_str(), library_state.caps_prompt);
    EXPECT_EQ(test::read_file(path), kHead + utf16le(u"CAPITAL=\"Gro\u00DF \"\r\n", false));
}

TEST_F(PromptFile, AnExistingFileIsNeverRewritten) {
    const std::string kContents[] = {
        "[prompts]\r\nCAPITAL=\"ansi\"\r\n",
        "",
        utf16le(u"[prompts]\r\n"),
        kHead,
        std::string("\x00\xFF\x01 not an INI file", 19),
    };
    for (const std::string& contents : kContents) {
        auto path = write_prompt_file(contents);
        CreatePromptFile(path16(path).c_str(), library_state.caps_prompt);
        EXPECT_EQ(test::read_file(path), contents) << "file of " << contents.size() << " bytes";
    }
    auto folder = next_path();
    std::filesystem::create_directory(folder);
    CreatePromptFile(path16(folder).c_str(), library_state.caps_prompt);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(PromptFile, CreationWhereNoFileCanBeMadeWritesNothing) {
    auto path = folder_ / "missing folder" / "udt00001.ini";
    CreatePromptFile(path16(path).c_str(), library_state.caps_prompt);
    EXPECT_FALSE(std::filesystem::exists(path));
    ReadCapsPrompt(path16(path).c_str());
    EXPECT_TRUE(built_in_prompt_in_force());
}

// The longest prompt, and one unit less: what is left of a value cut
// inside an escape.
const std::u16string kLongestPrompt(kMostPromptUnits, u'x');
const std::u16string kCutInsideAnEscape(kMostPromptUnits - 1, u'x');

struct PromptCase {
    const char* description;
    std::string file;
    const char16_t* expected;  // null: the built-in prompt is in force
};

const PromptCase kPromptCases[] = {
    {"the line the library writes", utf16le(u"[prompts]\r\nCAPITAL=\"Caps \"\r\n"), u"Caps "},
    {"a prompt beyond ANSI", utf16le(u"[prompts]\r\nCAPITAL=\"\u0417\u0430\u0433\u043B. \"\r\n"),
     u"\u0417\u0430\u0433\u043B. "},
    {"key in small letters", utf16le(u"[prompts]\r\ncapital=\"x\"\r\n"), nullptr},
    {"key capitalised", utf16le(u"[prompts]\r\nCapital=\"x\"\r\n"), nullptr},
    {"blank before the equals sign", utf16le(u"[prompts]\r\nCAPITAL =\"x\"\r\n"), nullptr},
    {"blank after the equals sign", utf16le(u"[prompts]\r\nCAPITAL= \"x\"\r\n"), nullptr},
    {"first occurrence in a comment line",
     utf16le(u";CAPITAL=\"comment\"\r\n[prompts]\r\nCAPITAL=\"real\"\r\n"), u"comment"},
    {"first occurrence in another section",
     utf16le(u"[other]\r\nCAPITAL=\"other\"\r\n[prompts]\r\nCAPITAL=\"real\"\r\n"), u"other"},
    {"first occurrence at the end of a longer key",
     utf16le(u"[prompts]\r\nXCAPITAL=\"long\"\r\nCAPITAL=\"real\"\r\n"), u"long"},
    {"an empty quoted value is a value", utf16le(u"[prompts]\r\nCAPITAL=\"\"\r\n"), u""},
    {"a value runs over line ends", utf16le(u"[prompts]\r\nCAPITAL=\"two\r\nlines\"\r\n"),
     u"two\r\nlines"},
    {"a double quote written as an escape",
     utf16le(u"[prompts]\r\nCAPITAL=\"say \\0022hi\\0022\"\r\n"), u"say \"hi\""},
    // The quote after the backslash does not end the value; the escape then
    // reads it and three more units as a number without digits, a NUL.
    {"a backslash before a quote", utf16le(u"[prompts]\r\nCAPITAL=\"a\\\"bcde\"\r\n"), u"a"},
    {"ANSI bytes 0x80 and 0xE9", "[prompts]\r\nCAPITAL=\"\x80\xE9 \"\r\n", u"\u20AC\u00E9 "},
    {"UTF-16BE reads as ANSI and has no key", utf16be(u"[prompts]\r\nCAPITAL=\"x\"\r\n"), nullptr},
    {"an empty file", "", nullptr},
    {"a value without a closing quote", utf16le(u"[prompts]\r\nCAPITAL=\"open"), nullptr},
    // The stray byte of an odd size would be a closing quote if it counted.
    {"the stray last byte of a UTF-16LE file", utf16le(u"CAPITAL=\"ab") + "\x22", nullptr},
    {"a UTF-16LE file of odd size", utf16le(u"CAPITAL=\"ab\"") + "\x41", u"ab"},
    {"a NUL ends the text", std::string("x\0CAPITAL=\"y\"", 13), nullptr},
    {"a value of 600 units is cut to its first 511",
     utf16le(u"CAPITAL=\"" + std::u16string(600, u'x') + u"\""), kLongestPrompt.c_str()},
    {"the cut comes before the escapes are decoded",
     utf16le(u"CAPITAL=\"" + std::u16string(510, u'x') + u"\\0041\""), kCutInsideAnEscape.c_str()},
};

TEST_F(PromptFile, ReadsTheFirstQuotedCapitalValue) {
    for (const PromptCase& c : kPromptCases) {
        test::reset_library_state();
        ReadCapsPrompt(path16(write_prompt_file(c.file)).c_str());
        if (c.expected == nullptr) {
            EXPECT_TRUE(built_in_prompt_in_force()) << c.description;
        } else {
            EXPECT_TRUE(read_prompt_is(c.expected)) << c.description;
        }
    }
}

TEST_F(PromptFile, ALaterReadWithoutTheKeyRestoresTheBuiltInPrompt) {
    std::uint64_t baseline = allocation_counters().live_blocks;
    auto with_key = write_prompt_file(utf16le(u"[prompts]\r\nCAPITAL=\"one\"\r\n"));
    auto other_key = write_prompt_file(utf16le(u"[prompts]\r\nCAPITAL=\"two\"\r\n"));
    auto without_key = write_prompt_file(utf16le(u"[prompts]\r\n"));

    ReadCapsPrompt(path16(with_key).c_str());
    ReadCapsPrompt(path16(other_key).c_str());
    EXPECT_TRUE(read_prompt_is(u"two"));
    EXPECT_EQ(allocation_counters().live_blocks, baseline + 1) << "the first value is released";

    ReadCapsPrompt(path16(without_key).c_str());
    EXPECT_TRUE(built_in_prompt_in_force());
    EXPECT_EQ(allocation_counters().live_blocks, baseline);
}

TEST_F(PromptFile, AFileThatCannotBeReadLeavesTheValueInForce) {
    ReadCapsPrompt(path16(write_prompt_file(utf16le(u"CAPITAL=\"kept\""))).c_str());
    auto folder = next_path();
    std::filesystem::create_directory(folder);
    // Larger than any INI file: sparse, so it takes no room on the disk.
    auto large = write_prompt_file(utf16le(u"CAPITAL=\"large\""));
    std::filesystem::resize_file(large, (std::uint64_t{64} << 20) + 1);
    for (const auto& path : {next_path(), folder, large}) {
        ReadCapsPrompt(path16(path).c_str());
        EXPECT_TRUE(read_prompt_is(u"kept")) << path.filename().string();
    }
}

// Each allocation in turn fails: the read then takes the value or leaves the
// built-in prompt, and holds nothing else.
TEST_F(PromptFile, AllocationFailuresLeaveAConsistentPrompt) {
    for (const std::string& file :
         {utf16le(u"[prompts]\r\nCAPITAL=\"v\\0041\"\r\n"), std::string("CAPITAL=\"vA\"")}) {
        auto path = write_prompt_file(file);
        for (std::uint64_t k = 1;; ++k) {
            test::reset_library_state();
            std::uint64_t baseline = allocation_counters().live_blocks;
            std::uint64_t failures = allocation_counters().failures;
            fail_allocation(k, false);
            ReadCapsPrompt(path16(path).c_str());
            fail_allocation(0, false);
            bool failed = allocation_counters().failures != failures;
            if (built_in_prompt_in_force()) {
                EXPECT_TRUE(failed) << "allocation " << k;
                EXPECT_EQ(allocation_counters().live_blocks, baseline) << "allocation " << k;
            } else {
                EXPECT_TRUE(read_prompt_is(u"vA")) << "allocation " << k;
                EXPECT_EQ(allocation_counters().live_blocks, baseline + 1) << "allocation " << k;
            }
            if (!failed) break;
        }
    }
}

TEST_F(PromptFile, AllocationFailuresInCreationLeaveTheHeadOrTheWholeFile) {
    const std::string whole = kHead + utf16le(u"CAPITAL=\"Caps \"\r\n", false);
    for (std::uint64_t k = 1;; ++k) {
        auto path = next_path();
        std::uint64_t baseline = allocation_counters().live_blocks;
        std::uint64_t failures = allocation_counters().failures;
        fail_allocation(k, false);
        CreatePromptFile(path16(path).c_str(), library_state.caps_prompt);
        fail_allocation(0, false);
        bool failed = allocation_counters().failures != failures;
        std::string contents = test::read_file(path);
        EXPECT_TRUE(contents == whole || (failed && contents == kHead)) << "allocation " << k;
        EXPECT_EQ(allocation_counters().live_blocks, baseline) << "allocation " << k;
        if (!failed) break;
    }
}

}  // namespace
}  // namespace nrv
