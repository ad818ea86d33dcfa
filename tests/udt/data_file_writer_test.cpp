// The data-file writer: layout, names and their sharing, the dictionary,
// determinism, and writing a file in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "companion_writer.h"
#include "data_file_writer.h"
#include "dictionary_choice.h"
#include "support/temp_folder.h"
#include "udt/companion_file.h"
#include "udt/record_lookup.h"
#include "udt_fixture.h"

namespace nrv::test {
namespace {

using data_writer::DataFileError;
using data_writer::WriteDataFile;
using data_writer::WriteDataFileAtomically;
using data_writer::WriteStats;

// The caller must keep at + count within the file: the iterators are not checked, so a range past
// the end would read outside the string.
bool all_zero(const std::string& file, std::size_t at, std::size_t count) {
    return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c == 0; });
}

// The seven records of small_source take 14 bytes each after a 16-byte head, so the section is 16
// + 98 = 114 bytes long. It starts at byte 16 of the file, which puts the records themselves at
// bytes 32 to 129. The byte ranges tested for zero leave gaps on purpose: bytes 4 to 7 and 20 to
// 23, for instance, are skipped because they may hold values.
TEST(DataFileWriter, LaysOutTheRegionsWithZerosWhereNothingIsRead) {
    WriteStats stats;
    const std::string file = WriteDataFile(small_source(), &stats);
    const Layout layout = layout_of(file);
    EXPECT_EQ(get_u16(file, 0), 22);
    // Sixteen bytes follow the content. All but the two at content_length + 2 are expected to be
    // zero by the checks below.
    EXPECT_EQ(file.size(), layout.content_length + 16);
    EXPECT_EQ(stats.file_size, file.size());
    EXPECT_EQ(layout.records_length, 16u + 14u * 7u);
    EXPECT_EQ(layout.dictionary_length % 2, 0u);
    EXPECT_TRUE(all_zero(file, 2, 2));
    EXPECT_TRUE(all_zero(file, 8, 12));
    EXPECT_TRUE(all_zero(file, 24, 8));
    EXPECT_TRUE(all_zero(file, layout.dictionary, 4));
    EXPECT_TRUE(all_zero(file, layout.content_length, 2));
    EXPECT_TRUE(all_zero(file, layout.content_length + 4, 12));

    // Recomputing the check word on a copy must change nothing. If the writer summed a different
    // range or stored the sum elsewhere, the copy would differ from the original.
    std::string refixed = file;
    fix_check_word(refixed);
    EXPECT_EQ(refixed, file) << "the check word is the content's sum";

    // Records come out in ascending order of code, whatever order they went in.
    std::uint32_t previous = 0;
    // The walk goes in steps of one record, from the first record to the section's end. The first
    // has no predecessor and is exempt; for the others the comparison is strict, so two equal
    // codes in a row would fail as well.
    for (std::size_t at = 32; at < 16 + layout.records_length; at += 14) {
        EXPECT_TRUE(at == 32 || get_u32(file, at) > previous);
        previous = get_u32(file, at);
    }
}

TEST(DataFileWriter, SameSourceGivesTheSameBytesInAnyRecordOrder) {
    DataFileSource shuffled = small_source();
    std::reverse(shuffled.records.begin(), shuffled.records.end());
    // Reversing alone would still leave a regular order. With the records numbered 1 to 7 as they
    // stood, the reversal gives 7 6 5 4 3 2 1 and the rotation by three then gives 4 3 2 1 7 6 5.
    std::rotate(shuffled.records.begin(), shuffled.records.begin() + 3, shuffled.records.end());
    // Two runs on equal sources must agree byte for byte, which would fail if the output depended
    // on addresses, hash order or bytes that were never set.
    EXPECT_EQ(WriteDataFile(small_source()), WriteDataFile(small_source()));
    EXPECT_EQ(WriteDataFile(shuffled), WriteDataFile(small_source()));
}

TEST(DataFileWriter, RejectsWhatTheFormatCannotHold) {
    DataFileSource duplicate = small_source();
    // Code 0x0029 is already in small_source. The names differ from the existing ones, so it is
    // the repeated code alone that must be refused, not a repeated record.
    duplicate.records.push_back({0x0029, 0, 1, u"again", u"again"});
    EXPECT_THROW(WriteDataFile(duplicate), DataFileError);

    // The limit is inclusive: a name of exactly kLongestName units is written and comes back at
    // its full length, so the length stored with it has not overflowed.
    DataFileSource longest;
    longest.records.push_back({0x41, 0, 1, std::u16string(data_writer::kLongestName, u'a'), u""});
    BufferTable loaded(WriteDataFile(longest));
    EXPECT_EQ(first_name_of(loaded.table(), 0x41).size(), data_writer::kLongestName);

    // The first name stays at the permitted length and only the second goes one unit over. The
    // exception therefore shows that the limit is applied to second names too.
    DataFileSource too_long = longest;
    too_long.records[0].second_name = std::u16string(data_writer::kLongestName + 1, u'b');
    EXPECT_THROW(WriteDataFile(too_long), DataFileError);
}

// Every name comes back exactly as it went in, in whichever form it was
// stored, including names a word list could not give back.
TEST(DataFileWriter, NamesRoundTripThroughTheReader) {
    // A word list joins its words with single blanks, so names with leading, trailing or doubled
    // blanks cannot be rebuilt from one. The others mix words that recur, such as "left" and
    // "paren", with accented letters and surrogate pairs at either end of a name.
    const std::u16string names[] = {
        u"",
        u" ",
        u"  ",
        u"a  b",
        u" lead",
        u"trail ",
        u"x",
        u"x y",
        u"under_score",
        u"left paren",
        u"left",
        u"paren left",
        u"left left",
        u"\u00E9l\u00E8ve left",
        u"\xD83D\xDE00 smile",
        u"smile \xD83D\xDE00",
        u"left paren ",
    };
    DataFileSource source;
    std::uint32_t code = 0x100;
    for (const std::u16string& name : names) {
        // The second name is taken five places further on, wrapping round the 17 names. Code 0x100
        // pairs names 0 and 5, and code 0x10C pairs names 12 and 0, since (12 + 5) % 17 = 0. Each
        // name is thus tested once as a first name and once as a second name.
        source.records.push_back({code, 0, 1, name, names[(code - 0x100 + 5) % std::size(names)]});
        ++code;
    }
    BufferTable loaded(WriteDataFile(source));
    // A table that is not ready finds no records, so going on would only bury the real failure
    // under one mismatch per name.
    ASSERT_EQ(loaded.table().status, TableReady);
    for (const DataFileRecord& record : source.records) {
        SCOPED_TRACE(escaped(record.first_name));
        EXPECT_EQ(escaped(first_name_of(loaded.table(), record.code)), escaped(record.first_name));
        EXPECT_EQ(escaped(second_name_of(loaded.table(), record.code)),
                  escaped(record.second_name));
    }
}

TEST(DataFileWriter, IdenticalNamesShareOneEntry) {
    // The three records repeat names in the three ways that matter: within one record, between the
    // first names of two records, and between the second name of one record and the first name of
    // another.
    DataFileSource source;
    source.records = {{0x41, 0, 1, u"same", u"same"},
                      {0x42, 0, 1, u"same", u"other"},
                      {0x43, 0, 1, u"other", u"third"}};
    WriteStats stats;
    const std::string file = WriteDataFile(source, &stats);
    // In a 14-byte record the offset of the first name is at byte 6 and that of the second at byte
    // 10, four bytes each. Equal offsets mean that one entry serves both names.
    const auto first = [&](std::uint32_t c) { return get_u32(file, record_offset(file, c) + 6); };
    const auto second = [&](std::uint32_t c) { return get_u32(file, record_offset(file, c) + 10); };
    EXPECT_EQ(first(0x41), second(0x41));
    EXPECT_EQ(first(0x41), first(0x42));
    EXPECT_EQ(second(0x42), first(0x43));
    EXPECT_NE(first(0x43), second(0x43));
    // Six names go in but only "same", "other" and "third" are distinct.
    EXPECT_EQ(stats.name_entries, 3u);
    // Three literals of 1 + 4, 1 + 5 and 1 + 5 units.
    const Layout layout = layout_of(file);
    // The name pool runs up to the end of the content, so its size is a difference of two offsets.
    // The literals take 5 + 6 + 6 = 17 units of two bytes, 34 bytes in all, which leaves no room
    // for a second copy of a name.
    EXPECT_EQ(layout.content_length - layout.name_pool, 2u * 17u);
}

// The dictionary is kept only where it makes the file smaller, and the
// savings reported are the bytes of the all-literal names against the
// dictionary's words and the name entries actually written.
// Neighbouring words that enough names share become one piece, most
// frequent pair first; the pieces always join back into the name, and a
// name a word list cannot give back has none.
TEST(PhrasePieces, JoinsTheNeighboursThatEnoughNamesShare) {
    // The last two names are the edge cases: one opens with two blanks, which splitting into words
    // would lose, and the other has no neighbouring words to join.
    const std::vector<std::u16string> names = {
        u"thumbs up: medium skin tone",
        u"thumbs down: medium skin tone",
        u"ok hand: dark skin tone",
        u"wave: light skin tone",
        u"  two blanks",
        u"lone",
    };
    const data_writer::Pieces pieces = data_writer::PhrasePieces(names, 2);
    ASSERT_EQ(pieces.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A name without pieces is passed over here; the expectation on the fifth name below
        // checks that it is indeed the one left out.
        if (!pieces[i]) continue;
        std::u16string joined;
        for (const std::u16string& piece : *pieces[i]) {
            // The blank goes before every piece but the first, which is how a word list is read
            // back.
            joined += (joined.empty() ? u"" : u" ") + piece;
        }
        EXPECT_EQ(joined, names[i]) << i;
    }
    // "skin tone" is in four names, "medium skin tone" in two, "thumbs" in
    // two but before different words.
    EXPECT_EQ(*pieces[0], (std::vector<std::u16string>{u"thumbs", u"up:", u"medium skin tone"}));
    // "dark" stands before "skin tone" in this name only, below the threshold of two, so it stays
    // a piece of its own.
    EXPECT_EQ(*pieces[2], (std::vector<std::u16string>{u"ok", u"hand:", u"dark", u"skin tone"}));
    EXPECT_FALSE(pieces[4].has_value());
    EXPECT_EQ(*pieces[5], std::vector<std::u16string>{u"lone"});
    // With a higher threshold only the pair of four places is joined.
    EXPECT_EQ(*data_writer::PhrasePieces(names, 3)[0],
              (std::vector<std::u16string>{u"thumbs", u"up:", u"medium", u"skin tone"}));
    // "skin tone" occurs in four names, so a threshold of five joins nothing and each word remains
    // separate.
    EXPECT_EQ(*data_writer::PhrasePieces(names, 5)[0],
              (std::vector<std::u16string>{u"thumbs", u"up:", u"medium", u"skin", u"tone"}));
}

// A companion file's names are stored through phrases, and read back whole.
TEST(PhrasePieces, CompanionNamesAreStoredThroughPhrases) {
    data_writer::CompanionSource source;
    const char16_t* tones[] = {u"light", u"medium-light", u"medium", u"medium-dark", u"dark"};
    std::uint32_t base = 0x1F44A;
    for (const char16_t* person : {u"oncoming fist", u"raised fist", u"thumbs up", u"waving hand",
                                   u"clapping hands", u"thumbs down", u"ok hand", u"index up"}) {
        // Eight subjects with five tones each give 40 sequences. The subjects take consecutive
        // codes from 0x1F44A to 0x1F451, and each sequence is a subject's code followed by one of
        // the codes 0x1F3FB to 0x1F3FF.
        for (std::uint32_t t = 0; t < 5; ++t) {
            const std::u16string name = std::u16string(person) + u": " + tones[t] + u" skin tone";
            source.sequences.push_back({{base, 0x1F3FB + t}, 4, 10, name, name});
        }
        ++base;
    }
    data_writer::CompanionStats stats;
    const std::string file = data_writer::WriteCompanionFile(source, &stats);
    EXPECT_GT(stats.dictionary_savings, 0u);
    // Both names of a sequence are the same text, so the 40 sequences have 40 distinct names. The
    // count shows that each is stored once and that none fell back to a literal.
    EXPECT_EQ(stats.word_list_entries, 40u);
    const CompanionOpening opened =
        OpenCompanionBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    ASSERT_NE(opened.file, nullptr);
    for (const data_writer::SequenceRecord& record : source.sequences) {
        // The sequence is spelled out in UTF-16. The high surrogates can be constants because the
        // subjects all lie in 0x1F400 to 0x1F7FF and the tones in 0x1F000 to 0x1F3FF. The low ten
        // bits give the low surrogate: 0x1F44A becomes D83D DC4A and 0x1F3FB becomes D83C DFFB. A
        // subject outside that block would need another high surrogate.
        const std::u16string text = {static_cast<char16_t>(0xD83D),
                                     static_cast<char16_t>(0xDC00 + (record.codes[0] & 0x3FF)),
                                     static_cast<char16_t>(0xD83C),
                                     static_cast<char16_t>(0xDC00 + (record.codes[1] & 0x3FF))};
        SequenceMatch match;
        ASSERT_TRUE(FindLongestSequence(*opened.file, text.data(), text.size(), &match));
        // The length is asked for first because the copy writes into a buffer that must already be
        // large enough.
        std::u16string name(SequenceNameLength(*opened.file, match), u'\0');
        CopySequenceName(*opened.file, match, name.data());
        EXPECT_EQ(escaped(name), escaped(record.first_name));
    }
    DestroyCompanionFile(opened.file);
}

TEST(DataFileWriter, UsesTheDictionaryOnlyWhereItSaves) {
    struct Case {
        const char* description;
        std::vector<std::u16string> names;
        std::size_t dictionary_words;
    };
    // In the first case the literals take 11 + 12 + 13 + 14 = 50 units, while four words of 5 + 6
    // + 6 + 8 and four lists of 3 take 37. In the second the literals take 14 + 17 = 31 units, but
    // the words and lists would need 26 + 6 = 32, so nothing is kept. In the last, "seven" costs 6
    // units as a literal and 8 as a word with its list.
    const Case cases[] = {
        {"shared words", {u"left paren", u"right paren", u"left bracket", u"right bracket"}, 4},
        {"a word used by one short name costs more than it saves",
         {u"question mark", u"exclamation mark"},
         0},
        {"single letters", {u"a", u"b", u"a b"}, 0},
        {"a word costing more than its one name saves is left out",
         {u"digit zero", u"digit one", u"digit two", u"seven"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        DataFileSource source;
        std::uint32_t code = 0x30;
        for (const std::u16string& name : c.names)
            source.records.push_back({code++, 0, 1, name, name});
        WriteStats stats;
        const std::string file = WriteDataFile(source, &stats);
        const Layout layout = layout_of(file);
        EXPECT_EQ(stats.dictionary_words, c.dictionary_words);
        EXPECT_EQ(word_entries(file).size(), c.dictionary_words);

        std::size_t literal_bytes = 0;
        // A literal is one head unit followed by the name's units. Each name is counted once
        // although it is both names of its record, because identical names share an entry.
        for (const std::u16string& name : c.names) literal_bytes += 2 * (name.size() + 1);
        // The 8 bytes taken off are the dictionary's own head, which is there even when it holds
        // no words. With no words kept, what was written equals the literals and the savings come
        // to 0.
        const std::size_t written =
            (layout.dictionary_length - 8) + (layout.content_length - layout.name_pool);
        EXPECT_EQ(stats.dictionary_savings, literal_bytes - written);
        EXPECT_EQ(stats.dictionary_savings > 0, c.dictionary_words > 0);

        BufferTable loaded(file);
        for (const DataFileRecord& record : source.records) {
            EXPECT_EQ(escaped(first_name_of(loaded.table(), record.code)),
                      escaped(record.first_name));
        }
    }
}

// Word indices are 16-bit: when the words worth keeping exceed the first
// 65,536 units of the section, the rest are left out and their names stored
// as literals.
TEST(DataFileWriter, KeepsEveryWordWithinReachOfAnIndex) {
    DataFileSource source;
    std::uint32_t code = 0;
    // Each word takes 41 units with its count, so 2,000 of them need 82,000 units, more than a
    // 16-bit index can reach. Each is still worth keeping: two literals of 45 units become one
    // word of 41 and two lists of 3.
    for (int i = 0; i < 2000; ++i) {
        std::u16string word(40, u'a');
        // The number is written lowest digit first, so 1234 gives a word starting "4321". Four
        // digits are enough to keep all 2,000 words distinct.
        for (int digit = 0, n = i; digit < 4; ++digit, n /= 10) word[digit] = u'0' + n % 10;
        source.records.push_back({code++, 0, 1, word + u" one", word + u" two"});
    }
    WriteStats stats;
    const std::string file = WriteDataFile(source, &stats);
    EXPECT_GT(stats.dictionary_words, 1000u);
    // There are 2,002 candidates, the 2,000 long words plus "one" and "two". Staying below that
    // shows that some were left out; the lower bound shows that the writer did not give up on the
    // dictionary altogether.
    EXPECT_LT(stats.dictionary_words, 2002u);
    for (std::size_t entry : word_entries(file)) {
        // An index counts two-byte units from the start of the dictionary section, and only the
        // start of a word has to be within its reach.
        EXPECT_LE((entry - layout_of(file).dictionary) / 2, 0xFFFFu);
    }
    BufferTable loaded(file);
    ASSERT_EQ(loaded.table().status, TableReady);
    for (const DataFileRecord& record : source.records) {
        ASSERT_EQ(first_name_of(loaded.table(), record.code), record.first_name);
        ASSERT_EQ(second_name_of(loaded.table(), record.code), record.second_name);
    }
}

TEST(DataFileWriter, WritesAtomicallyOrNotAtAll) {
    TempFolder folder;
    const auto target = folder / "Chr00001.udt";
    // Lists everything in the folder, subfolders included, so a temporary file left behind makes
    // the comparison fail just as a missing target does.
    const auto only_target = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            found.push_back(entry.path().filename());
        }
        return found == std::vector<std::filesystem::path>{"Chr00001.udt"};
    };

    WriteDataFileAtomically(small_source(), target);
    EXPECT_EQ(read_file(target), small_file());
    EXPECT_TRUE(only_target());

    DataFileSource other;
    other.records.push_back({0x41, 0, 1, u"a", u"a"});
    WriteDataFileAtomically(other, target);
    EXPECT_EQ(read_file(target), WriteDataFile(other)) << "an existing file is replaced";
    EXPECT_TRUE(only_target());

    // The same record twice makes the source invalid while the target already holds a good file,
    // so the test can see whether that file survives.
    DataFileSource duplicate = other;
    duplicate.records.push_back(other.records[0]);
    EXPECT_THROW(WriteDataFileAtomically(duplicate, target), DataFileError);
    EXPECT_EQ(read_file(target), WriteDataFile(other)) << "a failed write leaves the old file";
    EXPECT_TRUE(only_target());

    // The parent folder does not exist. The error must arrive as a DataFileError like the others,
    // and the listing afterwards shows that the folder was not created on the way.
    EXPECT_THROW(WriteDataFileAtomically(other, folder / "missing" / "Chr00001.udt"),
                 DataFileError);
    EXPECT_TRUE(only_target());
}

}  // namespace
}  // namespace nrv::test
