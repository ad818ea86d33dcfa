// The reader's options: code points, counted runs and numbers in context,
// each alone and together, on small languages of two scripts for exact
// results, and on the bundled data for the rules that hold everywhere:
// the count call and the filling call agree, positions rise within the
// text, and with the options off nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_support.h"
#include "support/fixture_data.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

using udt_format::CapitalFlag;
using udt_format::NameFlag;

// Code points above U+FFFF for both fixtures: one named, one marked at the
// naming levels (no name flag), and the pseudo-code of surrogate units.
std::vector<FixtureRecord> with_code_points(std::vector<FixtureRecord> records,
                                            const std::u16string& grinning,
                                            const std::u16string& surrogate) {
    // The flags decide how a code point is read at the naming levels: NameFlag writes the name,
    // and 0 marks the units instead, so U+1F44E comes out as its two surrogates in braces.
    // "smiley" is the second name, which the cases below reach with mode 5. The pseudo-code's name
    // also serves a pair without a record of its own, as U+1F601 in the English cases.
    records.push_back({0x1F600, NameFlag, 5, grinning, u"smiley"});
    records.push_back({0x1F44E, 0, 5, u"thumbs down", u""});
    records.push_back({udt_format::kPseudoSurrogate, NameFlag, 5, surrogate, u""});
    return records;
}

// A language of another script: Greek letters named at the naming levels,
// a capital, and the Greek question mark.
std::vector<FixtureRecord> greek_language() {
    // The small and the capital alpha share one name, so the capital prompt alone tells them
    // apart: U+0391 reads as " Caps  άλφα ". U+037E looks like the ASCII semicolon but is another
    // unit, and the semicolon has no record here.
    return {{u' ', NameFlag, 0, u"κενό", u""},
            {0x03B1, NameFlag, 1, u"άλφα", u""},
            {0x0391, NameFlag | CapitalFlag, 1, u"άλφα", u""},
            {0x037E, NameFlag, 5, u"ερωτηματικό", u""},
            {u'1', NameFlag, 3, u"ένα", u""}};
}

// A small language of the Devanagari script: its digits, a letter and the
// danda, for the digits and the separators of numbers in context.
std::vector<FixtureRecord> hindi_language() {
    std::vector<FixtureRecord> records = {{u' ', NameFlag, 0, u"रिक्त", u""},
                                          {0x0915, NameFlag, 1, u"क", u""},
                                          {0x0964, NameFlag, 5, u"पूर्ण विराम", u""},
                                          {u',', NameFlag, 5, u"अल्पविराम", u""}};
    // The loop covers U+0966 to U+096F, the ten Devanagari digits. They share one name, which no
    // expected text contains, because with the numbers setting at 0 a digit is read as itself even
    // at level 4.
    for (char16_t d = 0x0966; d <= 0x096F; ++d) records.push_back({d, NameFlag, 3, u"अंक", u""});
    return records;
}

// The small language with every digit.
std::vector<FixtureRecord> with_digits(std::vector<FixtureRecord> records) {
    // Starts at 2, so the digit 1 must come with the records passed in. Without the others, a
    // number such as 12,345,678 would hold units the language does not know as digits.
    for (char16_t d = u'2'; d <= u'9'; ++d) records.push_back({d, NameFlag, 3, u"digit", u""});
    return records;
}

// Sequences for the companion files: a skin tone, a keycap, and a ZWJ
// sequence whose first two code points are a sequence too.
std::vector<FixtureSequence> english_sequences() {
    // The entries overlap on purpose of the matching rule: U+1F600 U+200D is a prefix of the three
    // code point sequence, so a reader that took the first match would never reach "two faces".
    // The last entry has no name flag and is therefore marked over its four units rather than
    // named.
    return {{{0x1F44D, 0x1F3FD}, NameFlag, 5, u"thumbs up: medium skin tone", u"thumbs up"},
            {{0x31, 0x20E3}, NameFlag, 5, u"keycap: 1", u""},
            {{0x1F600, 0x200D}, NameFlag, 5, u"face and joiner", u""},
            {{0x1F600, 0x200D, 0x1F600}, NameFlag, 5, u"two faces", u""},
            {{0x1F44E, 0x1F3FB}, 0, 5, u"thumbs down: light skin tone", u""}};
}

// The result of one conversion. items and positions run in parallel and both hold count elements;
// positions[i] is the index of the UTF-16 unit of the text that items[i] came from.
struct Converted {
    std::size_t count = 0;
    std::vector<nrv_item> items;
    std::vector<std::uint32_t> positions;
};

// Counts, then fills exactly count items and positions.
Converted convert(nrv_reader* reader, const std::u16string& text) {
    // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which a function with a result cannot do. A failed call is thus reported and the caller
    // still gets a Converted.
    Converted c;
    // With null arrays and a capacity of 0 the call answers NRV_OK and the number of items needed,
    // not NRV_E_TOO_SMALL.
    EXPECT_EQ(
        nrv_convert_positions(reader, text.data(), text.size(), 0, nullptr, nullptr, 0, &c.count),
        NRV_OK);
    c.items.resize(c.count);
    c.positions.resize(c.count);
    // The second count goes to a variable of its own; written into c.count it would hide a
    // difference between the two calls.
    std::size_t filled = 0;
    EXPECT_EQ(nrv_convert_positions(reader, text.data(), text.size(), 0, c.items.data(),
                                    c.positions.data(), c.count, &filled),
              NRV_OK);
    EXPECT_EQ(filled, c.count) << "the count call and the filling call differ";
    return c;
}

// The items' units, a marked one in braces.
std::u16string units_of(const Converted& c) {
    // Braces go around each marked item by itself, so a marked pair gives two groups,
    // {\xD83D}{\xDC4E}, and four marked asterisks give {*}{*}{*}{*}. Positions are not shown in
    // this form.
    std::u16string s;
    for (const nrv_item& item : c.items) {
        const bool marked = item.attribute == NRV_ATTRIBUTE_MARKED;
        if (marked) s += u'{';
        s.push_back(static_cast<char16_t>(item.unit));
        if (marked) s += u'}';
    }
    return s;
}

// The items grouped by the unit they came from: "[i]" before each group.
std::u16string grouped(const Converted& c) {
    // A new group starts where the position differs from that of the item before. For "b", a
    // surrogate pair and a comma the groups are [0], [1] and [3], since the pair takes units 1 and
    // 2. A run gives one group at its first unit. Marks are not shown in this form.
    std::u16string s;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (i == 0 || c.positions[i] != c.positions[i - 1]) {
            s += u'[';
            for (char ch : std::to_string(c.positions[i])) s.push_back(static_cast<char16_t>(ch));
            s += u']';
        }
        s.push_back(static_cast<char16_t>(c.items[i].unit));
    }
    return s;
}

using Setup = std::function<void(nrv_reader*)>;

// Builds the step that puts a new reader into the state of one case. A threshold of 0 means "leave
// the reader's own", which is 4: the cases below count a run of four and not one of three. For
// numbers, 0 reads digits as themselves, 1 spaces them one by one and 2 in pairs.
Setup with(std::uint32_t options, std::int32_t level = 4, std::uint32_t threshold = 0,
           std::int32_t numbers = 0, std::int32_t mode = 0) {
    // The values are captured by copy, because the lambda runs after with has returned. It returns
    // nothing, which the ASSERT macros need; a failed one leaves the lambda and not the test that
    // called it.
    return [=](nrv_reader* r) {
        ASSERT_EQ(nrv_reader_set_level(r, level), NRV_OK);
        ASSERT_EQ(nrv_reader_set_numbers(r, numbers), NRV_OK);
        ASSERT_EQ(nrv_reader_set_mode(r, mode), NRV_OK);
        ASSERT_EQ(nrv_reader_set_options(r, options), NRV_OK);
        if (threshold != 0) {
            ASSERT_EQ(nrv_reader_set_repeat_threshold(r, threshold), NRV_OK);
        }
    };
}

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kCodePoints = NRV_READ_CODE_POINTS;
constexpr std::uint32_t kRepeats = NRV_READ_REPEATS;
constexpr std::uint32_t kNumbers = NRV_READ_NUMBERS;
// The corpus tests count from 0 or 1 up to this value to reach every combination, which works as
// long as the three bits are the lowest three. A new option bit must keep them contiguous, and the
// tests that use 0x8 as an unknown bit would need another.
constexpr std::uint32_t kAll = kCodePoints | kRepeats | kNumbers;

// One conversion to check: the reader's setup, the text and what must come out. The first
// character of expected chooses the form compared, so an ungrouped result that itself begins with
// '[' cannot be written here.
struct Case {
    const char* what;
    Setup setup;
    std::u16string text;
    std::u16string expected;  // units_of, or grouped when it begins with '['
};

// The test framework makes a new fixture object for each test, so every test writes its languages
// afresh into a folder of its own and cannot see files another test changed.
class Options : public ::testing::Test {
  protected:
    void SetUp() override {
        // English as 1033 gets no companion file. Its runs therefore use the built-in order of
        // count and name, as in " 4 comma ", and the numbers option changes nothing, as "1,000"
        // stays "1,000".
        write_data_file(data_.path(), 1033,
                        with_code_points(small_language(), u"grinning face", u"surrogate"));
        write_data_file(
            data_.path(), 1032,
            with_code_points(greek_language(), u"χαμογελαστό πρόσωπο", u"υποκατάστατο"));
        // English again, with a companion file: sequences, a template of its
        // own, a decimal word and groups of three.
        write_data_file(
            data_.path(), 2057,
            with_code_points(with_digits(small_language()), u"grinning face", u"surrogate"));
        // After the repeat template come the decimal separator, the word read for it, the group
        // separator, the size of the last group and the size of the groups before it. With these
        // texts "1,000.25" reads as "1000 point 25".
        write_companion_file(data_.path(), 2057, english_sequences(),
                             {u"{name} times {count}", u".", u"point", u",", 3, 3});
        // Devanagari digits, and groups of two before the last of three.
        write_data_file(data_.path(), 1081,
                        with_code_points(hindi_language(), u"मुस्कुराता चेहरा", u"सरोगेट"));
        // Here the count comes before the name in the template, the reverse of the file above,
        // which shows that the order is taken from the file. With sizes 3 and 2 the number
        // १,२३,४५६ is well grouped: three digits last, two before them, and a shorter first group.
        write_companion_file(data_.path(), 1081,
                             {{{0x1F44D, 0x1F3FD}, NameFlag, 5, u"अंगूठा ऊपर: मध्यम त्वचा", u""}},
                             {u"{count} बार {name}", u".", u"दशमलव", u",", 3, 2});
        // Russian: a template for each plural category of the count.
        write_data_file(data_.path(), 1049,
                        {{u'!', NameFlag, 5, u"восклицательный знак", u""},
                         {u'Я', NameFlag | CapitalFlag, 5, u"я", u""},
                         {udt_format::kPseudoSurrogate, NameFlag, 5, u"суррогат", u""}});
        // The number texts are empty and the group sizes 0, so this language has no numbers in
        // context. Forms exist for "one" and "many"; a count that fits neither rule, such as 4,
        // takes the first template, the one with "раза".
        write_companion_file(
            data_.path(), 1049, {{{0x1F44D, 0x1F3FD}, NameFlag, 5, u"большой палец вверх", u""}},
            {u"{name}, {count} раза", {}, {}, {}, 0, 0},
            {{"one", "v = 0 and i % 10 = 1 and i % 100 != 11", u"{name}, {count} раз"},
             {"many",
              "v = 0 and i % 10 = 0 or v = 0 and i % 10 = 5..9 or v = 0 and i % 100 = 11..14",
              u"{name}, {count} раз"}});
    }

    // Runs the cases on one engine, which is fixed to its language when opened, with a new reader
    // for each case so that no setting carries over to the next.
    void run(std::int32_t language, const std::vector<Case>& cases) {
        nrv_engine* engine = open_engine(data_.path(), language);
        ASSERT_NE(engine, nullptr);
        // Every unit is put in the plain set and the other two sets are left empty, so what a case
        // reads depends on its level, mode and options and not on which set a unit belongs to.
        const std::u16string plain = every_unit();
        for (const Case& c : cases) {
            nrv_reader* reader = nullptr;
            ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
            ASSERT_EQ(
                nrv_reader_set_sets(reader, nullptr, 0, nullptr, 0, plain.data(), plain.size()),
                NRV_OK);
            c.setup(reader);
            const Converted got = convert(reader, c.text);
            // The empty check comes first because an expected text may be empty, and then has no
            // first character to look at.
            if (!c.expected.empty() && c.expected[0] == u'[') {
                EXPECT_EQ(grouped(got), c.expected) << c.what;
            } else {
                EXPECT_EQ(units_of(got), c.expected) << c.what;
            }
            nrv_reader_destroy(reader);
        }
        nrv_engine_close(engine);
    }

    TempFolder data_;
};

// The default threshold of 4 holds where a case gives none. In the last case A takes unit 0, the
// four pairs units 1 to 8 and the four commas 9 to 12, so the digit stands at 13. Without the code
// point option a repeated pair is no run, because its high and low surrogates alternate. Pairs of
// digits are cut from the left: a count of 123 reads "12 3".
TEST_F(Options, EachAloneAndTogetherInEnglish) {
    const std::u16string grin = u"\U0001F600";
    run(1033,
        {
            // Code points.
            {"a pair without the option: two units, two names", with(kNone), grin,
             u" surrogate  surrogate "},
            {"a pair by its own record", with(kCodePoints), grin, u" grinning face "},
            {"its second name", with(kCodePoints, 4, 0, 0, 5), grin, u" smiley "},
            {"a pair without a record of its own: one name", with(kCodePoints), u"\U0001F601",
             u" surrogate "},
            {"read as itself where its class is", with(kCodePoints, 0), u"a" + grin + u"b",
             u"a" + grin + u"b"},
            {"a code point without a name flag is marked whole", with(kCodePoints), u"\U0001F44E",
             u"{\xD83D}{\xDC4E}"},
            {"a lone surrogate stays a unit", with(kCodePoints),
             u"\xD83D"
             u"a",
             u" surrogate  a "},
            {"positions: the pair's first unit", with(kCodePoints), u"b" + grin + u",",
             u"[0] bee [1] grinning face [3] comma "},
            // Counted runs.
            {"a run at the threshold", with(kRepeats), u"a,,,,b", u"[0] a [1] 4 comma [5] bee "},
            {"a run below it", with(kRepeats), u",,,", u" comma  comma  comma "},
            {"a lower threshold", with(kRepeats, 4, 2), u",,", u" 2 comma "},
            {"units read as themselves are not counted", with(kRepeats, 0), u"aaaaa", u"aaaaa"},
            {"marked units are not counted", with(kRepeats), u"****", u"{*}{*}{*}{*}"},
            {"a capital's prompt inside the template", with(kRepeats), u"AAAA", u" 4 Caps  a "},
            {"the count's digits one by one", with(kRepeats, 4, 0, 1), std::u16string(12, u','),
             u" 1 2 comma "},
            {"the count's digits in pairs", with(kRepeats, 4, 0, 2), std::u16string(123, u','),
             u" 12 3 comma "},
            {"two runs side by side", with(kRepeats), u",,,,,bbbb", u" 5 comma  4 bee "},
            {"surrogates alternate: no run of one unit", with(kRepeats), grin + grin,
             u" surrogate  surrogate  surrogate  surrogate "},
            {"a run of code points", with(kCodePoints | kRepeats), grin + grin + grin + grin + u"a",
             u"[0] 4 grinning face [8] a "},
            {"a run of code points below the threshold", with(kCodePoints | kRepeats), grin + grin,
             u" grinning face  grinning face "},
            // Numbers: without the language's texts nothing changes.
            {"numbers without the texts", with(kNumbers, 0), u"1,000", u"1,000"},
            {"all together", with(kAll), u"A" + grin + grin + grin + grin + u",,,,1",
             u"[0] Caps  a [1] 4 grinning face [9] 4 comma [13]1"},
        });
}

// The same rules on another script. The capitals in the run must be U+0391 and not the Latin A,
// which has no record in this language. The run of five is tested with a threshold of 5, so it is
// counted exactly at the limit.
TEST_F(Options, EachAloneAndTogetherInGreek) {
    const std::u16string grin = u"\U0001F600";
    run(1032,
        {
            {"a pair by its own record", with(kCodePoints), u"α" + grin,
             u" άλφα  χαμογελαστό πρόσωπο "},
            {"the pseudo-code once for the pair", with(kCodePoints), u"\U0001F602",
             u" υποκατάστατο "},
            {"a run of letters", with(kRepeats), u"αααα\u037E", u"[0] 4 άλφα [4] ερωτηματικό "},
            {"a run of capitals", with(kRepeats, 4, 5), u"ΑΑΑΑΑ", u" 5 Caps  άλφα "},
            {"read as themselves at level 0", with(kRepeats, 0), u"αααα", u"αααα"},
            {"all together", with(kAll),
             grin + grin + grin + grin + u"\u037E\u037E\u037E\u037E\u037E",
             u" 4 χαμογελαστό πρόσωπο  5 ερωτηματικό "},
        });
}

// A sequence is measured in UTF-16 units: the thumb with its skin tone takes four, so after four
// of them the b stands at 16, and with U+FE0F inside it takes five. Grouping commas are dropped
// only from a number whose groups all fit: "1234,567" has a first group of four and "1,0000" a
// last one of four, so both stay. A full stop outside a number gives no item at level 0, hence
// "1." reads "1" and, without the option, "1,000.5" reads "1,0005".
TEST_F(Options, SequencesAndNumbersFromTheCompanionFileInEnglish) {
    const std::u16string thumbs = u"\U0001F44D\U0001F3FD";
    const std::u16string face = u"\U0001F600";
    run(2057,
        {
            {"a sequence without the option: unit by unit", with(kNone), thumbs,
             u" surrogate  surrogate  surrogate  surrogate "},
            {"a sequence by its name", with(kCodePoints), thumbs, u" thumbs up: medium skin tone "},
            {"its second name", with(kCodePoints, 4, 0, 0, 5), thumbs, u" thumbs up "},
            {"a U+FE0F inside is passed over", with(kCodePoints), u"\U0001F44D\uFE0F\U0001F3FD,",
             u"[0] thumbs up: medium skin tone [5] comma "},
            {"a keycap, and the U+FE0F after it taken in", with(kCodePoints), u"1\u20E3\uFE0Fa",
             u"[0] keycap: 1 [3] a "},
            {"a keycap with U+FE0F before its mark", with(kCodePoints), u"1\uFE0F\u20E3",
             u" keycap: 1 "},
            {"the longest sequence", with(kCodePoints), face + u"\u200D" + face + face,
             u"[0] two faces [5] grinning face "},
            {"a shorter one where the longer does not follow", with(kCodePoints), face + u"\u200D,",
             u"[0] face and joiner [3] comma "},
            {"read as itself where its class is", with(kCodePoints, 0), u"a" + thumbs + u"b",
             u"a" + thumbs + u"b"},
            {"a sequence without a name flag is marked whole", with(kCodePoints),
             u"\U0001F44E\U0001F3FB", u"{\xD83D}{\xDC4E}{\xD83C}{\xDFFB}"},
            {"a digit that begins no sequence", with(kCodePoints, 0), u"12", u"12"},
            {"a keycap after a digit", with(kCodePoints), u"21\u20E3", u"[0]2[1] keycap: 1 "},
            {"separators after a letter keep their names", with(kAll), u"b,,1.5",
             u" bee  comma  comma 1 point 5"},
            {"a run of sequences in the language's template", with(kCodePoints | kRepeats),
             thumbs + thumbs + thumbs + thumbs + u"b",
             u"[0] thumbs up: medium skin tone times 4 [16] bee "},
            {"a run of units in it", with(kRepeats), u",,,,", u" comma times 4 "},
            {"a run of sequences below the threshold", with(kCodePoints | kRepeats),
             thumbs + thumbs, u" thumbs up: medium skin tone  thumbs up: medium skin tone "},
            // Numbers in context.
            {"the decimal separator between digits", with(kNumbers, 0), u"1.5",
             u"[0]1[1] point [2]5"},
            {"groups of three dropped", with(kNumbers, 0), u"12,345,678 1,000", u"12345678 1000"},
            {"the whole and the fraction", with(kNumbers, 0), u"1,000.25", u"1000 point 25"},
            {"groups of the wrong sizes stay", with(kNumbers, 0), u"1234,567 1,00 1,0000",
             u"1234,567 1,00 1,0000"},
            {"a separator without a digit on both sides stays", with(kNumbers, 0), u",5 1, 1.",
             u",5 1, 1"},
            {"digits one by one", with(kNumbers, 0, 0, 1), u"1,000.5", u" 1 0 0 0 point  5"},
            {"digits in pairs: the fraction pairs anew", with(kNumbers, 0, 0, 2), u"1,000.5",
             u"10 00  point 5"},
            {"without the option", with(kNone, 0), u"1,000.5", u"1,0005"},
            {"all together", with(kAll), thumbs + thumbs + thumbs + thumbs + u",,,,1,000.5",
             u" thumbs up: medium skin tone times 4  comma times 4 1000 point 5"},
        });
}

// In the grouped number the dropped commas at 1 and 4 leave gaps in the positions, and the decimal
// word takes the position of its separator, 8. The number १,२३४,५६७ keeps its commas because its
// middle group has three digits where this language wants two. In the last case the sequence
// occurs once, below the threshold, so its name is written without the template.
TEST_F(Options, SequencesAndNumbersFromTheCompanionFileInHindi) {
    const std::u16string thumbs = u"\U0001F44D\U0001F3FD";
    run(1081, {
                  {"a sequence by its name", with(kCodePoints), thumbs, u" अंगूठा ऊपर: मध्यम त्वचा "},
                  {"a run in the language's template", with(kCodePoints | kRepeats),
                   thumbs + thumbs + thumbs + thumbs + thumbs, u" 5 बार अंगूठा ऊपर: मध्यम त्वचा "},
                  {"a run of letters", with(kRepeats), u"कककक", u" 4 बार क "},
                  {"Devanagari digits in groups of two and three", with(kNumbers, 0), u"१,२३,४५६.७",
                   u"[0]१[2]२[3]३[5]४[6]५[7]६[8] दशमलव [9]७"},
                  {"groups of three before the last are not its grouping", with(kNumbers, 0),
                   u"१,२३४,५६७", u"१,२३४,५६७"},
                  {"all together", with(kAll), thumbs + u"\u0964\u0964\u0964\u0964" + u"१२,३४५",
                   u" अंगूठा ऊपर: मध्यम त्वचा  4 बार पूर्ण विराम १२३४५"},
              });
}

// A run's count takes the template of its plural category, and a category
// without a form of its own (few, here) the language's repeat template.
TEST_F(Options, ACountedRunTakesTheTemplateOfItsCountsPluralCategory) {
    // Repeats a whole unit or sequence n times. The count read is that of the repeats and not of
    // the UTF-16 units: 21 thumbs make 84 units and must read as 21.
    const auto run_of = [](const std::u16string& unit, std::size_t n) {
        std::u16string text;
        for (std::size_t i = 0; i < n; ++i) text += unit;
        return text;
    };
    const std::u16string thumbs = u"\U0001F44D\U0001F3FD";
    std::vector<Case> cases;
    // 21 and 101 end in 1 and leave 21 and 1 when divided by 100, so they are "one". 11 also ends
    // in 1 but is excluded there and falls under 11..14, as does 112, which leaves 12. 5, 25 and
    // 100 are "many" by their last digit. 4, 22 and 1002 match neither rule and take the
    // language's repeat template with "раза".
    const std::pair<std::size_t, const char16_t*> counts[] = {
        {4, u"раза"}, {5, u"раз"},   {11, u"раз"},  {21, u"раз"},  {22, u"раза"},
        {25, u"раз"}, {100, u"раз"}, {101, u"раз"}, {112, u"раз"}, {1002, u"раза"},
    };
    for (const auto& [n, word] : counts) {
        const std::string ascii = std::to_string(n);
        const std::u16string digits(ascii.begin(), ascii.end());
        // The threshold is 2, below the smallest count in the table, so every row is read as a
        // counted run.
        cases.push_back({"a run of one unit", with(kRepeats, 4, 2), run_of(u"!", n),
                         u" восклицательный знак, " + digits + u" " + word + u" "});
    }
    cases.push_back({"a run of a sequence", with(kCodePoints | kRepeats, 4, 2), run_of(thumbs, 21),
                     u" большой палец вверх, 21 раз "});
    cases.push_back({"a capital's prompt before its name", with(kRepeats, 4, 2), run_of(u"Я", 5),
                     u" Caps  я, 5 раз "});
    // Spacing changes how the count is written and not its category: "2 1" still takes the form of
    // 21.
    cases.push_back({"the count's digits spaced", with(kRepeats, 4, 2, 1), run_of(u"!", 21),
                     u" восклицательный знак, 2 1 раз "});
    run(1049, cases);
}

// The reader is put in a known state first, so that a rejected call that still changed something
// would show in the second conversion.
TEST_F(Options, SettersRejectUnknownBitsAndThresholdsOutOfRange) {
    nrv_engine* engine = open_engine(data_.path(), 1033);
    ASSERT_NE(engine, nullptr);
    nrv_reader* reader = nullptr;
    ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
    ASSERT_EQ(nrv_reader_set_level(reader, 4), NRV_OK);
    ASSERT_EQ(nrv_reader_set_options(reader, kRepeats), NRV_OK);
    const std::u16string text = u",,,,";
    EXPECT_EQ(units_of(convert(reader, text)), u" 4 comma ");
    struct Rejected {
        const char* what;
        // The calls run while the array is initialized, in the order written. All seven are
        // therefore over before the first status is checked, and the conversion after the loop
        // sees their combined effect.
        nrv_status status;
    } rejected[] = {
        {"an unknown bit", nrv_reader_set_options(reader, 0x8u)},
        {"an unknown bit beside known ones", nrv_reader_set_options(reader, kAll | 0x100u)},
        {"a threshold of 1", nrv_reader_set_repeat_threshold(reader, 1)},
        {"a threshold of 0", nrv_reader_set_repeat_threshold(reader, 0)},
        {"a threshold above 65535", nrv_reader_set_repeat_threshold(reader, 65536)},
        {"no reader", nrv_reader_set_options(nullptr, kRepeats)},
        {"no reader for the threshold", nrv_reader_set_repeat_threshold(nullptr, 4)},
    };
    for (const Rejected& r : rejected) EXPECT_EQ(r.status, NRV_E_ARGUMENT) << r.what;
    EXPECT_EQ(units_of(convert(reader, text)), u" 4 comma ") << "a rejection changes nothing";
    // 65535 is the largest threshold taken. A run of four is far below it, so the commas are read
    // one by one although the repeats option is still on.
    ASSERT_EQ(nrv_reader_set_repeat_threshold(reader, 65535), NRV_OK);
    EXPECT_EQ(units_of(convert(reader, text)), u" comma  comma  comma  comma ");
    // The lowest threshold with the option off: the threshold by itself counts nothing.
    ASSERT_EQ(nrv_reader_set_repeat_threshold(reader, 2), NRV_OK);
    ASSERT_EQ(nrv_reader_set_options(reader, kNone), NRV_OK);
    EXPECT_EQ(units_of(convert(reader, text)), u" comma  comma  comma  comma ")
        << "options off: the conversion of the nine exports";
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
}

// A step of the options (a counted run, a code point) is written whole or
// not at all: with too small an array the walk stops before it, and the
// count is the whole text's.
TEST_F(Options, TooSmallAnArrayStopsBeforeAStepAndKeepsTheCount) {
    nrv_engine* engine = open_engine(data_.path(), 1033);
    ASSERT_NE(engine, nullptr);
    nrv_reader* reader = nullptr;
    ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
    ASSERT_EQ(nrv_reader_set_level(reader, 4), NRV_OK);
    ASSERT_EQ(nrv_reader_set_options(reader, kAll), NRV_OK);
    const std::u16string text = u"b,,,,\U0001F600a";
    // The reference result from a large enough array. Its groups take 5, 9, 15 and 3 items, so the
    // count is 32 and the loop tries capacities 1 to 31.
    const Converted whole = convert(reader, text);
    ASSERT_EQ(grouped(whole), u"[0] bee [1] 4 comma [5] grinning face [7] a ");
    for (std::size_t capacity = 1; capacity < whole.count; ++capacity) {
        // The arrays are longer than the capacity passed and filled with values the conversion
        // does not produce here, so a write past the capacity shows up. With a capacity of 10, "
        // bee " fits in 5 items, but the run would need 14 in all and must not spill over.
        std::vector<nrv_item> items(whole.count + 4, nrv_item{0xBEEF, 0, 0});
        std::vector<std::uint32_t> positions(whole.count + 4, 0xDEADBEEFu);
        std::size_t count = 0;
        EXPECT_EQ(nrv_convert_positions(reader, text.data(), text.size(), 0, items.data(),
                                        positions.data(), capacity, &count),
                  NRV_E_TOO_SMALL)
            << capacity;
        // The count is the full 32 at every capacity, so a caller can allocate from it after a
        // failed call without counting again.
        EXPECT_EQ(count, whole.count) << capacity;
        for (std::size_t i = capacity; i < items.size(); ++i) {
            EXPECT_EQ(items[i].unit, 0xBEEF) << "capacity " << capacity << ", item " << i;
            EXPECT_EQ(positions[i], 0xDEADBEEFu) << "capacity " << capacity << ", item " << i;
        }
    }
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
}

// The bundled data with its companion files: a sequence by name, a counted
// run, and numbers in context, in English and in languages of the Cyrillic,
// Arabic and Devanagari scripts (Arabic with its own digits and
// separators, Hindi with groups of two before the last of three).
TEST(OptionsOnTheBundledData, SequencesRunsAndNumbersInFourScripts) {
    // The thumb and its skin tone are two code points and four UTF-16 units. At level 0 they are
    // read by name here because the sequence cases set mode 4; the number cases leave the mode at
    // 0.
    const std::u16string thumbs = u"\U0001F44D\U0001F3FD";
    struct Case {
        std::int32_t language;
        std::int32_t level;
        std::int32_t mode;
        std::uint32_t options;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {1033, 0, 4, kCodePoints, thumbs, u" thumbs up: medium skin tone "},
        {1033, 4, 0, kRepeats, u"!!!!", u" exclamation mark, 4 times "},
        {1033, 0, 0, kNumbers, u"1,000,000.25", u"1000000 point 25"},
        {1049, 0, 4, kCodePoints, thumbs, u" большой палец вверх: средний тон кожи "},
        {1049, 4, 0, kRepeats, u"!!!!", u" восклицательный знак, 4 раза "},
        {1049, 4, 0, kRepeats, u"!!!!!", u" восклицательный знак, 5 раз "},
        {1049, 0, 0, kNumbers, u"1\u00A0000,5", u"1000 запятая 5"},
        {1025, 0, 4, kCodePoints, thumbs, u" قبول: بشرة بلون معتدل "},
        {1025, 0, 0, kNumbers, u"١٬٠٠٠٫٥", u"١٠٠٠ فاصل ٥"},
        {1081, 0, 0, kNumbers, u"1,00,000.5 1,000,000", u"100000 दशमलव 5 1,000,000"},
    };
    // As in the fixture's run, an all-plain set keeps the result independent of which set a unit
    // is in.
    const std::u16string plain = every_unit();
    for (const Case& c : cases) {
        // An engine serves one language, so each row opens its own.
        nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, c.language);
        ASSERT_NE(engine, nullptr);
        nrv_reader* reader = nullptr;
        ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        ASSERT_EQ(nrv_reader_set_sets(reader, nullptr, 0, nullptr, 0, plain.data(), plain.size()),
                  NRV_OK);
        // The arguments follow the order of with, which differs from the order of the fields in
        // Case. The threshold of 0 keeps the default, so "!!!!" is just long enough to be counted.
        with(c.options, c.level, 0, 0, c.mode)(reader);
        EXPECT_EQ(units_of(convert(reader, c.text)), c.expected) << c.language;
        nrv_reader_destroy(reader);
        nrv_engine_close(engine);
    }
}

// On the bundled data, in every reading case and with every combination of
// the options: the count call and the filling call agree, the positions
// rise and stay within the text, and a text without anything the options
// act on converts as without them.
TEST(OptionsOnTheCorpus, CountAndFillAgreeAndPositionsRiseWithinTheText) {
    nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, 1033);
    ASSERT_NE(engine, nullptr);
    nrv_reader* reader = nullptr;
    ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
    std::vector<std::u16string> texts = corpus_texts();
    // The corpus need not hold anything the options act on, so two texts are added that do: runs
    // of units and of a code point with a grouped number in the first, and in the second a skin
    // tone sequence, a flag made of two regional indicators, and keycaps with and without U+FE0F.
    texts.push_back(u"!!!!!!!! ???? .... ---- \U0001F600\U0001F600\U0001F600\U0001F600 1,000.25");
    texts.push_back(u"\U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA 1\u20E3 #\uFE0F\u20E3");
    for (const ReadingCase& rc : reading_cases()) {
        apply(reader, rc);
        // Starts at 1, since 0 is the state with the options off, which the last part of the loop
        // body covers.
        for (std::uint32_t options = 1; options <= kAll; ++options) {
            ASSERT_EQ(nrv_reader_set_options(reader, options), NRV_OK);
            for (const std::u16string& text : texts) {
                const Converted got = convert(reader, text);
                for (std::size_t i = 0; i < got.count; ++i) {
                    // Every position must name a unit of the text, so an empty text may give no
                    // items at all.
                    ASSERT_LT(got.positions[i], text.size()) << i;
                    if (i > 0) {
                        // Equal neighbours are allowed: the items of a name or of a counted run
                        // share the position of the unit they came from.
                        ASSERT_LE(got.positions[i - 1], got.positions[i]) << i;
                    }
                }
            }
            // The comparison below needs its first conversion with the options off, so they are
            // cleared before the loop ends.
            ASSERT_EQ(nrv_reader_set_options(reader, kNone), NRV_OK);
        }
        // Letters and blanks alone: nothing for an option to act on.
        const std::u16string prose = u"the quick brown fox jumps over the lazy dog";
        // The result with the options off is taken first, on the same reader, so that the options
        // are the one setting that differs between the two conversions.
        const std::u16string plain = engine_result(reader, prose);
        ASSERT_EQ(nrv_reader_set_options(reader, kAll), NRV_OK);
        EXPECT_TRUE(engine_result(reader, prose) == plain) << "level " << rc.level;
        // Cleared again so that the next reading case starts without options.
        ASSERT_EQ(nrv_reader_set_options(reader, kNone), NRV_OK);
    }
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
}

// Counted runs read grammatically in every reviewed language: for each table
// of counted_runs/ (a locale's readings of a run of "!" for some counts), the
// engine of the locale's own file reads each count as the table says, blanks
// collapsed and the ends trimmed.
TEST(OptionsOnTheBundledData, CountedRunsReadAsEachLanguageSaysThem) {
    // The language number of each locale that has a file of its own.
    std::map<std::string, std::int32_t> numbers;
    // A tab-separated table whose first three fields are the language number, the locale and the
    // data file's name.
    std::ifstream languages(NRV_TEST_LANGUAGES);
    ASSERT_TRUE(languages) << NRV_TEST_LANGUAGES;
    for (std::string line; std::getline(languages, line);) {
        std::istringstream fields(line);
        std::string lcid, locale, file;
        // Blank lines, comments and rows with fewer than three fields are passed over.
        if (line.empty() || line[0] == '#' || !std::getline(fields, lcid, '\t') ||
            !std::getline(fields, locale, '\t') || !std::getline(fields, file, '\t')) {
            continue;
        }
        // Several locales can share a data file, and only one whose number equals the one in the
        // file name is kept: in "Chr01033.udt" the five characters from index 3 give 1033. The
        // length check guarantees that those characters exist. emplace keeps the first row if a
        // locale occurs twice.
        if (file.size() > 8 && std::stoi(file.substr(3, 5)) == std::stoi(lcid)) {
            numbers.emplace(locale, std::stoi(lcid));
        }
    }
    // Drops a blank at the start or after another blank, then cuts the one that may be left at the
    // end: "  a  b " becomes "a b". The blanks written around names and counts thus need not be
    // repeated in the tables.
    const auto collapsed = [](const std::u16string& text) {
        std::u16string out;
        for (char16_t u : text) {
            if (u == u' ' && (out.empty() || out.back() == u' ')) continue;
            out.push_back(u);
        }
        while (!out.empty() && out.back() == u' ') out.pop_back();
        return out;
    };
    std::size_t tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NRV_TEST_COUNTED_RUNS_DIR)) {
        // The table's file name without its extension is the locale.
        const std::string locale = entry.path().stem().string();
        SCOPED_TRACE(locale);
        // This must come before the lookup with operator[], which would insert 0 for an unknown
        // locale and open the wrong language.
        ASSERT_EQ(numbers.count(locale), 1u) << "no file of its own in languages.tsv";
        nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, numbers[locale]);
        ASSERT_NE(engine, nullptr);
        nrv_reader* reader = nullptr;
        ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        const std::u16string plain = every_unit();
        ASSERT_EQ(nrv_reader_set_sets(reader, nullptr, 0, nullptr, 0, plain.data(), plain.size()),
                  NRV_OK);
        ASSERT_EQ(nrv_reader_set_level(reader, 4), NRV_OK);
        ASSERT_EQ(nrv_reader_set_options(reader, kRepeats), NRV_OK);
        // With a threshold of 2 even the smallest run is counted, so a table may begin at 2; with
        // the default of 4 such rows would read as repeated names.
        ASSERT_EQ(nrv_reader_set_repeat_threshold(reader, 2), NRV_OK);
        // Opened in binary, so the bytes of the UTF-8 text arrive without line-end translation.
        std::ifstream table(entry.path(), std::ios::binary);
        std::size_t rows = 0;
        for (std::string line; std::getline(table, line);) {
            if (line.empty() || line[0] == '#') continue;
            // A row is the count, a tab and the expected reading. The rest of the line belongs to
            // the reading, further tabs included.
            const std::size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            const std::size_t count = std::stoul(line.substr(0, tab));
            const std::u16string expected = collapsed(from_utf8(line.substr(tab + 1)));
            const Converted got = convert(reader, std::u16string(count, u'!'));
            // Both sides are compared in escaped form, so a failure prints readable text for every
            // script.
            EXPECT_EQ(escaped(collapsed(units_of(got))), escaped(expected)) << count;
            ++rows;
        }
        // A table with nothing but comments would otherwise pass without a single check, as would
        // an empty folder without the check on tables at the end.
        EXPECT_GT(rows, 0u) << "an empty table";
        nrv_reader_destroy(reader);
        nrv_engine_close(engine);
        ++tables;
    }
    EXPECT_GT(tables, 0u);
}

// What a reader converted before never changes what it converts next.  A
// used reader first reads a text of 400 distinct named units, more than its
// name steps hold, that ends in counted runs of units first met after they
// filled up; then every corpus text must convert as on a fresh reader, in
// every reading case and with every combination of the options.
TEST(OptionsOnTheCorpus, AUsedReaderConvertsAsAFreshOne) {
    nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, 1033);
    ASSERT_NE(engine, nullptr);
    std::u16string many_names;
    // The units U+2100 to U+228F, each once. The comma, the semicolon and U+20BA lie outside this
    // range, so the runs added next are the first time the reader meets them.
    for (char16_t u = 0x2100; u < 0x2100 + 400; ++u) many_names.push_back(u);
    many_names += u",,,,, \u20BA\u20BA\u20BA ;;;;;";
    std::vector<std::u16string> texts = corpus_texts();
    // Brings the late units back, in runs and alone, so that whatever the used reader kept about
    // them is used again. many_names is in the list too and is thus converted a second time by
    // that reader.
    texts.push_back(u"\u20BA\u20BA\u20BA ,,,,, a, b; \u20BA");
    texts.push_back(many_names);
    const std::u16string all_units = every_unit();
    // Makes a reader in exactly the given state, for both sides of the comparison, so that the
    // past conversions are their one difference. It returns a value, hence EXPECT and not ASSERT.
    // The caller destroys the reader.
    const auto fresh_reader = [&](const ReadingCase& rc, std::uint32_t options) {
        nrv_reader* reader = nullptr;
        EXPECT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        EXPECT_TRUE(apply_case(reader, rc, all_units));
        EXPECT_EQ(nrv_reader_set_options(reader, options), NRV_OK);
        return reader;
    };
    for (const ReadingCase& rc : reading_cases()) {
        for (std::uint32_t options = kNone; options <= kAll; ++options) {
            SCOPED_TRACE("level " + std::to_string(rc.level) + ", mode " + std::to_string(rc.mode) +
                         ", options " + std::to_string(options));
            nrv_reader* used = fresh_reader(rc, options);
            // The result is dropped; the call is here for the state it leaves in the reader.
            convert(used, many_names);
            // The used reader is kept across the texts, so each text is also checked after all
            // those before it, while the fresh one is made anew for each.
            for (const std::u16string& text : texts) {
                nrv_reader* fresh = fresh_reader(rc, options);
                const Converted want = convert(fresh, text);
                const Converted got = convert(used, text);
                nrv_reader_destroy(fresh);
                // At most 80 units of the text go into the message; a shorter text is shown whole.
                const std::string shown = escaped(text.substr(0, 80));
                // The counts are compared first and fatally, so the comparisons after it are made
                // on results of the same length.
                ASSERT_EQ(got.count, want.count) << shown;
                EXPECT_EQ(escaped(units_of(got)), escaped(units_of(want))) << shown;
                EXPECT_TRUE(item_string(got.items.data(), got.count) ==
                            item_string(want.items.data(), want.count))
                    << shown;
                EXPECT_EQ(got.positions, want.positions) << shown;
            }
            nrv_reader_destroy(used);
        }
    }
    nrv_engine_close(engine);
}

}  // namespace
}  // namespace nrv::test
