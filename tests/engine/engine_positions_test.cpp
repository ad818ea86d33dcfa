// Source positions: which unit of the text each item came from, on a small
// language for exact expectations and on the corpus in every reading case
// for the rules that hold everywhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_support.h"

namespace nrv::test {
namespace {

struct Converted {
    nrv_status status;
    std::size_t count;
    std::vector<nrv_item> items;
    std::vector<std::uint32_t> positions;
};

// Counts, then fills exactly count items and positions.
Converted convert_with_positions(nrv_reader* reader, const std::u16string& text,
                                 std::uint32_t flags = 0) {
    Converted c{};
    c.status = nrv_convert_positions(reader, text.data(), text.size(), flags, nullptr, nullptr, 0,
                                     &c.count);
    if (c.status != NRV_OK) return c;
    c.items.resize(c.count);
    c.positions.resize(c.count);
    std::size_t filled = 0;
    c.status = nrv_convert_positions(reader, text.data(), text.size(), flags, c.items.data(),
                                     c.positions.data(), c.count, &filled);
    EXPECT_EQ(filled, c.count);
    return c;
}

// The items grouped by their unit: "[i]" before the items of unit i, a
// marked item in braces.
std::u16string grouped(const Converted& c) {
    std::u16string s;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (i == 0 || c.positions[i] != c.positions[i - 1]) {
            s += u'[';
            for (char ch : std::to_string(c.positions[i])) s.push_back(static_cast<char16_t>(ch));
            s += u']';
        }
        const bool marked = c.items[i].attribute == NRV_ATTRIBUTE_MARKED;
        if (marked) s += u'{';
        s.push_back(static_cast<char16_t>(c.items[i].unit));
        if (marked) s += u'}';
    }
    return s;
}

class Positions : public EngineReaderTest {
  protected:
    void SetUp() override { open_reader(small_language()); }
};

TEST_F(Positions, EachItemHasTheUnitThatProducedIt) {
    using Setup = std::function<void(nrv_reader*)>;
    const auto level = [](std::int32_t l, std::int32_t numbers = 0) {
        return [=](nrv_reader* r) {
            ASSERT_EQ(nrv_reader_set_level(r, l), NRV_OK);
            ASSERT_EQ(nrv_reader_set_numbers(r, numbers), NRV_OK);
        };
    };
    struct Case {
        const char* what;
        Setup setup;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"units as they stand", level(0), u"ab", u"[0]a[1]b"},
        {"every item of a name, prompt included", level(4), u"Ab,",
         u"[0] Caps  a [1] bee [2] comma "},
        {"a run of blanks: the unit that wrote the blank", level(0), u"a   b", u"[0]a[1] [4] b"},
        {"a blank after a name collapses into it", level(4), u", a", u"[0] comma [2] a "},
        {"digits as they stand", level(0, 0), u"a 10", u"[0]a[1] [2]1[3]0"},
        {"digits one by one", level(0, 1), u"a10", u"[0]a[1] 1[2] 0"},
        {"digits in pairs", level(0, 2), u"1011", u"[0]1[1]0 [2]1[3]1 "},
        // A record without a name flag, at a level that names its class.
        {"marked units", level(4), u"a*b", u"[0] a [1]{*}[2] bee "},
        {"a replaced unit is named at its own index",
         [](nrv_reader* r) {
             ASSERT_EQ(nrv_reader_set_level(r, 4), NRV_OK);
             ASSERT_EQ(nrv_reader_set_replacement(r, u"b", 1, u",", 1), NRV_OK);
         },
         u"ab", u"[0] a [1] comma "},
        {"a dropped unit has no item", level(0), std::u16string(u"a\0b", 3), u"[0]a[2]b"},
    };
    for (const Case& c : cases) {
        nrv_reader* reader = every_unit_reader();
        ASSERT_NE(reader, nullptr);
        c.setup(reader);
        const Converted got = convert_with_positions(reader, c.text);
        EXPECT_EQ(got.status, NRV_OK) << c.what;
        EXPECT_EQ(grouped(got), c.expected) << c.what;
        nrv_reader_destroy(reader);
    }
}

TEST_F(Positions, RejectsPositionsWithoutItemsAndKeepsTheCapacityRule) {
    nrv_reader* reader = nullptr;
    ASSERT_EQ(nrv_reader_create(engine_, &reader), NRV_OK);
    ASSERT_EQ(nrv_reader_set_level(reader, 4), NRV_OK);
    const std::u16string text = u"Ab,";
    std::uint32_t positions[64];
    std::size_t count = 0;
    EXPECT_EQ(
        nrv_convert_positions(reader, text.data(), text.size(), 0, nullptr, positions, 0, &count),
        NRV_E_ARGUMENT);
    const Converted whole = convert_with_positions(reader, text);
    ASSERT_GT(whole.count, 4u);
    // Too small: nothing at or past the capacity, the count as before.
    std::vector<nrv_item> items(whole.count);
    std::fill(std::begin(positions), std::end(positions), 0xDEADBEEFu);
    const std::size_t capacity = whole.count - 1;
    EXPECT_EQ(nrv_convert_positions(reader, text.data(), text.size(), 0, items.data(), positions,
                                    capacity, &count),
              NRV_E_TOO_SMALL);
    EXPECT_EQ(count, whole.count);
    for (std::size_t i = capacity; i < 64; ++i) EXPECT_EQ(positions[i], 0xDEADBEEFu) << i;
    // The stop flag ends the text but keeps the indices of the whole text.
    const std::u16string stopped(u"b\0a", 3);
    EXPECT_EQ(grouped(convert_with_positions(reader, stopped, NRV_CONVERT_STOP_AT_NUL)),
              u"[0] bee ");
    nrv_reader_destroy(reader);
}

// On the bundled data, in every reading case: the items are nrv_convert's,
// and the positions rise and stay within the text.
TEST(PositionsOnTheCorpus, ItemsAsNrvConvertAndPositionsRisingWithinTheText) {
    nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, 1033);
    ASSERT_NE(engine, nullptr);
    nrv_reader* reader = nullptr;
    ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
    const std::vector<std::u16string> texts = corpus_texts();
    for (const ReadingCase& rc : reading_cases()) {
        apply(reader, rc);
        for (const std::u16string& text : texts) {
            const std::vector<nrv_item> expected = engine_convert(reader, text);
            const Converted got = convert_with_positions(reader, text);
            ASSERT_EQ(got.status, NRV_OK);
            ASSERT_TRUE(item_string(got.items.data(), got.count) ==
                        item_string(expected.data(), expected.size()))
                << "level " << rc.level << " numbers " << rc.numbers << " mode " << rc.mode;
            for (std::size_t i = 0; i < got.count; ++i) {
                ASSERT_LT(got.positions[i], text.size()) << i;
                if (i > 0) {
                    ASSERT_LE(got.positions[i - 1], got.positions[i]) << i;
                }
            }
        }
    }
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
}

}  // namespace
}  // namespace nrv::test
