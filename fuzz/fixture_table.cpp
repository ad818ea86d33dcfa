/*
 * Builds two small character tables in memory and lays them out on disk, with replacement and
 * prompt settings, as the folders a harness starts the library over. Each table goes from a list
 * of records through one writer and comes back as the bytes of a file. The layout step writes
 * those bytes whole, cut short or left out, so that one data folder holds files of differing
 * validity.
 */
#include "fixture_table.h"

#include "data_file_writer.h"
#include "fuzz_support.h"

namespace nrv::fuzz {
namespace {

constexpr std::uint8_t C = 0x01;  // CapitalFlag
constexpr std::uint8_t N = 0x04;  // NameFlag

}  // namespace

std::string fixture_table() {
    data_writer::DataFileSource source;
    // The rows ascend by code, from 9 for the tab to 0x1001E. The table harness insists on finding
    // a code only where the codes ascend strictly, so a new row belongs at its sorted place.
    source.records = {
        {u'\t', 0, 0, u"tab", u"tab"},
        {u' ', N, 0, u"space", u"blank space"},
        {u'!', N, 4, u"exclamation mark", u"bang"},
        {u'"', 0, 5, u"quotation mark", u"quote"},
        {u'#', N, 6, u"number sign", u"hash"},
        {u'$', 0, 7, u"dollar sign", u"dollar"},
        {u'%', N, 8, u"percent sign", u"percent"},
        {u'&', 0, 9, u"ampersand", u"and sign"},
        {u'\'', N, 10, u"apostrophe", u"tick"},
        {u'(', N, 11, u"left parenthesis", u"open"},
        {u')', N, 12, u"right parenthesis", u"close"},
        {u'*', 0xFF, 200, u"asterisk", u"star"},
        {u',', N, 8, u"comma", u"comma "},
        {u'.', N, 8, u"full stop", u""},
        {u'0', 0, 3, u"zero", u"nought"},
        {u'1', 0, 3, u"one", u"one"},
        {u'2', 0, 3, u"two", u"two"},
        {u'5', 0, 3, u"five", u"five"},
        {u'9', 0, 3, u"nine", u"nine"},
        {u'A', C | N, 2, u"a", u"capital a"},
        {u'B', C, 2, u"bee", u"capital bee"},
        {u'Z', C | N, 1, u"zed ", u"capital zed"},
        {u'a', 0, 2, u"a", u"small a"},
        {u'b', N, 2, u"bee", u"small bee"},
        {u'x', N, 1, u"ex", u""},
        {u'~', N, 9, u"tilde", u"swung dash"},
        {0x00E9, 0, 2, u"e acute", u"small e acute"},
        {0x3400, N, 2, u"own_ideograph", u"own_ideograph"},
        {0xFFFF, 0, 1, u"not a character", u"nonchar"},
        {0x10000, N, 1, u"other_character", u"other"},
        {0x1001B, N, 2, u"cjk_ideograph", u"ideograph"},
        {0x1001C, 0, 2, u"hangul_syllable", u"hangul"},
        {0x1001D, N, 8, u"surrogate__half", u"surrogate"},
        {0x1001E, 0, 5, u"private_use", u""},
    };
    return data_writer::WriteDataFile(source);
}

std::string second_table() {
    data_writer::DataFileSource source;
    source.version = 21;
    // The letter a is in both tables, but its first name is "second a" here and "a" in the other.
    source.records = {
        {u' ', N, 0, u"space", u"space"},
        {u'a', N, 4, u"second a", u"second"},
        {0x10000, N, 4, u"something", u"thing"},
    };
    return data_writer::WriteDataFile(source);
}

std::u16string lay_out_folders(const std::filesystem::path& folder, bool with_prompt) {
    const std::filesystem::path module = folder / "module";
    const std::filesystem::path data = folder / "data";
    // The folders must exist before the writes: std::ofstream creates no folder, and write_bytes
    // stops the run when it cannot write.
    std::filesystem::create_directories(module);
    std::filesystem::create_directories(data);
    // Each doubled backslash is one in the file, so the escapes arrive there undecoded, as in
    // a5,\007E\00E9.
    write_text(module / "udt_replace.ini",
               "[settings]\r\nReplace=a5,\\007E\\00E9\r\nSubstitute=b,7\\0021\r\n");
    if (with_prompt)
        write_text(module / "udt01033.ini", "[prompts]\r\nCAPITAL=\"Upper \\0021\"\r\n");
    const std::string table = fixture_table();
    write_text(data / "Chr01033.udt", table);
    write_text(data / "Chr00044.udt", second_table());
    // One missing byte is enough, since the 16 trailer bytes of a valid table end exactly at the
    // file's size.
    write_text(data / "Chr00007.udt", table.substr(0, table.size() - 1));
    write_text(data / "Chr00000.udt", "");
    // Only the folder of this path is created here; no file is written under the name.
    return (module / "NRV_UDT.module").u16string();
}

}  // namespace nrv::fuzz
