// The data-file source format: what udt build accepts, what it reports for
// each bad line, and that what udt dump --source writes reads back the same.
#include <gtest/gtest.h>

#include <functional>

#include "data_file_writer.h"
#include "plural_rule_text.h"
#include "source_format.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

using data_writer::DataFileRecord;
using data_writer::DataFileSource;

// Compares all five fields. It returns a bool, so the callers add the record's number or code to
// the failure text themselves.
bool same_record(const DataFileRecord& a, const DataFileRecord& b) {
    return a.code == b.code && a.flags == b.flags && a.char_class == b.char_class &&
           a.first_name == b.first_name && a.second_name == b.second_name;
}

// Puts each fault on a line of its own, as "3: message" or "12: warning: message", in the order
// reported. Tests use it both as the value to compare and as the explanation when a parse fails
// unexpectedly; no faults give an empty string.
std::string faults_of(const ParsedSource& parsed) {
    std::string text;
    for (const SourceFault& f : parsed.faults) {
        text += std::to_string(f.line) + (f.warning ? ": warning: " : ": ") + f.message + "\n";
    }
    return text;
}

TEST(SourceFormat, ReadsEveryFormOfEveryField) {
    // The text opens with a UTF-8 byte order mark and its first line ends in CR LF, and neither
    // may be a fault. Fields are parted by one tab or by any run of blanks, a line may be
    // indented, and a comment may follow the closing quote directly.
    const ParsedSource parsed = ParseSource(
        "\xEF\xBB\xBF# a comment line, then a blank one\r\n"
        "\n"
        "version 21\n"
        "  language 1031 de-DE   # trailing comment\n"
        "U+0041\t2\tCN\t\"a\"\n"
        "U+0022 5 N \"Anf\xC3\xBChrungszeichen\"  \"quote\" # two names\n"
        "U+002c 6 - \"\"\n"
        "U+10000 10 0x82 \"tab\\u0009\\\"q\\\" back\\\\slash\"#comment at once\n"
        "U+1001E 8 NC \"\xF0\x9F\x98\x80 smile\"\n");
    ASSERT_TRUE(parsed.ok()) << faults_of(parsed);
    EXPECT_EQ(parsed.source.version, 21);
    EXPECT_EQ(parsed.language, 1031);
    EXPECT_EQ(parsed.language_tag, "de-DE");
    // In the flags C is 0x01 and N is 0x04, so CN and NC both give 0x05, "-" gives 0x00, and 0x82
    // is taken as written. A single name fills both name fields. The records keep the order of
    // their lines: U+0041 stays before U+0022.
    const std::vector<DataFileRecord> expected = {
        {0x41, 0x05, 2, u"a", u"a"},
        {0x22, 0x04, 5, u"Anführungszeichen", u"quote"},
        {0x2C, 0x00, 6, u"", u""},
        {0x10000, 0x82, 10, u"tab\t\"q\" back\\slash", u"tab\t\"q\" back\\slash"},
        {0x1001E, 0x05, 8, u"\U0001F600 smile", u"\U0001F600 smile"},
    };
    // Stops the test on a wrong count, since the loop indexes both lists by the expected size.
    ASSERT_EQ(parsed.source.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(same_record(parsed.source.records[i], expected[i])) << "record " << i;
    }
}

TEST(SourceFormat, EachBadLineIsReportedWithWhatIsWrong) {
    // Columns in the messages count from 1. In U+0041 2 N "a" b the opening quote is column 12 and
    // the stray b column 16; a bad byte right after the opening quote is at column 13.
    static const struct {
        const char* description;
        const char* line;
        const char* message;  // the fault reported for line 2
    } kCases[] = {
        {"code without U+", "0041 2 N \"a\"", "'0041' begins no known line"},
        {"code of three digits", "U+041 2 N \"a\"",
         "code 'U+041': give U+ and 4 to 8 hexadecimal digits"},
        {"code of nine digits", "U+000000041 2 N \"a\"", "code 'U+000000041': give U+ and 4 to 8"},
        {"code with a non-hex digit", "U+00G1 2 N \"a\"", "code 'U+00G1'"},
        {"code beyond U+10FFFF", "U+110000 2 N \"a\"", "code U+110000 is beyond U+10FFFF"},
        {"class above 255", "U+0041 256 N \"a\"", "class '256': give a number from 0 to 255"},
        {"class not a number", "U+0041 x N \"a\"", "class 'x'"},
        {"negative class", "U+0041 -1 N \"a\"", "class '-1'"},
        {"unknown flag letter", "U+0041 2 CX \"a\"", "flags 'CX': give -, C, N, CN or 0x and two"},
        {"flag given twice", "U+0041 2 NN \"a\"", "flags 'NN'"},
        {"hex flags of one digit", "U+0041 2 0x5 \"a\"", "flags '0x5'"},
        {"no name", "U+0041 2 N", "the record has no name"},
        {"name not quoted", "U+0041 2 N a", "the record has no name"},
        {"unterminated name", "U+0041 2 N \"a", "the name has no closing double quote"},
        {"unknown escape", "U+0041 2 N \"a\\n\"", "unknown escape \\n"},
        {"short \\u escape", "U+0041 2 N \"\\u41\"", "\\u takes exactly four hexadecimal digits"},
        {"third name", "U+0041 2 N \"a\" \"b\" \"c\"", "unexpected text after the names"},
        {"text after the name", "U+0041 2 N \"a\" b", "unexpected text after the name (column 16)"},
        {"names without a blank between", "U+0041 2 N \"a\"\"b\"", "put a blank before each name"},
        {"invalid UTF-8", "U+0041 2 N \"\xC3\x28\"", "invalid UTF-8 at column 13"},
        {"encoded surrogate", "U+0041 2 N \"\xED\xA0\x80\"", "invalid UTF-8 at column 13"},
        {"version out of range", "version 23", "version takes one number, 21 or 22"},
        {"version without number", "version", "version takes one number"},
        {"language without tag", "language 1033",
         "language takes a language number and a locale tag"},
        {"language number not a number", "language en en-US", "language takes"},
    };
    for (const auto& c : kCases) {
        const ParsedSource parsed = ParseSource(std::string("# first line\n") + c.line + "\n");
        // Exactly one fault: a bad line must not set off further complaints about its other
        // fields. ASSERT also guards the faults[0] below.
        ASSERT_EQ(parsed.faults.size(), 1u) << c.description << "\n" << faults_of(parsed);
        EXPECT_EQ(parsed.faults[0].line, 2u) << c.description;
        EXPECT_FALSE(parsed.faults[0].warning) << c.description;
        // A search for a part, so the table can give just the telling piece of a long message.
        EXPECT_NE(parsed.faults[0].message.find(c.message), std::string::npos)
            << c.description << ": " << parsed.faults[0].message;
        EXPECT_FALSE(parsed.ok()) << c.description;
    }
}

// One text with character records, sequences and companion lines mixed. A line with one code
// becomes a record of the data file; a line with two or more codes becomes a sequence of the
// companion.
TEST(SourceFormat, ReadsCodePointsSequencesAndTexts) {
    const ParsedSource parsed = ParseSource(
        "version 22\n"
        "language 1033 en-US\n"
        "decimal-word \"point\"\n"
        "U+1F600\t10\tN\t\"grinning face\"\n"
        "U+10FFFF 10 N \"last\"\n"
        "U+10000 10 N \"unknown\"\n"
        "U+1F44D U+1F3FD\t10\tN\t\"thumbs up: medium skin tone\"\n"
        "U+0031   U+20E3 9 - \"keycap: 1\" \"one\"  # keycap\n"
        "repeat-template \"{name} \\u00D7 {count}\"\n"
        "repeat-template-few \"{name}, {count} razy\"\n"
        "plural few \"v = 0 and i % 10 = 2..4 and i % 100 != 12..14 @integer 2~4\"\n"
        "plural one \"i = 1 and v = 0\"\n"
        "decimal-separator \",\"\n"
        "group-separator \"\\u00A0\"\n"
        "grouping 3 2\n");
    ASSERT_TRUE(parsed.ok()) << faults_of(parsed);
    const std::vector<DataFileRecord> records = {
        {0x1F600, 0x04, 10, u"grinning face", u"grinning face"},
        {0x10FFFF, 0x04, 10, u"last", u"last"},
        {0x10000, 0x04, 10, u"unknown", u"unknown"},
    };
    ASSERT_EQ(parsed.source.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(same_record(parsed.source.records[i], records[i])) << "record " << i;
    }
    const data_writer::CompanionSource& c = parsed.companion;
    ASSERT_EQ(c.sequences.size(), 2u);
    EXPECT_EQ(c.sequences[0].codes, (std::vector<std::uint32_t>{0x1F44D, 0x1F3FD}));
    EXPECT_EQ(c.sequences[0].first_name, u"thumbs up: medium skin tone");
    // As with records, a single name serves as both; the keycap line below gives two different
    // ones.
    EXPECT_EQ(c.sequences[0].second_name, c.sequences[0].first_name);
    EXPECT_EQ(c.sequences[1].codes, (std::vector<std::uint32_t>{0x31, 0x20E3}));
    EXPECT_EQ(c.sequences[1].char_class, 9);
    EXPECT_EQ(c.sequences[1].flags, 0);
    EXPECT_EQ(c.sequences[1].second_name, u"one");
    EXPECT_EQ(c.texts[companion_format::kRepeatTemplate], u"{name} \u00D7 {count}");
    EXPECT_EQ(c.texts[companion_format::kDecimalSeparator], u",");
    EXPECT_EQ(c.texts[companion_format::kDecimalWord], u"point");
    EXPECT_EQ(c.texts[companion_format::kGroupSeparator], u"\u00A0");
    EXPECT_EQ(c.primary_group, 3);
    EXPECT_EQ(c.secondary_group, 2);
    // A rule without a template of its own is told, and left out.
    ASSERT_EQ(c.plural_forms.size(), 1u);
    EXPECT_EQ(c.plural_forms[0].category, plural_rule::Few);
    EXPECT_EQ(c.plural_forms[0].repeat_template, u"{name}, {count} razy");
    // Two parts of the written rule do not come back: the samples after @integer, which are no
    // condition, and v = 0, which holds for every whole number because v counts visible fraction
    // digits.
    EXPECT_EQ(data_writer::PluralRuleText(c.plural_forms[0].conditions),
              "i % 10 = 2..4 and i % 100 != 12..14");
    EXPECT_EQ(faults_of(parsed),
              "12: warning: plural one has no template of its own, so its "
              "counts take the repeat template\n");

    // Written back, the lines read as the same companion and write the
    // same bytes.
    const ParsedSource again = ParseSource(WriteCompanionLines(c));
    // The round trip is compared through the bytes of the companion file, so everything that
    // reaches the file is covered without listing the fields.
    ASSERT_TRUE(again.ok()) << faults_of(again);
    EXPECT_EQ(data_writer::WriteCompanionFile(again.companion), data_writer::WriteCompanionFile(c));
    EXPECT_TRUE(ParseSource("U+0041 2 N \"a\"\n").companion.empty());
}

TEST(SourceFormat, EachBadSequenceOrTextLineIsReported) {
    // Groups of cases sit on both sides of a limit or a count. Group sizes run from 1 to 9, so 0
    // and 10 are refused, as are one size and three. A repeat template needs {count} and {name}
    // once each, so both a missing and a doubled {name} are faults. Where the class is left out,
    // the next field is read as the class, hence "class 'N'".
    static const struct {
        const char* line;
        const char* message;  // the fault reported for line 2
    } kCases[] = {
        {"U+0031 U+FE0F U+20E3 9 N \"k\"", "never U+FE0F (the presentation selector"},
        {"U+0031 U+DC00 9 N \"k\"", "never U+DC00 (a surrogate)"},
        {"U+0031 U+10000 9 N \"k\"", "never U+10000 (a pseudo-code)"},
        {"U+0031 U+110000 9 N \"k\"", "code U+110000 is beyond U+10FFFF"},
        {"U+0031 U+20E3 9 N", "the record has no name"},
        {"U+0031 U+20E3 N \"k\"", "class 'N'"},
        {"U+0031 U+20E3 9 N \"k\" x", "unexpected text after the name"},
        {"U+0031 U+20E3 \"k\"", "class '\"k\"'"},
        {"repeat-template \"{count}\"", "{count} 1 times and {name} 0 times"},
        {"repeat-template \"{name}{name}{count}\"", "{name} 2 times"},
        {"repeat-template", "repeat-template takes one text in double quotes"},
        {"decimal-word point", "decimal-word takes one text in double quotes"},
        {"group-separator \"\"", "group-separator is empty"},
        {"decimal-separator \".\" \",\"", "unexpected text after the decimal-separator's text"},
        {"grouping 3", "grouping takes two group sizes from 1 to 9"},
        {"grouping 0 3", "grouping takes two group sizes"},
        {"grouping 3 10", "grouping takes two group sizes"},
        {"grouping 3 3 3", "grouping takes two group sizes"},
        {"decimal-point \".\"", "'decimal-point' begins no known line"},
        {"repeat-template-few \"{count} x {name}\"", "needs a line 'plural few \"...\"'"},
        {"repeat-template-other \"{count} x {name}\"", "'other' is no plural category with a form"},
        {"repeat-template-few \"{count}\"", "{count} 1 times and {name} 0 times"},
        {"plural several \"n = 1\"", "'several' is no plural category"},
        {"plural few n = 1", "plural few takes one text in double quotes"},
        {"plural few \"n ~ 1\"", "plural rule \"n ~ 1\": expected = or !="},
        {"plural few \"n = \\u0661\"", "a plural rule is written in ASCII"},
    };
    for (const auto& c : kCases) {
        const ParsedSource parsed = ParseSource(std::string("# first line\n") + c.line + "\n");
        // A line that is refused must not also be reported as missing or incomplete, so one fault
        // is all there may be.
        ASSERT_EQ(parsed.faults.size(), 1u) << c.line << "\n" << faults_of(parsed);
        EXPECT_EQ(parsed.faults[0].line, 2u) << c.line;
        EXPECT_NE(parsed.faults[0].message.find(c.message), std::string::npos)
            << c.line << ": " << parsed.faults[0].message;
    }
    // Given twice: the second is the fault, told with the first's line.
    EXPECT_EQ(faults_of(ParseSource("U+0031 U+20E3 9 N \"k\"\nU+0031 U+20E3 9 N \"again\"\n"
                                    "grouping 3 3\ngrouping 3 2\n"
                                    "decimal-word \"a\"\ndecimal-word \"b\"\n")),
              "2: the sequence U+0031 U+20E3 given twice (first on line 1)\n"
              "4: grouping given twice (first on line 3)\n"
              "6: decimal-word given twice (first on line 5)\n");
}

// The lines of the companion file leave the character data file as the
// same source without them gives it, byte for byte.
TEST(SourceFormat, SequencesAndTextsLeaveTheDataFileAsItWas) {
    const std::string records =
        "version 22\nU+0041 2 CN \"a\"\nU+1F600 10 N \"grinning face\"\nU+10000 10 N \"x\"\n";
    // Appended after the records, so the two texts agree up to the first companion line.
    const std::string companion =
        "U+1F44D U+1F3FD 10 N \"thumbs up: medium skin tone\"\ndecimal-word \"point\"\n"
        "grouping 3 3\n";
    const ParsedSource plain = ParseSource(records);
    const ParsedSource both = ParseSource(records + companion);
    ASSERT_TRUE(plain.ok() && both.ok()) << faults_of(both);
    EXPECT_TRUE(plain.companion.empty());
    // Without this check the comparison below would also pass if the companion lines had been
    // silently dropped.
    EXPECT_FALSE(both.companion.empty());
    EXPECT_EQ(data_writer::WriteDataFile(both.source), data_writer::WriteDataFile(plain.source));
}

// The writer is called with sources built in memory, past the parser, so it has to refuse by
// itself what the parser would have reported. Each case spoils one thing in an otherwise empty
// source.
TEST(SourceFormat, TheCompanionWriterRefusesWhatNoFileHolds) {
    using data_writer::CompanionSource;
    using data_writer::SequenceRecord;
    // The fields are the codes, the flags, the class and the two names, so this is class 9 with no
    // flags.
    const SequenceRecord keycap{{0x31, 0x20E3}, 0, 9, u"keycap", u"keycap"};
    // Not static, unlike the other tables: the first case captures the local keycap by reference,
    // and a table kept between runs would hold a dangling one.
    const struct {
        const char* description;
        std::function<void(CompanionSource&)> change;
        const char* message;
    } kCases[] = {
        {"a sequence twice",
         [&](CompanionSource& c) {
             c.sequences = {keycap, keycap};
         },
         "the sequence U+0031 U+20E3 appears twice"},
        {"one code point",
         [](CompanionSource& c) {
             // A single code point belongs in the character records; a sequence starts at two.
             c.sequences = {{{0x1F600}, 0, 10, u"a", u"a"}};
         },
         "fewer than two code points"},
        {"U+FE0F",
         [](CompanionSource& c) {
             c.sequences = {{{0x31, 0xFE0F}, 0, 9, u"k", u"k"}};
         },
         "holds U+FE0F"},
        {"a surrogate",
         [](CompanionSource& c) {
             c.sequences = {{{0x31, 0xD800}, 0, 9, u"k", u"k"}};
         },
         "holds U+D800"},
        {"beyond U+10FFFF",
         [](CompanionSource& c) {
             c.sequences = {{{0x31, 0x110000}, 0, 9, u"k", u"k"}};
         },
         "holds U+110000"},
        {"256 units",
         [](CompanionSource& c) {
             // Parentheses, not braces: (256, 0x31) is 256 copies of U+0031, while {256, 0x31}
             // would be a list of two codes. Each copy takes one UTF-16 unit, which makes 256, one
             // more than fits.
             c.sequences = {{std::vector<std::uint32_t>(256, 0x31), 0, 9, u"k", u"k"}};
         },
         "has 256 UTF-16 units; at most 255 fit"},
        {"a name too long",
         [](CompanionSource& c) {
             // One unit above the longest name, 32766. Only the first name is too long; the second
             // is a single letter.
             c.sequences = {{{0x31, 0x20E3}, 0, 9, std::u16string(32767, u'a'), u"k"}};
         },
         "a name of 32767 units"},
        {"grouping 3 0",
         [](CompanionSource& c) {
             c.primary_group = 3;
             c.secondary_group = 0;
         },
         "grouping 3 0: give two group sizes from 1 to 9"},
        {"a template without {count}",
         [](CompanionSource& c) { c.texts[companion_format::kRepeatTemplate] = u"{name}"; },
         "holds {count} 0 times and {name} 1 times"},
    };
    for (const auto& c : kCases) {
        // A fresh source for every case, so that no earlier change can be what the writer refuses.
        CompanionSource source;
        c.change(source);
        try {
            data_writer::WriteCompanionFile(source);
            ADD_FAILURE() << c.description << ": written";
        } catch (const data_writer::DataFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.description << ": " << error.what();
        }
    }
    CompanionSource good;
    // The other side of the limit: 255 codes of one unit each are accepted, and next to another
    // sequence.
    good.sequences = {keycap, {std::vector<std::uint32_t>(255, 0x31), 0, 9, u"k", u"k"}};
    EXPECT_NO_THROW(data_writer::WriteCompanionFile(good));
}

TEST(SourceFormat, EveryBadLineIsReportedNotJustTheFirst) {
    const ParsedSource parsed = ParseSource(
        "version 22\n"
        "U+0041 2 CN \"a\"\n"
        "U+0042 2 CN b\n"
        "U+0041 2 N \"again\"\n"
        "\n"
        "U+0043 12 N \"c\"\n"
        "version 21\n"
        "language 1 x-y\n"
        "language 2 x-z\n"
        "U+0044 99 Q \"d\"\n");
    EXPECT_EQ(
        faults_of(parsed),
        "3: the record has no name: give the first name in double quotes\n"
        "4: U+0041 given twice (first on line 2)\n"
        "6: warning: class 12 has no column in the punctuation levels, which know classes 0 to 11\n"
        "7: version given twice (first on line 1)\n"
        "9: language given twice (first on line 8)\n"
        "10: flags 'Q': give -, C, N, CN or 0x and two hexadecimal digits\n");
    EXPECT_EQ(ParseSource("U+0041 2 N \"a\"\nversion 21\n").faults.at(0).message,
              "version comes after the records (the first on line 1); put it before them");
}

TEST(SourceFormat, WarningsAloneDoNotStopTheBuild) {
    // 200 lies within the 0 to 255 a class may have but beyond the 11 that the punctuation levels
    // know, so it is doubtful and not wrong.
    const ParsedSource parsed = ParseSource("U+0041 200 N \"a\"\n");
    ASSERT_EQ(parsed.faults.size(), 1u);
    EXPECT_TRUE(parsed.faults[0].warning);
    EXPECT_TRUE(parsed.ok());
    // The warning changes nothing in the record: the class is kept as written.
    EXPECT_EQ(parsed.source.records.at(0).char_class, 200);
}

TEST(SourceFormat, ANameLongerThanTheFormatHoldsIsABadLine) {
    // kLongestName is 32766. ASCII letters take one UTF-16 unit each, so the number of letters is
    // also the number of units.
    const std::string longest(data_writer::kLongestName, 'a');
    EXPECT_TRUE(ParseSource("U+0041 2 N \"" + longest + "\"\n").ok());
    // The short first name is sound; the second has 32767 units, one too many. The limit is
    // therefore checked for each name and not just for the first.
    const ParsedSource parsed = ParseSource("U+0041 2 N \"a\" \"" + longest + "a\"\n");
    ASSERT_EQ(parsed.faults.size(), 1u);
    EXPECT_EQ(parsed.faults[0].message, "a name of 32767 UTF-16 units; at most 32766 fit");
}

// What dump --source writes must come back unchanged, whatever the names
// hold, and build the same bytes.
TEST(SourceFormat, WrittenSourceReadsBackTheSameRecords) {
    DataFileSource source;
    source.version = 21;
    // Each record but the plain U+0041 holds something the text form could lose: quotes and
    // backslashes, a tab, a line feed and a DEL, lone surrogates, an empty first name, a byte
    // order mark inside a name, leading and doubled blanks, a line separator, and flags that have
    // no letters.
    source.records = {
        {0x0022, 0x04, 5, u"quote \"in\" quotes", u"back\\slash"},
        {0x0009, 0x04, 0, u"tab\there", u"line\nfeed and \x7f"},
        {0xD800, 0x00, 10, std::u16string(1, char16_t(0xD800)) + u"lone high",
         std::u16string(1, char16_t(0xDFFF))},
        {0x0041, 0x05, 2, u"a", u"a"},
        {0x0042, 0x02, 2, u"", u"b"},
        {0x00AD, 0xFF, 255, u"soft\u00ADhyphen \uFEFF bom", u"\U0001F600 pair"},
        {0x1001B, 0x04, 11, u"Han character", u"Han_character"},
        {0x10000, 0x01, 1, u"  two  blanks  ", u"\u2028"},
    };
    // The note has two lines, and each must get its own comment sign. Otherwise "second line"
    // would be read back as a line of the source and reported as a fault.
    const std::string text = WriteSource(source, "written for a test\nsecond line");
    EXPECT_EQ(text.rfind("# written for a test\n# second line\nversion 21\n", 0), 0u) << text;
    EXPECT_NE(text.find("U+0041\t2\tCN\t\"a\"\n"), std::string::npos) << "one name when both agree";
    // 0x02 has no letter, so the flags are written in hexadecimal. The empty first name has to be
    // written as "", since a lone "b" would be read as both names.
    EXPECT_NE(text.find("U+0042\t2\t0x02\t\"\"\t\"b\"\n"), std::string::npos);
    // A tab inside a name is written as an escape, which keeps it apart from the tabs between the
    // fields.
    EXPECT_NE(text.find("\"tab\\u0009here\""), std::string::npos);

    const ParsedSource parsed = ParseSource(text);
    ASSERT_TRUE(parsed.ok()) << faults_of(parsed);
    ASSERT_EQ(parsed.source.records.size(), source.records.size());
    EXPECT_EQ(parsed.source.version, 21);
    // Comparing the built files covers the version and everything else that reaches the bytes; the
    // loop below then names the record that was lost or altered.
    EXPECT_EQ(data_writer::WriteDataFile(parsed.source), data_writer::WriteDataFile(source));
    // Looks each record up anywhere in what was read, not at the same index. The source lists its
    // codes out of order, 0x0022 before 0x0009, and the written text need not keep that order.
    for (const DataFileRecord& original : source.records) {
        bool found = false;
        for (const DataFileRecord& read : parsed.source.records) {
            found |= same_record(read, original);
        }
        EXPECT_TRUE(found) << "record " << UnitName(original.code) << " did not come back";
    }
}

// Runs both readings over the same bytes. The strict one gives a text or the place of the first
// bad byte; the lenient one always gives a text.
TEST(Utf8, StrictDecodingNamesTheFirstBadByteAndLenientGoesOn) {
    // lenient: the text the lenient reading gives, each refused byte as U+FFFD.
    static const struct {
        const char* description;
        std::string bytes;
        // The offset is where the refused sequence begins, not where it breaks off: for "ab"
        // followed by E2 82 it is 2, though the missing byte would be at 4.
        std::size_t bad_at;  // npos: valid
        // One U+FFFD for each byte, not for each sequence: the four bytes F4 90 80 80 give four of
        // them. Good bytes around them are kept, as the z after FF shows.
        std::u16string lenient;
    } kCases[] = {
        {"ASCII", "abc", std::string::npos, u"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::string::npos,
         u"\u00E9\u20AC\U0001F600"},
        {"lone continuation byte", "a\x80", 1, u"a\uFFFD"},
        {"truncated sequence", "ab\xE2\x82", 2, u"ab\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", 0, u"\uFFFD\uFFFD"},
        {"encoded surrogate", "x\xED\xB0\x80", 1, u"x\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"byte FF", "\xFFz", 0, u"\uFFFDz"},
    };
    for (const auto& c : kCases) {
        // A value that no case expects, so a strict reading that fails without setting the offset
        // is caught.
        std::size_t bad_at = 12345;
        const auto text = Utf8ToUtf16(c.bytes, &bad_at);
        EXPECT_EQ(text.has_value(), c.bad_at == std::string::npos) << c.description;
        if (text) {
            // Valid bytes must come back the same, which also tests the way from UTF-16 to UTF-8,
            // a surrogate pair included.
            EXPECT_EQ(Utf16ToUtf8(*text), c.bytes) << c.description;
        } else {
            // Checked only after a refusal; the test asks nothing of the offset when the bytes are
            // valid.
            EXPECT_EQ(bad_at, c.bad_at) << c.description;
        }
        // Run for the valid cases as well, where the lenient reading has nothing to replace.
        EXPECT_EQ(Utf8ToUtf16Lenient(c.bytes), c.lenient) << c.description;
    }
    // EF BF BD is U+FFFD in UTF-8. The escape \xD800 ends at the z, which is no hexadecimal digit,
    // so the text has three units: a, the surrogate and z.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz") << "a lone surrogate shows as U+FFFD";
}

}  // namespace
}  // namespace nrv::udt_tool
