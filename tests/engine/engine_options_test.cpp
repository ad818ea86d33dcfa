// The reader's options: code points, counted runs and numbers in context,
// each alone and together, on small languages of two scripts for exact
// results, and on the bundled data for the rules that hold everywhere:
// the count call and the filling call agree, positions rise within the
// text, and with the options off nothing changes.
#include <gtest/gtest.h>

#include <functional>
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
    records.push_back({0x1F600, NameFlag, 5, grinning, u"smiley"});
    records.push_back({0x1F44E, 0, 5, u"thumbs down", u""});
    records.push_back({udt_format::kPseudoSurrogate, NameFlag, 5, surrogate, u""});
    return records;
}

// A language of another script: Greek letters named at the naming levels,
// a capital, and the Greek question mark.
std::vector<FixtureRecord> greek_language() {
    return {{u' ', NameFlag, 0, u"κενό", u""},
            {0x03B1, NameFlag, 1, u"άλφα", u""},
            {0x0391, NameFlag | CapitalFlag, 1, u"άλφα", u""},
            {0x037E, NameFlag, 5, u"ερωτηματικό", u""},
            {u'1', NameFlag, 3, u"ένα", u""}};
}

struct Converted {
    std::size_t count = 0;
    std::vector<nrv_item> items;
    std::vector<std::uint32_t> positions;
};

// Counts, then fills exactly count items and positions.
Converted convert(nrv_reader* reader, const std::u16string& text) {
    Converted c;
    EXPECT_EQ(
        nrv_convert_positions(reader, text.data(), text.size(), 0, nullptr, nullptr, 0, &c.count),
        NRV_OK);
    c.items.resize(c.count);
    c.positions.resize(c.count);
    std::size_t filled = 0;
    EXPECT_EQ(nrv_convert_positions(reader, text.data(), text.size(), 0, c.items.data(),
                                    c.positions.data(), c.count, &filled),
              NRV_OK);
    EXPECT_EQ(filled, c.count) << "the count call and the filling call differ";
    return c;
}

// The items' units, a marked one in braces.
std::u16string units_of(const Converted& c) {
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

Setup with(std::uint32_t options, std::int32_t level = 4, std::uint32_t threshold = 0,
           std::int32_t numbers = 0, std::int32_t mode = 0) {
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
constexpr std::uint32_t kAll = kCodePoints | kRepeats | kNumbers;

struct Case {
    const char* what;
    Setup setup;
    std::u16string text;
    std::u16string expected;  // units_of, or grouped when it begins with '['
};

class Options : public ::testing::Test {
  protected:
    void SetUp() override {
        write_data_file(data_.path(), 1033,
                        with_code_points(small_language(), u"grinning face", u"surrogate"));
        write_data_file(
            data_.path(), 1032,
            with_code_points(greek_language(), u"χαμογελαστό πρόσωπο", u"υποκατάστατο"));
    }

    void run(std::int32_t language, const std::vector<Case>& cases) {
        nrv_engine* engine = open_engine(data_.path(), language);
        ASSERT_NE(engine, nullptr);
        const std::u16string plain = every_unit();
        for (const Case& c : cases) {
            nrv_reader* reader = nullptr;
            ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
            ASSERT_EQ(
                nrv_reader_set_sets(reader, nullptr, 0, nullptr, 0, plain.data(), plain.size()),
                NRV_OK);
            c.setup(reader);
            const Converted got = convert(reader, c.text);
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
    ASSERT_EQ(nrv_reader_set_repeat_threshold(reader, 65535), NRV_OK);
    EXPECT_EQ(units_of(convert(reader, text)), u" comma  comma  comma  comma ");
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
    const Converted whole = convert(reader, text);
    ASSERT_EQ(grouped(whole), u"[0] bee [1] 4 comma [5] grinning face [7] a ");
    for (std::size_t capacity = 1; capacity < whole.count; ++capacity) {
        std::vector<nrv_item> items(whole.count + 4, nrv_item{0xBEEF, 0, 0});
        std::vector<std::uint32_t> positions(whole.count + 4, 0xDEADBEEFu);
        std::size_t count = 0;
        EXPECT_EQ(nrv_convert_positions(reader, text.data(), text.size(), 0, items.data(),
                                        positions.data(), capacity, &count),
                  NRV_E_TOO_SMALL)
            << capacity;
        EXPECT_EQ(count, whole.count) << capacity;
        for (std::size_t i = capacity; i < items.size(); ++i) {
            EXPECT_EQ(items[i].unit, 0xBEEF) << "capacity " << capacity << ", item " << i;
            EXPECT_EQ(positions[i], 0xDEADBEEFu) << "capacity " << capacity << ", item " << i;
        }
    }
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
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
    texts.push_back(u"!!!!!!!! ???? .... ---- \U0001F600\U0001F600\U0001F600\U0001F600 1,000.25");
    texts.push_back(u"\U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA 1\u20E3 #\uFE0F\u20E3");
    for (const ReadingCase& rc : reading_cases()) {
        apply(reader, rc);
        for (std::uint32_t options = 1; options <= kAll; ++options) {
            ASSERT_EQ(nrv_reader_set_options(reader, options), NRV_OK);
            for (const std::u16string& text : texts) {
                const Converted got = convert(reader, text);
                for (std::size_t i = 0; i < got.count; ++i) {
                    ASSERT_LT(got.positions[i], text.size()) << i;
                    if (i > 0) {
                        ASSERT_LE(got.positions[i - 1], got.positions[i]) << i;
                    }
                }
            }
            ASSERT_EQ(nrv_reader_set_options(reader, kNone), NRV_OK);
        }
        // Letters and blanks alone: nothing for an option to act on.
        const std::u16string prose = u"the quick brown fox jumps over the lazy dog";
        const std::u16string plain = engine_result(reader, prose);
        ASSERT_EQ(nrv_reader_set_options(reader, kAll), NRV_OK);
        EXPECT_TRUE(engine_result(reader, prose) == plain) << "level " << rc.level;
        ASSERT_EQ(nrv_reader_set_options(reader, kNone), NRV_OK);
    }
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
}

}  // namespace
}  // namespace nrv::test
