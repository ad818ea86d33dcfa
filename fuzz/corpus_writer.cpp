// Writes the seed corpus of every harness: fuzz_corpus_writer <folder> fills
// <folder>/<target>/ with small named inputs, each beginning with the control
// byte.  The committed corpus under fuzz/corpus was written by this program;
// run it again after changing an input format.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "companion_writer.h"
#include "data_file_writer.h"
#include "fixture_table.h"
#include "fuzz_support.h"
#include "plural_rule_text.h"

namespace {

namespace fs = std::filesystem;

// Control bytes: no allocation failure; failures of allocation k (1 + the
// next byte), once or from then on; bit 7 for the data-file harness.
const std::string kPlain = std::string(1, '\0');
// Gives two bytes, the control byte and then k - 1, so failing(3, false) is 0x0F 0x02. k must be
// from 1 to 256 to fit the one byte. Both control values leave bits 5 to 7 clear, so a companion
// file seeded this way is opened without repair and without selectors.
std::string failing(unsigned k, bool persistent) {
    return std::string(1, static_cast<char>(persistent ? 0x1F : 0x0F)) + static_cast<char>(k - 1);
}

// Writes each unit low byte first whatever the host's own order, with no length and no terminator;
// callers that need a length put it in front.
std::string le16(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

std::string utf16_file(const std::u16string& text) {
    return "\xFF\xFE" + le16(text);
}

// A literal's bytes, NUL units included.
template <std::size_t N>
std::string raw(const char (&bytes)[N]) {
    // N counts the literal's closing NUL, which is dropped here. Building the string from a bare
    // pointer would stop at the first NUL, and so lose all of a big-endian text that begins with
    // one.
    return std::string(bytes, N - 1);
}

// Units that a string literal cannot hold, such as lone surrogates.
std::u16string with_units(std::u16string text, std::initializer_list<char16_t> units) {
    return text.append(units);
}

// The folder must exist before put is called, which is why these are made through seeds_in.
struct Seeds {
    fs::path folder;
    void put(const std::string& name, const std::string& bytes) const {
        nrv::fuzz::write_text(folder / name, bytes);
    }
};

// Makes the target's folder where it is missing and leaves what is already in it. A seed that is
// renamed or dropped here therefore stays on disk under its old name until it is deleted by hand.
Seeds seeds_in(const fs::path& root, const char* target) {
    Seeds seeds{root / target};
    // Throws when the folder cannot be made. Nothing here catches that, so the program ends before
    // main prints its closing line.
    fs::create_directories(seeds.folder);
    return seeds;
}

void data_file_seeds(const fs::path& root) {
    using nrv::data_writer::DataFileSource;
    using nrv::data_writer::WriteDataFile;
    const Seeds s = seeds_in(root, "data_file");
    const std::string fixture = nrv::fuzz::fixture_table();
    s.put("fixture", kPlain + fixture);
    // The control byte is a literal of its own, as a hex escape runs on through any hex digits
    // that follow it. The plus works because the right side is already a std::string.
    s.put("fixture_framed", "\x80" + fixture);
    s.put("fixture_failing_3", failing(3, false) + fixture);
    s.put("fixture_failing_from_2", failing(2, true) + fixture);
    s.put("second", kPlain + nrv::fuzz::second_table());

    DataFileSource empty;
    s.put("no_records", kPlain + WriteDataFile(empty));
    DataFileSource literal;
    // 0x10000 is the first code point that takes two UTF-16 units, so the two records lie on
    // either side of that border.
    literal.records = {{u'a', 4, 8, u"\u00E9\u00E8", u"x_y"}, {0x10000, 4, 1, u"", u"_"}};
    s.put("literals", "\x80" + WriteDataFile(literal));
    DataFileSource words;
    // The names share words, one of them has the same word twice, and "right  bracket" has two
    // blanks in a row, which leaves an empty word between them when split at each blank.
    words.records = {{u'(', 4, 2, u"left paren", u"paren paren"},
                     {u')', 4, 2, u"right paren", u"paren"},
                     {u'[', 4, 2, u"left bracket", u"right  bracket"},
                     {u']', 4, 2, u"right bracket", u"bracket"}};
    const std::string word_file = WriteDataFile(words);
    s.put("word_lists", kPlain + word_file);
    s.put("word_lists_framed", "\x80" + word_file);
    s.put("word_lists_failing_1", failing(1, false) + word_file);
    DataFileSource high;
    // 0xFFFF is the last code of a single UTF-16 unit. 0xFFFFFFFF is the largest 32-bit value, far
    // above the last code point, 0x10FFFF.
    high.records = {{0xFFFF, 0xFF, 255, u"top", u"top"}, {0xFFFFFFFF, 0, 11, u"last", u"last"}};
    s.put("highest_codes", "\x80" + WriteDataFile(high));

    // Broken frames the harness repairs in half the inputs.
    std::string odd = word_file;
    // The new byte goes in just before the last 16 bytes, so the content grows by one while the
    // trailer keeps its place at the end.
    odd.insert(odd.size() - 16, 1, '\x7F');
    s.put("odd_content_framed", "\x80" + odd);
    std::string version = word_file;
    version[0] = 23;
    s.put("version_23_framed", "\x80" + version);
    // substr takes at most 40 bytes, so a longer file loses its tail, trailer included.
    s.put("short", kPlain + word_file.substr(0, 40));
    s.put("empty", kPlain);
    s.put("trailer_only_framed", "\x80" + std::string(16, '\0'));
}

void prompt_file_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "prompt_file");
    s.put("created_default", kPlain + utf16_file(u"[prompts]\r\nCAPITAL=\"Caps \"\r\n"));
    s.put("utf16_lf", kPlain + utf16_file(u"[prompts]\nCAPITAL=\"Upper\"\n"));
    s.put("utf16_cr", kPlain + utf16_file(u"[prompts]\rCAPITAL=\"Up\rper\"\r"));
    // The mark and 11 units make 24 bytes; the added byte makes 25 and leaves half a unit at the
    // end.
    s.put("utf16_odd_size", kPlain + utf16_file(u"CAPITAL=\"x\"") + "\x41");
    s.put("utf16_no_closing_quote", kPlain + utf16_file(u"CAPITAL=\"open"));
    // Each backslash has four units after it. 0022 and 00A0 are plain hex digits, while -001 and
    // 0x41 are forms that a strtol-like parser takes and a strict four-digit one does not.
    s.put("utf16_escapes", kPlain + utf16_file(u"CAPITAL=\"\\0022q\\0022 \\00A0\\-001\\0x41\""));
    // The four units after the backslash are "cde with the quote among them, so the result depends
    // on whether the closing quote is sought before or after escapes are read.
    s.put("utf16_backslash_quote", kPlain + utf16_file(u"CAPITAL=\"ab\\\"cdef\"g\""));
    // Only three units follow the first backslash, two quotes and another backslash, and none
    // follow the last.
    s.put("utf16_short_escape", kPlain + utf16_file(u"CAPITAL=\"ab\\\"\"\\"));
    s.put("utf16_empty_value", kPlain + utf16_file(u"[prompts]\r\nCAPITAL=\"\"\r\n"));
    // Neither line spells the key in capitals, so a search that heeds case finds nothing.
    s.put("utf16_other_case", kPlain + utf16_file(u"capital=\"no\"\r\nCapital=\"no\""));
    // The key's letters turn up first inside a comment line and after an X, before the line that
    // really sets it.
    s.put("utf16_in_comment", kPlain + utf16_file(u";XCAPITAL=\"first\"\r\nCAPITAL=\"second\""));
    s.put("utf16_multiline", kPlain + utf16_file(u"CAPITAL=\"line one\r\nline two\"\r\n"));
    s.put("utf16_bom_only", kPlain + "\xFF\xFE");
    // Every high byte here is NUL, so the text has to go through raw to keep its length.
    s.put("utf16_be", kPlain + "\xFE\xFF" + raw("\0C\0A\0P\0I\0T\0A\0L\0=\0\"\0x\0\""));
    // There is no byte order mark, and 0xDF before a blank is not valid UTF-8, so these high bytes
    // only make sense in an ANSI code page.
    s.put("ansi_crlf", kPlain + "[prompts]\r\nCAPITAL=\"Gro\xDF \x80\x9F\"\r\n");
    s.put("ansi_blanks_around_equals", kPlain + "CAPITAL = \"no\"\nCAPITAL=\" yes \"");
    // The literal is split because C is a hex digit: joined up, \xBFC would be read as one escape
    // too large for a char.
    s.put("utf8_bom", kPlain +
                          "\xEF\xBB\xBF"
                          "CAPITAL=\"\xC3\xA9\"");
    s.put("empty", kPlain);
    s.put("failing_1", failing(1, false) + utf16_file(u"CAPITAL=\"Upper\""));
    s.put("failing_2", failing(2, false) + "CAPITAL=\"Upper\"");
    s.put("failing_from_3", failing(3, true) + "CAPITAL=\"Upper\"");
    s.put("failing_from_5", failing(5, true) + utf16_file(u"[prompts]\r\n"));
}

void replace_file_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "replace_file");
    s.put("plain", kPlain + "[settings]\r\nReplace=ab\r\nSubstitute=xy\r\n");
    // \005C stands for a backslash, so one pass over \005C0041 gives the five units \0041.
    // Decoding that result again would wrongly turn it into A.
    s.put("escapes", kPlain + "[settings]\nReplace=\\0041\\005C0041\nSubstitute=\\-001\\0x41z\n");
    s.put("quoted", kPlain + "[settings]\nReplace=\" a b \"\nSubstitute='x'\nOther=\"un'\n");
    s.put("blanks_and_case", kPlain + "[ SETTINGS ]\n  replace  =  ab  \nSUBSTITUTE\t=\tc\n");
    s.put("comments", kPlain + ";Replace=no\n[settings]\n;Replace=no\n#Replace=hash\n");
    s.put("only_replace", kPlain + "[settings]\nReplace=abc\n");
    s.put("only_substitute", kPlain + "[settings]\nSubstitute=abc\n");
    s.put("duplicates", kPlain + "[settings]\nReplace=a\nReplace=b\n[settings]\nSubstitute=c\n");
    s.put("no_equals", kPlain + "[settings]\nReplace\nSubstitute=\n");
    // The first value holds an equals sign of its own and the second is nothing but one, so the
    // place of the split shows in the result.
    s.put("equals_in_value", kPlain + "[settings]\nReplace=a=b\nSubstitute==\n");
    s.put("other_section", kPlain + "[other]\nReplace=a\n[settings]\nSubstitute=b\n");
    s.put("long_value", kPlain + "[settings]\nReplace=" + std::string(600, 'r') +
                            "\nSubstitute=" + std::string(511, 's') + "\n");
    // Lines end in a lone CR, and the last value runs up to the end of the file.
    s.put("no_final_newline", kPlain + "[settings]\rReplace=a\rSubstitute=b");
    s.put("utf16le", kPlain + utf16_file(u"[settings]\r\nReplace=\u00E9\r\nSubstitute=e\r\n"));
    s.put("utf16be", kPlain + "\xFE\xFF" +
                         raw("\0[\0s\0e\0t\0t\0i\0n\0g\0s\0]\0\n\0R\0e\0p"
                             "\0l\0a\0c\0e\0=\0q"));
    // The value has a three-byte character, a four-byte one that needs a surrogate pair, and then
    // the lead byte 0xC3 with a newline where its continuation should be.
    s.put("utf8_bom",
          kPlain + "\xEF\xBB\xBF[settings]\nReplace=\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\n");
    s.put("ansi_high", kPlain + "[settings]\nReplace=\x80\x81\x9F\xFF\nSubstitute=\xA0\n");
    // raw keeps the NUL between a and b; as an ordinary literal the file would end there.
    s.put("nul_in_value", kPlain + raw("[settings]\nReplace=a\0b\nSubstitute=c\n"));
    s.put("empty", kPlain);
    s.put("failing_1", failing(1, false) + "[settings]\nReplace=ab\nSubstitute=xy\n");
    s.put("failing_2", failing(2, false) + "[settings]\nReplace=ab\nSubstitute=xy\n");
    s.put("failing_from_3", failing(3, true) + "[settings]\nReplace=ab\nSubstitute=xy\n");
}

void escapes_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "escapes");
    // The cases vary what follows a backslash: four hex digits, fewer than four units, signs,
    // blanks, an 0x prefix or no digits at all. In \12345 the first four digits belong to the
    // escape and the 5 is plain text.
    const std::u16string cases[] = {
        u"\\0041",       u"ab\\0020cd",           u"\\41zz", u"\\005C0041", u"\\-001",  u"\\0x41",
        u"ab\\zzzzcd",   u"no backslash",         u"\\",     u"ab\\1",      u"\\ \t+1", u"\\+0X",
        u"\\\\\\\\\\\\", u"x\\FFFF\\ffff\\12345",
    };
    // Names come from the position, case_0 to case_13. Add new cases at the end, since one put in
    // the middle shifts the names of all those after it.
    int n = 0;
    for (const std::u16string& text : cases) {
        s.put("case_" + std::to_string(n++), kPlain + le16(text));
    }
    s.put("failing_1", failing(1, false) + le16(u"\\0041"));
}

// conversion: level, numbers, mode index, row length (bit 7: no row) and
// digits, three sets (0xFF absent, else a length and units), then the text.
std::string conversion_input(const std::string& control, int level, int numbers, int mode,
                             const std::string& row, const std::u16string& mark,
                             const std::u16string& blank, const std::u16string& plain,
                             const std::u16string& text) {
    // The order of these bytes must match the order in which the conversion harness reads them.
    // mode is an index into its kModes, not the mode itself: 1 means mode 4, 2 means mode 5 and 7
    // means -1.
    std::string out = control;
    out += static_cast<char>(level);
    out += static_cast<char>(numbers);
    out += static_cast<char>(mode);
    // 0x80 sets the no-row bit and leaves a length of zero, so no digits are read. The harness
    // takes the length modulo 16, so a row may have at most 15 digits.
    out += row.empty() ? std::string(1, '\x80') : static_cast<char>(row.size()) + row;
    for (const std::u16string* set : {&mark, &blank, &plain}) {
        // "-" marks an absent set, while "" is a set that is present and empty. A set made of a
        // lone hyphen cannot be written this way.
        if (*set == u"-") {
            out += '\xFF';
        } else {
            // The harness takes this length modulo 8, so a longer set than seven units would spill
            // over into what is read next.
            out += static_cast<char>(set->size());
            out += le16(*set);
        }
    }
    return out + le16(text);
}

void conversion_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "conversion");
    // 0xD800 and 0xDC00 stand side by side and so form one valid pair, U+10000. 0xE000 is the
    // first unit after the surrogates and 0xFFFF the last of all.
    const std::u16string all = with_units(u"A, 12 a!\"#$%&'()*.05 9Zbx~\u00E9\u3400\u3401\uAC00",
                                          {0xD800, 0xDC00, 0xE000, 0xFFFF, u'\t'});
    s.put("level0", conversion_input(kPlain, 0, 0, 0, "", u"-", u"-", u"-", all));
    s.put("level4_sets", conversion_input(kPlain, 4, 2, 0, "", u"!", u" ", u"Aa12", all));
    // The harness turns each byte b into the digit b % 5, so these twelve bytes give the row
    // 012340123401, of the accepted length. Zero is written as 5 because a NUL would cut the
    // literal short.
    s.put("level5_row",
          conversion_input(kPlain, 5, 1, 0, "\x05\x01\x02\x03\x04\x05\x01\x02\x03\x04\x05\x01",
                           u"-", u"-", u"-", all));
    s.put("row_too_short", conversion_input(kPlain, 5, 0, 0, "\x01\x01", u"-", u"-", u"-", all));
    s.put("mode4_marks", conversion_input(kPlain, 2, 0, 1, "", u"A!b", u"", u"-", all));
    s.put("mode5", conversion_input(kPlain, 3, 0, 2, "", u"-", u"-", u"-", all));
    s.put("digits_pairs", conversion_input(kPlain, 0, 2, 0, "", u"-", u"-", u"0125", u"12 59!0,1"));
    s.put("digits_spaced", conversion_input(kPlain, 0, 1, 0, "", u"-", u"-", u"0125", u"1205"));
    s.put("blank_runs", conversion_input(kPlain, 1, 0, 0, "", u"-", u" ", u"a", u"  a  a ,, ."));
    s.put("replaced", conversion_input(kPlain, 2, 0, 0, "", u"-", u"-", u"ab,7!", u"a5,~\u00E9"));
    // Level 7 and numbers mode 3 are past the highest accepted values, 5 and 2, so both setters
    // must refuse them and leave the settings at zero.
    s.put("rejected_settings", conversion_input(kPlain, 7, 3, 7, "", u"-", u"-", u"-", all));
    s.put("empty_text", conversion_input(kPlain, 0, 0, 0, "", u"-", u"-", u"-", u""));
    s.put("failing_1", conversion_input(failing(1, false), 4, 0, 0, "", u"!", u" ", u"a", all));
    s.put("failing_4", conversion_input(failing(4, false), 4, 0, 0, "", u"!", u" ", u"a", all));
    s.put("failing_from_2", conversion_input(failing(2, true), 4, 0, 0, "", u"!", u" ", u"a", all));
    s.put("failing_from_6", conversion_input(failing(6, true), 0, 0, 0, "", u"-", u"-", u"-", all));
}

// utf8_conversion: level, numbers, a choice byte (bits 0-1 the mode 0, 4,
// 5 or 1; bit 2 the stop flag; bit 3 no positions; bits 4-6 the reading
// options), two bytes by which the
// capacity falls short, and the text's bytes.
std::string utf8_input(const std::string& control, char level, char numbers, char choice,
                       const std::string& text) {
    // The two capacity bytes need the explicit length, since the second is NUL and would otherwise
    // be dropped, shifting the text by one byte.
    return control + level + numbers + choice + std::string("\x01\x00", 2) + text;
}

void utf8_conversion_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "utf8_conversion");
    // The escapes in this narrow literal become UTF-8 only when the compiler's execution character
    // set is UTF-8.
    const std::string all = "A, 12 a!\"#$%&'()*.05 9Zbx~\u00E9\u3400\uAC00\uE000\U0001F600\t";
    s.put("level0", utf8_input(kPlain, 0, 0, 0, all));
    s.put("level4_pairs", utf8_input(kPlain, 4, 2, 0, all));
    // 0x70 sets bits 4 to 6, all the reading options at once. The added text gives them a run of
    // marks, a grouped number with a decimal part and a repeated emoji.
    s.put("every_option",
          utf8_input(kPlain, 4, 0, 0x70, all + "!!!!!! 1,000.5 \U0001F600\U0001F600"));
    s.put("mode4_marks", utf8_input(kPlain, 2, 0, 1, all));
    // Choice 10 is binary 1010: the low two bits are 2, which picks mode 5, and bit 3 asks for no
    // positions.
    s.put("mode5_no_positions", utf8_input(kPlain, 3, 1, 10, all));
    // With the stop flag set the text ends at the NUL, and the 0xFF after it, which is never valid
    // UTF-8, lies beyond that end.
    s.put("stop_at_nul", utf8_input(kPlain, 4, 0, 4, raw("ab\0\xFF")));
    s.put("nul_inside", utf8_input(kPlain, 4, 0, 0, raw("ab\0cd")));
    // This and the next four seeds are malformed in different ways: C0 80 is an overlong NUL, ED
    // A0 80 the surrogate U+D800, F4 90 80 80 the value 0x110000, E2 82 lacks its third byte, and
    // the last A9 follows a character that is already complete.
    s.put("overlong", utf8_input(kPlain, 0, 0, 0, "ab\xC0\x80"));
    s.put("surrogate", utf8_input(kPlain, 0, 0, 0, "\xED\xA0\x80x"));
    s.put("past_the_last", utf8_input(kPlain, 0, 0, 0, "\xF4\x90\x80\x80"));
    s.put("cut_short", utf8_input(kPlain, 4, 0, 0, "a,\xE2\x82"));
    s.put("stray_continuation", utf8_input(kPlain, 4, 0, 0, "\xC3\xA9\xA9"));
    s.put("empty_text", utf8_input(kPlain, 0, 0, 0, ""));
    s.put("failing_1", utf8_input(failing(1, false), 4, 0, 0, all));
    s.put("failing_3", utf8_input(failing(3, false), 4, 0, 0, all));
    s.put("failing_from_2", utf8_input(failing(2, true), 4, 0, 0, all));
}

// api_sequence: call bytes (value % 10) and their arguments.
enum Call : char {
    // The values are part of the input format: reordering them changes the meaning of every seed
    // already written.
    kInit = 0,
    kClose,
    kConvert,
    kGetNumbers,
    kGetPunctuation,
    kRanges,
    kRow,
    kNumbers,
    kPunctuation,
    kRestart
};

std::string init(int folder, int language) {
    // The braces build the string from single chars, so kInit, which is 0, is kept as a byte. The
    // other call strings rely on the same thing.
    return std::string{kInit, static_cast<char>(folder), static_cast<char>(language)};
}
std::string convert(const std::u16string& text, int mode) {
    // One byte holds the length in its low five bits and the mode in the upper three, so a text
    // may have at most 31 units and the mode must be from 0 to 7. Three units in mode 2 give 3 |
    // 64, which is 0x43.
    return std::string{kConvert, static_cast<char>(text.size() | (mode << 5))} + le16(text);
}
std::string argument(const std::u16string& s) {
    return static_cast<char>(s.size()) + le16(s);
}

void api_sequence_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "api_sequence");
    const std::string text = convert(u"A, x1 (a)", 0);
    s.put("start_convert_stop", kPlain + init(0, 0) + text + std::string{kClose} + text);
    // Three starts are undone one at a time, with a conversion while two are still open and
    // another while one is.
    s.put("counted_starts", kPlain + init(0, 0) + init(1, 1) + init(2, 2) + std::string{kClose} +
                                text + std::string{kClose} + text + std::string{kClose});
    s.put("failed_starts", kPlain + init(0, 2) + init(0, 3) + init(1, 0) + init(2, 0) + init(3, 0) +
                               init(0, 6) + text + init(4, 4));
    s.put("restarts", kPlain + init(0, 0) + std::string{kRestart, 0, 1} + text +
                          std::string{kRestart, 0, 5} + text + std::string{kClose});
    s.put("settings", kPlain +
                          std::string{kPunctuation, 4, kNumbers, 2, kGetPunctuation, kGetNumbers,
                                      kPunctuation, 6, kNumbers, 3, kGetPunctuation, kGetNumbers} +
                          std::string{kNumbers, '\xF0', '\xFF', '\xFF', '\xFF', '\xFF'});
    // kRanges takes three arguments in a row and kRow takes one. The row is given with twelve
    // digits, then as 0xFF in place of a length, then with only four digits.
    s.put("ranges_and_row", kPlain + init(0, 0) + std::string{kRanges} + argument(u"(") +
                                argument(u" ") + argument(u"Aa") + std::string{kRow} +
                                argument(u"000000000000") + std::string{kPunctuation, 5} + text +
                                std::string{kRow, '\xFF'} + std::string{kRow} + argument(u"0123") +
                                std::string{kClose} + text);
    s.put("ranges_while_stopped", kPlain + std::string{kRanges} + argument(u"a") +
                                      std::string("\xFF") + argument(u"b") + init(0, 0) + text +
                                      std::string{kClose});
    s.put("custom_prompt", std::string(1, '\x20') + init(0, 0) + convert(u"A", 0));
    s.put("modes", kPlain + init(0, 0) + convert(u"A,1", 1) + convert(u"A,1", 2) +
                       convert(with_units(u"A,1 ", {0xD800}), 7) + convert(u"", 0));
    s.put("failing_1", failing(1, false) + init(0, 0) + text);
    s.put("failing_5", failing(5, false) + init(0, 0) + text + std::string{kClose});
    s.put("failing_from_3", failing(3, true) + init(0, 0) + text + std::string{kRestart, 0, 0});
    s.put("failing_from_12", failing(12, true) + init(0, 0) + std::string{kRanges} +
                                 argument(u"(") + argument(u" ") + argument(u"Aa") + text);
}

void companion_file_seeds(const fs::path& root) {
    using nrv::data_writer::CompanionSource;
    using nrv::data_writer::WriteCompanionFile;
    namespace format = nrv::companion_format;
    const Seeds s = seeds_in(root, "companion_file");
    CompanionSource full;
    // The tree is made of UTF-16 units, so the two thumbs share D83D DC4D D83C and part only at
    // the last unit, DFFD or DFFB. The couple is a prefix of the family, so a lookup must go on
    // past a sequence that already matches. The light thumb is the one with two different names,
    // which shows whether they are mixed up.
    full.sequences = {
        {{0x1F44D, 0x1F3FD}, 4, 10, u"thumbs up: medium skin tone", u"thumbs up: medium skin tone"},
        {{0x1F44D, 0x1F3FB}, 4, 10, u"thumbs up: light skin tone", u"light"},
        {{0x31, 0x20E3}, 0, 9, u"keycap: 1", u"keycap: 1"},
        {{0x1F468, 0x200D, 0x1F469}, 4, 10, u"couple", u"couple"},
        {{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467},
         4,
         10,
         u"family: man, woman, girl",
         u"family: man, woman, girl"},
        {{0x1F1FA, 0x1F1F8}, 4, 10, u"flag: United States", u"flag: United States"},
    };
    full.texts[format::kRepeatTemplate] = u"{count} times {name}";
    full.texts[format::kDecimalSeparator] = u".";
    full.texts[format::kDecimalWord] = u"point";
    full.texts[format::kGroupSeparator] = u",";
    // The last three digits form a group and those before them go in twos, as in 12,34,567, so a
    // mix-up of the two sizes shows.
    full.primary_group = 3;
    full.secondary_group = 2;
    const std::string file = WriteCompanionFile(full);
    s.put("full", kPlain + file);
    s.put("full_framed", "\x80" + file);
    // 0x20 is bit 5, which has the harness put U+FE0F after every code point of the texts it looks
    // up.
    s.put("full_selectors", "\x20" + file);
    s.put("full_failing_2", failing(2, false) + file);
    s.put("full_failing_from_1", failing(1, true) + file);
    // With no sequences the walk over the tree has nothing to spell, and what is left to read is
    // the texts and the grouping.
    CompanionSource texts;
    texts.texts[format::kDecimalWord] = u"virgule";
    texts.primary_group = 3;
    texts.secondary_group = 3;
    s.put("texts_only", kPlain + WriteCompanionFile(texts));
    CompanionSource plurals = full;
    // Of the counts the harness tries, 1 and 21 meet the first rule. 0 and 1000000 meet the second
    // by their last digit, and 112 by 112 % 100 = 12, within 11..14. 2 meets neither.
    plurals.plural_forms = {
        {nrv::plural_rule::One, nrv::data_writer::CompilePluralRule("i % 10 = 1 and i % 100 != 11"),
         u"{name}, {count} time"},
        {nrv::plural_rule::Many,
         nrv::data_writer::CompilePluralRule("i % 10 = 0 or i % 10 = 5..9 or i % 100 = 11..14"),
         u"{count} times {name}"},
    };
    s.put("plural_forms", kPlain + WriteCompanionFile(plurals));
    s.put("empty_file", kPlain + WriteCompanionFile(CompanionSource{}));

    // Broken frames and heads that the harness repairs in some inputs.
    std::string version = file;
    // 0xC0 sets bits 7 and 6, so the harness puts the right version back before it works out the
    // check word, and the file opens. With bit 7 alone the 9 would stay.
    version[format::kVersionOffset] = 9;
    s.put("version_9_repaired", "\xC0" + version);
    // The repair fits the length and check word to the shortened file, so that the checks behind
    // them get to see contents that end too early.
    std::string cut = file.substr(0, file.size() - 20);
    s.put("cut_framed", "\x80" + cut);
    s.put("head_only", kPlain + file.substr(0, format::kHeadLength));
    s.put("empty", kPlain);
}

}  // namespace

// reading_options: options (bit 7: no character sets; bit 6: a long text),
// threshold, level, numbers mode, conversion mode, then one byte per unit of
// the text, an index into the harness's alphabet (0xE0 and above: the next
// two bytes), or for a long text one byte per block of units.
void reading_options_seeds(const fs::path& root) {
    const Seeds s = seeds_in(root, "reading_options");
    // The values come in as int because those above 0x7F would be a narrowing error in a braced
    // list of signed chars.
    const auto input = [](std::initializer_list<int> head, std::initializer_list<int> text) {
        std::string bytes;
        for (int b : head) bytes.push_back(static_cast<char>(b));
        for (int b : text) bytes.push_back(static_cast<char>(b));
        return bytes;
    };
    // The threshold is 4 and index 6 comes exactly four times, so the run just reaches it.
    s.put("run_of_commas", input({7, 4, 4, 0, 0}, {0, 6, 6, 6, 6, 2}));
    s.put("sequences",
          input({1, 4, 0, 0, 4}, {12, 14, 15, 16, 4, 20, 11, 18, 20, 12, 13, 19, 12, 13}));
    s.put("numbers", input({4, 4, 0, 2, 0}, {4, 6, 3, 3, 3, 7, 5, 8, 4, 6, 3, 3, 6, 3, 3, 3}));
    s.put("run_of_code_points", input({3, 2, 4, 1, 0}, {12, 13, 12, 13, 12, 13, 25, 25}));
    // 0x8F has bit 7 set, so no character sets are given. 0xE0 takes the two bytes after it as its
    // unit, which is the lone surrogate 0xD800 if the low byte comes first.
    s.put("unknown_bit_mode5", input({0x8F, 1, 2, 0, 5}, {1, 12, 22, 18, 0xE0, 0x00, 0xD8, 9, 9}));
    s.put("long_text_of_many_names",
          input({0xC7, 4, 4, 1, 0}, {0xC6, 3, 0, 1, 2, 3, 4, 5, 6, 0xE0, 4}));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: fuzz_corpus_writer <folder>\n"
                     "writes the seed corpus of every harness into <folder>/<target>/\n");
        return 2;
    }
    const fs::path root(argv[1]);
    // The calls do not depend on one another, so their order is free, but a new harness gets no
    // seeds until its function is called here.
    data_file_seeds(root);
    companion_file_seeds(root);
    prompt_file_seeds(root);
    replace_file_seeds(root);
    escapes_seeds(root);
    conversion_seeds(root);
    api_sequence_seeds(root);
    reading_options_seeds(root);
    utf8_conversion_seeds(root);
    std::printf("fuzz_corpus_writer: seeds written under %s\n", root.string().c_str());
    return 0;
}
