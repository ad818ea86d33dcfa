// The INI files as udt prompt and udt replace write and read them: the exact
// bytes written, the library reading back exactly the units given, and the
// tool reading a file the way the library does.
#include <gtest/gtest.h>

#include "command_line.h"
#include "data_file_writer.h"
#include "ini_files.h"
#include "support/host_library.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

using udt_tool::IniEncoding;

// A data file where A is a capital named "a": converting "A" without a
// plain set speaks the prompt before the name.
std::string capital_data_file() {
    data_writer::DataFileSource source;
    // Both names of each record are alike, so the speech expected does not depend on which of the
    // two the library uses.
    source.records = {
        {0x0020, 0x04, 0, u"space", u"space"},
        {0x0041, 0x05, 2, u"a", u"a"},
        {0x10000, 0x04, 10, u"unknown character", u"unknown character"},
        {0x1001D, 0x04, 10, u"surrogate", u"surrogate"},
    };
    return data_writer::WriteDataFile(source);
}

// UTF-16LE bytes of units.
std::string le(std::u16string_view units) {
    std::string bytes;
    for (char16_t unit : units) {
        // Low byte first: U+2018 becomes 18 20, and the mark U+FEFF becomes FF FE.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// UTF-16BE bytes of units.
std::string be(std::u16string_view units) {
    std::string bytes;
    for (char16_t unit : units) {
        // High byte first: U+2018 becomes 20 18, and the mark U+FEFF becomes FE FF.
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

// What the library says for "A" under the prompt file in its folder.
std::u16string spoken_capital(const std::string* prompt_file_bytes) {
    // Declared first, the folder is destroyed last, after the library that was started from it.
    TempFolder module;
    write_file(module / "Chr01033.udt", capital_data_file());
    // Null leaves the folder without a prompt file, as on a first start. The file must be there
    // before init for the library to start with it.
    if (prompt_file_bytes != nullptr) write_file(module / "udt01033.ini", *prompt_file_bytes);
    HostLibrary library(module.path());
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_EQ(library.init(module.path(), 1033), NRV_UDT_INIT_STARTED);
    // The speech is held in a string of its own before the library is closed.
    std::u16string spoken = units_of(library.convert(u"A"));
    library.Close();
    return spoken;
}

std::u16string spoken_with_prompt(std::u16string_view prompt) {
    // The prompt goes in unchanged between a blank and the name with a blank on either side, so
    // its own trailing blank adds to the name's: "Caps " gives " Caps  a ", with two blanks in the
    // middle.
    std::u16string spoken(1, u' ');
    spoken.append(prompt);
    spoken.append(u" a ");
    return spoken;
}

TEST(UdtPromptFile, ToolWritesTheFileTheLibraryWould) {
    TempFolder module;
    write_file(module / "Chr01033.udt", capital_data_file());
    HostLibrary library(module.path());
    ASSERT_EQ(library.init(module.path(), 1033), NRV_UDT_INIT_STARTED);
    // No prompt file was put in the folder, so the one compared below is the library's own,
    // written between init and here.
    library.Close();
    EXPECT_EQ(read_file(module / "udt01033.ini"), udt_tool::PromptFileBytes(u"Caps "))
        << "the file the library creates on its first start";

    EXPECT_EQ(udt_tool::PromptFileBytes(u"groß \"\\"),
              le(u"\uFEFF[prompts]\r\nCAPITAL=\"groß \\0022\\005C\"\r\n"))
        << "a quote and a backslash are written as escapes";
}

TEST(UdtPromptFile, LibraryReadsBackEveryPromptAsGiven) {
    // The text \0041 is the telling one: unless its backslash is written as \005C, it would be
    // read back as the letter A. The last prompt is a surrogate pair, D83D DD20, and both units
    // must survive.
    const std::u16string prompts[] = {
        u"groß ",         u"majuscule ",   u"",
        u"say \"big\" ",  u"back\\slash ", u"\\0041 stays as typed ",
        u"two\r\nlines ", u"\U0001F520 ",
    };
    for (const std::u16string& prompt : prompts) {
        const std::string bytes = udt_tool::PromptFileBytes(prompt);
        // The same bytes go through both readers, so an error in the writer shows in both checks
        // and an error in one reader only in its own.
        EXPECT_EQ(spoken_capital(&bytes), spoken_with_prompt(prompt))
            << udt_tool::QuotedUnits(prompt);
        EXPECT_EQ(udt_tool::ReadPromptFile(bytes).prompt, prompt) << udt_tool::QuotedUnits(prompt);
    }
}

TEST(UdtPromptFile, ToolReadsAnyFileAsTheLibraryDoes) {
    struct Case {
        const char* description;
        std::string bytes;
        IniEncoding encoding;
    };
    // Windows-1252 turns each byte into one character, so the UTF-8 bytes C3 9F of ß are read as Ã
    // and Ÿ. The UTF-16BE bytes hold zeros, at the first of which a plain literal would end; the
    // length of 6 keeps them all.
    const Case cases[] = {
        {"UTF-8 without a mark is read as Windows-1252",
         "[prompts]\r\nCAPITAL=\"Gro\xC3\x9F \"\r\n", IniEncoding::Windows1252},
        {"Windows-1252 as such", "CAPITAL=\"Gro\xDF \x80\"", IniEncoding::Windows1252},
        {"the first occurrence wins, even in a comment", "; CAPITAL=\"one \"\nCAPITAL=\"two \"",
         IniEncoding::Windows1252},
        {"the key in another case is not found", "capital=\"x \"", IniEncoding::Windows1252},
        {"blanks around the equals sign", "CAPITAL = \"x \"", IniEncoding::Windows1252},
        {"escapes are decoded", "CAPITAL=\"\\0041\\-001\\0x41z\"", IniEncoding::Windows1252},
        {"a quote after a backslash does not end the value", "CAPITAL=\"a\\\"bcde\"",
         IniEncoding::Windows1252},
        {"no closing quote", "CAPITAL=\"open", IniEncoding::Windows1252},
        {"an empty value", "CAPITAL=\"\"", IniEncoding::Windows1252},
        {"an empty file", "", IniEncoding::Windows1252},
        {"a value of 600 units is cut", "CAPITAL=\"" + std::string(600, 'x') + "\"",
         IniEncoding::Windows1252},
        {"UTF-16LE", le(u"\uFEFFx\r\nCAPITAL=\"Groß \"\r\n"), IniEncoding::Utf16Le},
        {"UTF-16BE is read as Windows-1252", "\xFE\xFF" + std::string("\0C\0A\0P", 6),
         IniEncoding::Windows1252},
    };
    for (const Case& c : cases) {
        const udt_tool::PromptReading reading = udt_tool::ReadPromptFile(c.bytes);
        EXPECT_EQ(reading.encoding, c.encoding) << c.description;
        // The expected speech comes from the tool's own reading, so this checks that tool and
        // library agree, not what a prompt should be. Where the tool finds no prompt, as with the
        // key in lower case, the library must speak its default, "Caps ".
        const std::u16string expected =
            spoken_with_prompt(reading.prompt ? *reading.prompt : u"Caps ");
        EXPECT_EQ(spoken_capital(&c.bytes), expected) << c.description;
    }
}

// Converts text under the replacement file given, reading the units of
// plain as themselves.
std::u16string replaced_by_file(const std::string& file_bytes, const std::u16string& text,
                                const std::u16string& plain) {
    TempFolder module;
    write_file(module / "Chr01033.udt", capital_data_file());
    write_file(module / "udt_replace.ini", file_bytes);
    HostLibrary library(module.path());
    EXPECT_EQ(library.init(module.path(), 1033), NRV_UDT_INIT_STARTED);
    // Units in the third set are spoken as themselves. Without it the output would hold names or
    // prompts in place of the bare substitutes, and could not be compared with them.
    library.SetCharacterRanges(nullptr, nullptr, udt(plain));
    std::u16string out = units_of(library.convert(text));
    library.Close();
    return out;
}

// Converts the units of replace under a replacement file written by the
// tool, reading the substitutes as themselves.
std::u16string replaced(const std::u16string& replace, const std::u16string& substitute) {
    // The replace string is also the text converted. Its units pair with the substitutes by
    // position, so the two must have the same number of units, and the result should be the
    // substitute string itself.
    return replaced_by_file(udt_tool::ReplaceFileBytes(replace, substitute), replace, substitute);
}

TEST(UdtReplaceFile, ToolWritesTheExactBytes) {
    // Only the backslash and the double quote are escaped, each with four hex digits; U+2018 and
    // the single quote are written as they are.
    EXPECT_EQ(udt_tool::ReplaceFileBytes(u"\u2018\\", u"'\""),
              le(u"\uFEFF[settings]\r\nReplace=\"\u2018\\005C\"\r\nSubstitute=\"'\\0022\"\r\n"));
}

TEST(UdtReplaceFile, LibraryReadsBackThePairsAsGiven) {
    std::u16string long_replace, long_substitute;
    // Gives 510 different units, U+0100 to U+02FD, each replaced by x. That is one short of the
    // 511 at which values are cut, and none of them needs an escape that would lengthen the value
    // in the file.
    for (char16_t unit = 0x100; long_replace.size() < 510; ++unit) {
        long_replace.push_back(unit);
        long_substitute.push_back(u'x');
    }
    // Characters beyond U+FFFF are paired unit by unit: U+1F600 is D83D DE00 and U+1F642 is D83D
    // DE42, so D83D is replaced by itself and DE00 by DE42.
    const std::pair<std::u16string, std::u16string> pairs[] = {
        {u"\u2018\u2019\u201C\u201D", u"''\"\""},
        {u"\\\"", u"\"\\"},
        {u"ab", u"\u00A0\t"},
        {u"\u00E9\U0001F600", u"e\U0001F642"},
        {long_replace, long_substitute},
    };
    for (const auto& [replace, substitute] : pairs) {
        EXPECT_EQ(replaced(replace, substitute), substitute) << udt_tool::QuotedUnits(replace);
        const udt_tool::ReplaceReading reading =
            udt_tool::ReadReplaceFile(udt_tool::ReplaceFileBytes(replace, substitute));
        ASSERT_TRUE(reading.replace && reading.substitute);
        // ReadReplaceFile gives a value with its escapes still in it, unlike ReadPromptFile, whose
        // prompt comes decoded; hence the extra step before comparing.
        EXPECT_EQ(udt_tool::DecodeValueEscapes(*reading.replace), replace);
        EXPECT_EQ(udt_tool::DecodeValueEscapes(*reading.substitute), substitute);
    }
}

TEST(UdtReplaceFile, ToolReadsValuesAsTheProfileReaderDoes) {
    struct Case {
        const char* description;
        std::string bytes;
        std::optional<std::u16string> replace, substitute;
    };
    const std::string long_value(600, 'r');
    // An absent optional means no value was found, which an empty value counts as too. Unlike the
    // prompt file, this one may be UTF-16BE or UTF-8 if it begins with the mark.
    const Case cases[] = {
        {"blanks trimmed, section and keys in any case, single quotes",
         "  [ SETTINGS ]\nreplace =  ab  \r\nSUBSTITUTE='cd'\n", u"ab", u"cd"},
        {"the first of two keys wins; other sections are not read",
         "[other]\nReplace=x\n[settings]\nReplace=a\nReplace=b\nSubstitute=c\n", u"a", u"c"},
        {"a key before any section belongs to none", "Replace=a\n[settings]\nSubstitute=c\n",
         std::nullopt, u"c"},
        {"an empty value is no value", "[settings]\nReplace=\nSubstitute=\"\"\n", std::nullopt,
         std::nullopt},
        {"values are cut to 511 units", "[settings]\nReplace=" + long_value + "\n",
         std::u16string(511, u'r'), std::nullopt},
        {"UTF-16BE with its mark", be(u"\uFEFF[settings]\r\nReplace=\u00E9\r\nSubstitute=e\r\n"),
         u"\u00E9", u"e"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[settings]\nReplace=\xC3\x9F\nSubstitute=s\n", u"ß",
         u"s"},
    };
    for (const Case& c : cases) {
        const udt_tool::ReplaceReading reading = udt_tool::ReadReplaceFile(c.bytes);
        EXPECT_EQ(reading.replace, c.replace) << c.description;
        EXPECT_EQ(reading.substitute, c.substitute) << c.description;
        // Where the tool finds a pair, the library replaces by it.
        if (reading.replace && reading.substitute) {
            // The values are passed on without decoding their escapes, which holds only while the
            // cases above have no backslash. A case lacking either value is not tried in the
            // library.
            EXPECT_EQ(replaced_by_file(c.bytes, *reading.replace, *reading.substitute),
                      *reading.substitute)
                << c.description;
        }
    }
}

TEST(UdtIniArguments, EscapesGiveUnitsAndBadOnesAreRefused) {
    EXPECT_EQ(udt_tool::UnitsOfArgument("groß ", "TEXT"), u"groß ");
    // Escapes name UTF-16 units, not characters, so a character beyond U+FFFF takes two:
    // \D83D\DE00 gives U+1F600.
    EXPECT_EQ(udt_tool::UnitsOfArgument("a\\00A0b\\005C\\D83D\\DE00", "TEXT"),
              u"a\u00A0b\\\U0001F600");
    // In turn: a backslash with nothing after it, a digit that is not hexadecimal, too few digits,
    // a unit of zero, and a UTF-8 lead byte without the byte that must follow it.
    for (const char* bad : {"a\\", "\\00G0", "\\12", "\\0000", "\xC3"}) {
        EXPECT_THROW(udt_tool::UnitsOfArgument(bad, "TEXT"), udt_tool::UsageError) << bad;
    }
}

}  // namespace
}  // namespace nrv::test
