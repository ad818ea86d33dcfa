// The platform's profile writer, as the prompt file uses it: the results of
// WritePrivateProfileStringW, which the POSIX side reproduces.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "config/ini_bytes.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace nrv {
namespace {

using test::path16;
using test::utf16be;
using test::utf16le;
using test::utf8_bom;

struct WriteCase {
    const char* description;
    std::optional<std::string> before;  // none: no file
    const char16_t* value;              // of key CAPITAL in section prompts
    std::string after;
};

const WriteCase kWriteCases[] = {
    {"the file the library creates", utf16le(u"[prompts]\r\n"), u"\"Caps \"",
     utf16le(u"[prompts]\r\nCAPITAL=\"Caps \"\r\n")},
    {"a missing file is written as ANSI", std::nullopt, u"\"Caps \"",
     "[prompts]\r\nCAPITAL=\"Caps \"\r\n"},
    {"an empty file is written as ANSI", "", u"\"Caps \"", "[prompts]\r\nCAPITAL=\"Caps \"\r\n"},
    {"an existing key is replaced in place", "[prompts]\r\nA=1\r\ncapital=old\r\nB=2\r\n", u"new",
     "[prompts]\r\nA=1\r\ncapital=new\r\nB=2\r\n"},
    {"a new key ends its section", "[prompts]\r\nA=1\r\n[other]\r\nX=1\r\n", u"v",
     "[prompts]\r\nA=1\r\nCAPITAL=v\r\n[other]\r\nX=1\r\n"},
    {"a missing section is added at the end", "[other]\r\nX=1", u"v",
     "[other]\r\nX=1\r\n[prompts]\r\nCAPITAL=v\r\n"},
    {"the whole file is rewritten in plain form", "; note\r\n\r\n[ prompts ] x\n  A = 1 \n\n", u"v",
     "; note\r\n[prompts]\r\nA=1\r\nCAPITAL=v\r\n"},
    {"the value a key already has leaves the file alone",
     "[prompts]\r\n CAPITAL = \"Caps \" \r\n\r\n", u"\"Caps \"",
     "[prompts]\r\n CAPITAL = \"Caps \" \r\n\r\n"},
    {"blanks before the value are dropped", "[prompts]\r\n", u" \tv ",
     "[prompts]\r\nCAPITAL=v \r\n"},
    {"UTF-8 keeps its encoding", utf8_bom("[prompts]\r\nA=\xC3\xA9\r\n"), u"\u4E00",
     utf8_bom("[prompts]\r\nA=\xC3\xA9\r\nCAPITAL=\xE4\xB8\x80\r\n")},
    {"UTF-16BE keeps its encoding", utf16be(u"[prompts]\r\n"), u"\u4E00",
     utf16be(u"[prompts]\r\nCAPITAL=\u4E00\r\n")},
    {"ANSI values in Windows-1252", "[prompts]\r\nA=\xE9\r\n", u"\u00E9\u20AC",
     "[prompts]\r\nA=\xE9\r\nCAPITAL=\xE9\x80\r\n"},
};

TEST(ProfileWriter, SetsTheKeyAndRewritesTheFileInItsEncoding) {
    test::TempFolder folder;
    int serial = 0;
    for (const WriteCase& c : kWriteCases) {
        auto path = folder / ("prompt" + std::to_string(serial++) + ".ini");
        if (c.before) test::write_file(path, *c.before);
        EXPECT_TRUE(
            platform::WriteProfileString(u"prompts", u"CAPITAL", c.value, path16(path).c_str()))
            << c.description;
        EXPECT_EQ(test::read_file(path), c.after) << c.description;
    }
}

TEST(ProfileWriter, WhatItWritesReadsBack) {
    test::TempFolder folder;
    auto path = path16(folder / "round.ini");
    ASSERT_TRUE(platform::WriteProfileString(u"settings", u"Replace", u"\"a=b \"", path.c_str()));
    ASSERT_TRUE(platform::WriteProfileString(u"settings", u"Substitute", u"xy", path.c_str()));
    char16_t buffer[16] = {};
    EXPECT_EQ(platform::ReadProfileString(u"settings", u"replace", u"", buffer, 16, path.c_str()),
              4u);
    EXPECT_EQ(std::u16string(buffer), u"a=b ");
    EXPECT_EQ(
        platform::ReadProfileString(u"Settings", u"Substitute", u"", buffer, 16, path.c_str()), 2u);
    EXPECT_EQ(std::u16string(buffer), u"xy");
}

TEST(ProfileWriter, FailsWhereNoFileCanBeWritten) {
    test::TempFolder folder;
    auto path = folder / "no such folder" / "x.ini";
    EXPECT_FALSE(platform::WriteProfileString(u"prompts", u"CAPITAL", u"v", path16(path).c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace nrv
