// What the engine tests share: the texts they convert, the settings they
// convert them at, and the engine API's results in the form the tests
// compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nrv_udt_engine.h"
#include "support/fixture_data.h"
#include "support/printing.h"
#include "support/temp_folder.h"
#include "udt/udt_format.h"

namespace nrv::test {

// A small language for the engine's tests: letters read as themselves at
// level 0 and named from level 2 on, a capital, a named comma with a second
// name, digits, and an unnamed '*' that the naming levels mark.
inline std::vector<FixtureRecord> small_language() {
    using udt_format::CapitalFlag;
    using udt_format::NameFlag;
    return {{u' ', NameFlag, 0, u"space", u""},
            {u',', NameFlag, 5, u"comma", u"second comma"},
            {u'0', NameFlag, 3, u"zero", u""},
            {u'1', NameFlag, 3, u"one", u""},
            {u'A', NameFlag | CapitalFlag, 5, u"a", u""},
            {u'a', NameFlag, 1, u"a", u""},
            {u'b', NameFlag, 1, u"bee", u""},
            {u'*', 0, 5, u"star", u""}};
}

// UTF-8 to UTF-16, for the corpus files (which are well-formed).
inline std::u16string from_utf8(const std::string& bytes) {
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        std::uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra && i + k < bytes.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        i += extra + 1;
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Every text of the benchmark corpus, whole and line by line, and the
// fixture texts that reach the conversion's other paths: capitals, names
// that share a step, digits in runs, blanks in runs, surrogate pairs, units
// without records.
inline std::vector<std::u16string> corpus_texts() {
    std::vector<std::u16string> texts = {
        u"A",
        u"Hello, World! It is 12:30 (ABC) - caf\u00e9 \u4e16\u754c \U0001F600",
        u"   leading   and   trailing   ",
        u"1 22 333 4444 55555 1.5 -7 +3,000",
        u"ALL CAPITALS, Mixed Case, lower case.",
        u"\"quoted\" 'single' [brackets] {braces} <angles> #@$%^&*_=|\\/~`",
        u"\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df \u20ac \u00a7 \u00b0 \u00bd",
        u"\u0391\u03b2\u03b3 \u0416\u0436 \u05d0 \u0627 \u3042 \uac00 \ud55c",
        u"tab\there\r\nnew line\u00a0nbsp\u2013dash\u2014dash\u2026",
        u"\U0001F600\U0001F44D x y",
        u"\uE000\uFFFD\uFFFF\u0001\u001F",
    };
    // Unpaired surrogates, each on its own and at an end.
    texts.push_back(
        std::u16string{u'a', char16_t{0xD83D}, u' ', char16_t{0xDE00}, u'b', char16_t{0xD800}});
    for (const char* name : {"english.txt", "code.txt", "digits.txt", "mixed.txt"}) {
        std::ifstream in(std::filesystem::path(NRV_TEST_CORPUS_DIR) / name, std::ios::binary);
        EXPECT_TRUE(in) << "no corpus file " << name;
        std::ostringstream all;
        all << in.rdbuf();
        const std::u16string text = from_utf8(all.str());
        texts.push_back(text);
        std::size_t begin = 0;
        for (std::size_t end; (end = text.find(u'\n', begin)) != std::u16string::npos;
             begin = end + 1) {
            if (end > begin) texts.push_back(text.substr(begin, end - begin));
        }
    }
    return texts;
}

// Every unit 0x0001..0xFFFF: the plain set that lets the level alone decide.
inline std::u16string every_unit() {
    std::u16string units;
    for (unsigned u = 1; u <= 0xFFFF; ++u) units.push_back(static_cast<char16_t>(u));
    return units;
}

// One combination of reading settings, applied to both interfaces alike.
struct ReadingCase {
    std::int32_t level;
    std::int32_t numbers;
    std::int32_t mode;
    std::u16string custom;  // empty: none set
    std::u16string mark;
    std::u16string blank;
    bool every_unit_plain;  // plain: every unit; otherwise the letters below
};

inline std::vector<ReadingCase> reading_cases() {
    const std::u16string some_marks = u",.!?";
    return {
        {0, 0, 0, u"", u"", u"", true},        {1, 1, 0, u"", u"", u"", true},
        {2, 2, 0, u"", u"", u" -", true},      {3, 0, 0, u"", u"", u"", false},
        {4, 2, 0, u"", some_marks, u"", true}, {4, 1, 4, u"", some_marks, u"", true},
        {5, 0, 0, u"", u"", u"", true},        {5, 2, 0, u"012312031x21", u"", u".", true},
        {2, 0, 5, u"", u"", u"", false},       {0, 1, 7, u"", u"", u"", false},
    };
}

inline std::u16string some_plain() {
    return u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 ";
}

// Applies the case to an engine reader; false when a setter refuses.
// Free of GoogleTest, so that threads may call it.
inline bool apply_case(nrv_reader* reader, const ReadingCase& c, const std::u16string& all_units) {
    const std::u16string plain = c.every_unit_plain ? all_units : some_plain();
    bool ok = nrv_reader_set_sets(reader, c.mark.data(), c.mark.size(), c.blank.data(),
                                  c.blank.size(), plain.data(), plain.size()) == NRV_OK;
    ok = ok && nrv_reader_set_level(reader, c.level) == NRV_OK;
    ok = ok && nrv_reader_set_numbers(reader, c.numbers) == NRV_OK;
    ok = ok && nrv_reader_set_mode(reader, c.mode) == NRV_OK;
    if (!c.custom.empty()) {
        ok = ok && nrv_reader_set_custom_row(reader, c.custom.data(), c.custom.size()) == NRV_OK;
    }
    return ok;
}

inline void apply(nrv_reader* reader, const ReadingCase& c) {
    ASSERT_TRUE(apply_case(reader, c, every_unit()));
}

// Items as one comparable string: each unit followed by its attribute and
// its reserved field.
template <class Item>
std::u16string item_string(const Item* items, std::size_t count) {
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i) {
        s.push_back(static_cast<char16_t>(items[i].unit));
        s.push_back(static_cast<char16_t>(items[i].attribute));
        s.push_back(static_cast<char16_t>(items[i].reserved));
    }
    return s;
}

// The engine's result: counted, then filled into an array of exactly the
// count.
inline std::vector<nrv_item> engine_convert(nrv_reader* reader, const std::u16string& text,
                                            std::uint32_t flags = 0) {
    std::size_t count = 0;
    EXPECT_EQ(nrv_convert(reader, text.data(), text.size(), flags, nullptr, 0, &count), NRV_OK);
    std::vector<nrv_item> items(count);
    std::size_t filled = 0;
    EXPECT_EQ(
        nrv_convert(reader, text.data(), text.size(), flags, items.data(), items.size(), &filled),
        NRV_OK);
    EXPECT_EQ(filled, count);
    return items;
}

// The same without GoogleTest, for threads: empty (and *ok false) when a
// call fails.
inline std::u16string plain_engine_result(nrv_reader* reader, const std::u16string& text,
                                          bool* ok) {
    std::size_t count = 0;
    *ok = nrv_convert(reader, text.data(), text.size(), 0, nullptr, 0, &count) == NRV_OK;
    std::vector<nrv_item> items(count);
    std::size_t filled = 0;
    *ok = *ok &&
          nrv_convert(reader, text.data(), text.size(), 0, items.data(), items.size(), &filled) ==
              NRV_OK &&
          filled == count;
    return *ok ? item_string(items.data(), items.size()) : std::u16string();
}

inline std::u16string engine_result(nrv_reader* reader, const std::u16string& text) {
    const std::vector<nrv_item> items = engine_convert(reader, text);
    return item_string(items.data(), items.size());
}

// A path as the engine takes it: UTF-8.
inline std::string utf8_path(const std::filesystem::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

// Opens an engine, failing the test with the engine's message.
inline nrv_engine* open_engine(const std::filesystem::path& folder, std::int32_t language) {
    nrv_engine* engine = nullptr;
    char message[512] = {};
    const nrv_status status =
        nrv_engine_open(utf8_path(folder).c_str(), language, &engine, message, sizeof message);
    EXPECT_EQ(status, NRV_OK) << nrv_status_name(status) << ": " << message;
    return engine;
}

// An engine over a folder with one fixture language, 1033, and a reader of
// it that takes every unit as plain, so that the settings alone decide.  A
// test class calls open_reader from its SetUp.
class EngineReaderTest : public ::testing::Test {
  protected:
    void open_reader(const std::vector<FixtureRecord>& records) {
        write_data_file(data_.path(), 1033, records);
        engine_ = open_engine(data_.path(), 1033);
        ASSERT_NE(engine_, nullptr);
        reader_ = every_unit_reader();
        ASSERT_NE(reader_, nullptr);
    }
    // A new reader of the engine that takes every unit as plain, for the
    // caller to destroy.
    nrv_reader* every_unit_reader() {
        nrv_reader* reader = nullptr;
        EXPECT_EQ(nrv_reader_create(engine_, &reader), NRV_OK);
        const std::u16string plain = every_unit();
        EXPECT_EQ(nrv_reader_set_sets(reader, nullptr, 0, nullptr, 0, plain.data(), plain.size()),
                  NRV_OK);
        return reader;
    }
    void TearDown() override {
        nrv_reader_destroy(reader_);
        nrv_engine_close(engine_);
    }

    TempFolder data_;
    nrv_engine* engine_ = nullptr;
    nrv_reader* reader_ = nullptr;
};

}  // namespace nrv::test
