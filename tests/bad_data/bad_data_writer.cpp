// Writes the known-bad character data files: bad_data_writer <folder> puts
// every file, and a README listing them, into <folder>.  Each file is a small
// valid file from the data-file writer with one fault patched in; the
// committed files under tests/bad_data/files were written by this program.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using nrv::data_writer::DataFileSource;
using nrv::data_writer::WriteDataFile;
using nrv::test::fix_check_word;
using nrv::test::get_u16;
using nrv::test::get_u32;
using nrv::test::Layout;
using nrv::test::layout_of;
using nrv::test::put_u16;
using nrv::test::put_u32;

constexpr std::uint8_t C = 0x01;  // CapitalFlag
constexpr std::uint8_t N = 0x04;  // NameFlag

// ---- bytes -------------------------------------------------------------------

// Cuts the content to `content` bytes and gives it a new trailer, with the
// content length and check word to match: the file then passes the size and
// check-word tests whatever its regions say.
std::string cut_content(const std::string& f, std::size_t content) {
    // The old trailer falls away with the cut, since content never exceeds the content length, and
    // 16 zero bytes take its place. The length goes in before fix_check_word, which comes last so
    // that the check word matches the finished bytes.
    std::string cut = f.substr(0, content) + std::string(16, '\0');
    put_u32(cut, 4, static_cast<std::uint32_t>(content));
    fix_check_word(cut);
    return cut;
}

// A 16-byte file head and a 16-byte records head come before the records of 14 bytes each, so
// record 2 starts at byte 60. Nothing checks index against the record count; that is up to the
// caller.
std::size_t record_at(std::size_t index) {
    return 32 + 14 * index;
}

// The record offset of code, which must be there.
std::size_t record_of(const std::string& f, std::uint32_t code) {
    // The search goes through every record instead of halving the range, so it does not depend on
    // the records being in order of code.
    const Layout l = layout_of(f);
    for (std::size_t i = 0; i < l.record_count; ++i) {
        if (get_u32(f, record_at(i)) == code) return record_at(i);
    }
    // Reached when a patch names a code that base_source does not hold; main reports the message
    // and ends with 1.
    throw std::logic_error("no record of that code");
}

std::size_t first_name_entry(const std::string& f, std::uint32_t code) {
    // The field at byte 6 of a record counts 16-bit units from the start of the name pool, so it
    // is doubled to get a byte offset: 3 means name_pool + 6. Widening to size_t comes before the
    // doubling, so that where size_t has 64 bits a large offset does not wrap.
    return layout_of(f).name_pool + 2 * std::size_t{get_u32(f, record_of(f, code) + 6)};
}

// ---- the base file -------------------------------------------------------------

// Names that share words, so that the writer stores word lists, beside
// literals, a capital, a digit, the default pseudo-code and an empty name.
DataFileSource base_source() {
    DataFileSource source;
    // The records stand in ascending order of code, from 0x20 to 0x10000. Some patches pick
    // records by index, such as swapped_records(1, 4) for '(' and 'A', so adding or removing a
    // record here can change which ones they hit.
    source.records = {
        {u' ', N, 0, u"space", u"blank"},
        {u'(', N, 8, u"left paren", u"paren"},
        {u')', N, 8, u"right paren", u"paren paren"},
        {u'1', 0, 3, u"one", u"digit one"},
        {u'A', C | N, 2, u"a", u"capital a"},
        {u'a', 0, 2, u"a", u""},
        {0x10000, N, 1, u"other_character", u"other"},
    };
    return source;
}

constexpr std::uint32_t kWordListCode = u'(';  // its first name is a word list
constexpr std::uint32_t kLiteralCode = u'A';   // its first name is a literal

// The patches below rely on the writer's choices for the base source.
const std::string& base() {
    // The file is built on the first call and kept, so all patches start from the same bytes.
    // Callers must copy it before they change anything. bad_files() calls this first, so a failure
    // in the check below stops the run before any data file is written.
    static const std::string file = [] {
        std::string f = WriteDataFile(base_source());
        const Layout l = layout_of(f);
        // The patches need at least one word behind the dictionary's 8-byte head, a first name
        // whose head has the top bit clear (a word list), one whose head has it set (a literal),
        // and a first word that is not empty. Heads hold the count plus one, so 2 is the smallest
        // head of a word with text.
        if (l.dictionary_length <= 8 || get_u16(f, first_name_entry(f, kWordListCode)) >= 0x8000 ||
            get_u16(f, first_name_entry(f, kLiteralCode)) < 0x8000 ||
            get_u16(f, l.dictionary + 8) < 2) {
            throw std::logic_error(
                "the writer stored the base names differently; adjust the patches");
        }
        return f;
    }();
    return file;
}

std::string with_first_name_head(std::uint32_t code, std::uint16_t head) {
    std::string f = base();
    // Only the head changes; the units behind it stay, so the new count no longer agrees with what
    // follows. Any record whose name offset points to the same entry gets the changed head too.
    put_u16(f, first_name_entry(f, code), head);
    fix_check_word(f);
    return f;
}

std::string with_first_name_offset(std::uint32_t offset) {
    std::string f = base();
    // This patches the offset inside the record, in units from the pool's start, and leaves the
    // pool alone. The second name of the same record keeps its good offset.
    put_u32(f, record_of(f, kLiteralCode) + 6, offset);
    fix_check_word(f);
    return f;
}

// The first word index of the word list of kWordListCode's first name.
std::string with_first_word_index(std::uint16_t index) {
    std::string f = base();
    // The 2 bytes skipped are the list's head. The index counts units from the start of the
    // dictionary, whose head fills units 0 to 3, so 4 is the first word.
    put_u16(f, first_name_entry(f, kWordListCode) + 2, index);
    fix_check_word(f);
    return f;
}

// The position is a byte offset from the start of the file, such as 20 for the records length or
// dict + 4 for the dictionary length. The file keeps its size and the check word is renewed, so
// the patched value is the only fault.
std::string with_u32(std::size_t at, std::uint32_t value) {
    std::string f = base();
    put_u32(f, at, value);
    fix_check_word(f);
    return f;
}

std::string swapped_records(std::size_t a, std::size_t b) {
    std::string f = base();
    // The first record is saved because the next line overwrites it. Both pieces are 14 bytes, so
    // nothing else moves, and each code keeps its flags and names: only the order is wrong.
    const std::string first = f.substr(record_at(a), 14);
    f.replace(record_at(a), 14, f.substr(record_at(b), 14));
    f.replace(record_at(b), 14, first);
    fix_check_word(f);
    return f;
}

// ---- the largest counts ------------------------------------------------------

struct RawRecord {
    // The fields follow the order in which assemble writes them, at bytes 0, 4, 5, 6 and 10 of the
    // 14-byte record.
    std::uint32_t code;
    std::uint8_t flags;
    std::uint8_t char_class;
    // Name offsets count units from the start of the name pool. An offset of 0 is the first entry
    // there, not a sign for a missing name; long_word_list uses it for its only name.
    std::uint32_t first_name;
    std::uint32_t second_name;
};

// A file from its parts, laid out as the format says; the word entries and
// name entries are given as units.
std::string assemble(const std::vector<RawRecord>& records, const std::u16string& words,
                     const std::u16string& names) {
    // These zero bytes are the file head and the records head together. The content length at byte
    // 4 stays zero until all regions have been added and the size is known.
    std::string f(32, '\0');
    put_u16(f, 0, 22);
    // The records length includes its own 16-byte head: four records give 16 + 56 = 72.
    put_u32(f, 20, static_cast<std::uint32_t>(16 + 14 * records.size()));
    for (const RawRecord& r : records) {
        std::string record(14, '\0');
        put_u32(record, 0, r.code);
        record[4] = static_cast<char>(r.flags);
        record[5] = static_cast<char>(r.char_class);
        put_u32(record, 6, r.first_name);
        put_u32(record, 10, r.second_name);
        f += record;
    }
    std::string dictionary(8, '\0');
    // The dictionary length also includes its head, and words is counted in units of two bytes:
    // 65,537 units give 8 + 131,074 = 131,082.
    put_u32(dictionary, 4, static_cast<std::uint32_t>(8 + 2 * words.size()));
    f += dictionary;
    // The words must go out before the names, because the name pool begins where the dictionary
    // length says the dictionary ends. Units are stored low byte first, so 0x8002 becomes 02 80.
    for (const std::u16string* units : {&words, &names}) {
        for (char16_t unit : *units) {
            f.push_back(static_cast<char>(unit & 0xFF));
            f.push_back(static_cast<char>(unit >> 8));
        }
    }
    // The size is taken before the trailer is added, because the content length leaves those 16
    // bytes out. The check word lies in the trailer and can only be set once that is there.
    put_u32(f, 4, static_cast<std::uint32_t>(f.size()));
    f += std::string(16, '\0');
    fix_check_word(f);
    return f;
}

// A literal of the longest length, a word of the longest length, a list of
// the most words, and a list of the most words that names the longest word
// every time, which would come out at some two thousand million units.
std::string largest_counts() {
    // Word indices count units from the dictionary's start. The head fills units 0 to 3, and "w"
    // with its own head takes 4 and 5, so the longest word begins at 6. A change to words below
    // must be matched here.
    constexpr char16_t kShortWord = 4;    // "w", right after the dictionary's head
    constexpr char16_t kLongestWord = 6;  // 65,534 units of 'w'
    // The head of a word holds its length plus one: 2 for the single unit of "w", and 65535, the
    // largest value of a unit, for 65,534 units.
    std::u16string words = {2, u'w', 65535};
    words.append(65534, u'w');

    std::u16string names = {0x8002, u'w'};
    // Each offset is the size of the pool just before its entry is added, so it points at the
    // entry's head. The four entries start at 0, 2, 32,769 and 32,771, and the last list at
    // 65,538, which already needs more than 16 bits.
    const auto literal = static_cast<std::uint32_t>(names.size());
    // The top bit marks a literal and the other 15 bits hold the count plus one: 0x7FFF stands for
    // 32,766 units.
    names.push_back(0xFFFF);
    names.append(32766, u'l');
    const auto one_longest_word = static_cast<std::uint32_t>(names.size());
    names += {2, kLongestWord};
    const auto most_short_words = static_cast<std::uint32_t>(names.size());
    // 32767 is the largest head that still has the top bit clear; one more would turn the list
    // into a literal.
    names.push_back(32767);
    names.append(32766, kShortWord);
    const auto most_longest_words = static_cast<std::uint32_t>(names.size());
    // Decoded in full, this name has 32,766 times 65,534 units and 32,765 separators between the
    // words, 2,147,319,809 units in all, just under 2 to the power of 31.
    names.push_back(32767);
    names.append(32766, kLongestWord);

    // The codes must ascend for the file to be in order. The last record uses the huge list for
    // both of its names, so either lookup meets it.
    return assemble({{u'L', N, 8, literal, 0},
                     {u'M', N, 8, most_short_words, 0},
                     {u'W', N, 8, one_longest_word, 0},
                     {u'X', C | N, 8, most_longest_words, most_longest_words}},
                    words, names);
}

// A good file among the bad: a word list of three words of 30,000 units
// each, 'a', 'b' and 'c', which names 90,002 units, more than any single
// word or literal can hold.  It is legal, and comes out whole.
std::string long_word_list() {
    constexpr std::size_t kWordUnits = 30000;
    std::u16string words;
    // The head 4 stands for three words, as the count is stored plus one.
    std::u16string names = {4};
    for (char16_t letter : {u'a', u'b', u'c'}) {
        // The index is taken before the word is added, which gives 4, 30,005 and 60,006. The last
        // one must stay below 65,536, so much longer words would not fit this layout.
        names.push_back(static_cast<char16_t>(4 + words.size()));  // after the dictionary's head
        words.push_back(static_cast<char16_t>(kWordUnits + 1));
        words.append(kWordUnits, letter);
    }
    return assemble({{u'N', N, 8, 0, 0}}, words, names);
}

// ---- the list ------------------------------------------------------------------

struct BadFile {
    // The name serves as the file name inside the folder and as the first column of the README
    // table. The fault fills the second column, so a '|' in it would split the cell.
    const char* name;
    const char* fault;
    // Makes the bytes of the file; main calls it only when that file's turn comes.
    std::function<std::string()> make;
};

std::vector<BadFile> bad_files() {
    // All positions come from the layout of the unpatched base file. The lambdas below capture
    // them by value, because they run after this function has returned.
    const Layout l = layout_of(base());
    const std::size_t L = l.content_length;
    const std::size_t R = l.records_length;
    const std::size_t dict = l.dictionary;
    const std::size_t pool = l.name_pool;
    // Given a size, this returns a maker that keeps that many bytes of the base file. The content
    // length is left as it was, so it no longer fits the size of the file.
    auto truncated = [](std::size_t size) { return [size] { return base().substr(0, size); }; };
    auto cut = [](std::size_t content) {
        return [content] { return cut_content(base(), content); };
    };

    return {
        // Truncated at every region boundary: the size test fails.
        {"truncated_to_nothing.udt", "an empty file: it cannot even be mapped", truncated(0)},
        {"truncated_in_file_head.udt", "8 bytes: the content length is cut", truncated(8)},
        {"truncated_after_file_head.udt", "the 16-byte file head alone", truncated(16)},
        {"truncated_after_records_head.udt", "the file head and the records head", truncated(32)},
        {"truncated_after_first_record.udt", "cut after the first record", truncated(32 + 14)},
        {"truncated_at_records_end.udt", "cut where the dictionary would begin", truncated(16 + R)},
        {"truncated_after_dictionary_head.udt", "cut after the dictionary's head",
         truncated(dict + 8)},
        {"truncated_at_name_pool.udt", "cut where the name pool begins", truncated(pool)},
        {"truncated_before_trailer.udt", "the whole content without its trailer", truncated(L)},
        {"truncated_in_trailer.udt", "cut inside the trailer, after the check word",
         truncated(L + 8)},
        {"truncated_by_one_byte.udt", "one byte short of content length + 16", truncated(L + 15)},
        // Cut, but with a new trailer and content length: the regions reach out.
        {"cut_in_records_head_reframed.udt", "content of 24 bytes: the records length is cut",
         cut(24)},
        {"cut_in_records_reframed.udt", "content ends inside the records", cut(32 + 14 + 7)},
        {"cut_at_records_end_reframed.udt", "content ends where the dictionary would begin",
         cut(16 + R)},
        {"cut_in_dictionary_head_reframed.udt", "content ends inside the dictionary's head",
         cut(dict + 6)},
        {"cut_in_dictionary_reframed.udt", "content ends inside the dictionary's words",
         cut(dict + 10)},
        {"cut_at_name_pool_reframed.udt", "content ends where the name pool begins: no names",
         cut(pool)},
        {"cut_in_name_pool_reframed.udt", "content ends a few units into the name pool",
         cut(pool + 6)},
        // Lengths that wrap in 32 bits.
        {"content_length_wraps.udt", "content length 0xFFFFFFFF in a 15-byte file: +16 wraps to 15",
         [] {
             std::string f = base().substr(0, 15);
             // No check word is set here, because 15 bytes leave no room for a trailer.
             put_u32(f, 4, 0xFFFFFFFF);
             return f;
         }},
        {"records_length_wraps.udt", "records length 0xFFFFFFF8: the dictionary offset wraps to 8",
         [] { return with_u32(20, 0xFFFFFFF8); }},
        {"records_length_largest.udt", "records length 0xFFFFFFFF",
         [] { return with_u32(20, 0xFFFFFFFF); }},
        {"dictionary_length_wraps.udt",
         "dictionary length that wraps the name pool round to offset 40, inside the records",
         [dict] {
             // The sum with dict is 0x100000000 + 40, which leaves 40 in 32 bits. With a
             // dictionary at 130, for example, the value written is 0xFFFFFFA6. The constant is
             // wider than 32 bits, so the subtraction does not wrap before the cast.
             return with_u32(dict + 4, static_cast<std::uint32_t>(0x100000000 - dict + 40));
         }},
        {"dictionary_length_largest.udt", "dictionary length 0xFFFFFFFF",
         [dict] { return with_u32(dict + 4, 0xFFFFFFFF); }},
        {"name_offset_wraps.udt", "name offset 0x80000000: twice it wraps to the pool's start",
         [] { return with_first_name_offset(0x80000000); }},
        // Regions overlapping one another or reaching outside the content.
        {"records_length_zero.udt", "records length 0: shorter than its own head",
         [] { return with_u32(20, 0); }},
        {"records_length_under_head.udt", "records length 8: shorter than its own head",
         [] { return with_u32(20, 8); }},
        {"records_past_content.udt", "records length as long as the whole content",
         [L] { return with_u32(20, static_cast<std::uint32_t>(L)); }},
        {"dictionary_length_zero.udt", "dictionary length 0: shorter than its head",
         [dict] { return with_u32(dict + 4, 0); }},
        {"dictionary_length_under_head.udt", "dictionary length 4: shorter than its head",
         [dict] { return with_u32(dict + 4, 4); }},
        {"dictionary_past_content.udt", "dictionary length one unit past the content",
         [dict, L] { return with_u32(dict + 4, static_cast<std::uint32_t>(L - dict + 2)); }},
        {"dictionary_overlaps_records.udt",
         "records length of two records: the dictionary begins over the third, its length "
         "patched so that the name pool stays where it was",
         [pool] {
             std::string f = base();
             // This is where a reader finds the dictionary if it believes in two records: byte 60,
             // the start of the third. The length written at byte 64 replaces that record's flags,
             // class and the low half of its first name offset.
             const std::size_t moved = 16 + 16 + 14 * 2;
             put_u32(f, 20, 16 + 14 * 2);
             put_u32(f, moved + 4, static_cast<std::uint32_t>(pool - moved));
             fix_check_word(f);
             return f;
         }},
        {"name_pool_overlaps_dictionary.udt",
         "dictionary length 12: the name pool begins inside it",
         [dict] { return with_u32(dict + 4, 12); }},
        {"name_pool_empty.udt", "dictionary reaching to the content's end: an empty name pool",
         [dict, L] { return with_u32(dict + 4, static_cast<std::uint32_t>(L - dict)); }},
        {"records_with_stray_bytes.udt",
         "records length 16 + 14 n + 5: five bytes after the records that are no record",
         [R] {
             std::string f = base();
             // The explicit 5 is needed because the literal contains zero bytes, at which a plain
             // C string would end. The dictionary and the pool move back by five bytes; name
             // offsets stay right, since they count from the pool's start.
             f.insert(16 + R, "\x41\x00\x00\x00\x04", 5);
             put_u32(f, 20, static_cast<std::uint32_t>(R + 5));
             // The size still includes the 16-byte trailer, which the content length must leave
             // out.
             put_u32(f, 4, static_cast<std::uint32_t>(f.size() - 16));
             fix_check_word(f);
             return f;
         }},
        // Records out of order.
        {"codes_unsorted.udt", "the second and the fifth record swapped",
         [] { return swapped_records(1, 4); }},
        {"codes_descending.udt", "every record in descending order of code",
         [l] {
             std::string f = base();
             // Records change places in pairs from both ends towards the middle. With seven
             // records these are 0 and 6, 1 and 5, 2 and 4, and record 3 stays.
             for (std::size_t i = 0; i < l.record_count / 2; ++i) {
                 const std::size_t j = l.record_count - 1 - i;
                 const std::string a = f.substr(record_at(i), 14);
                 f.replace(record_at(i), 14, f.substr(record_at(j), 14));
                 f.replace(record_at(j), 14, a);
             }
             fix_check_word(f);
             return f;
         }},
        {"codes_duplicate.udt", "the third record has the code of the second",
         [] { return with_u32(record_at(2), get_u32(base(), record_at(1))); }},
        {"codes_all_equal.udt", "every record has the code 0x41",
         [l] {
             std::string f = base();
             for (std::size_t i = 0; i < l.record_count; ++i) put_u32(f, record_at(i), 0x41);
             fix_check_word(f);
             return f;
         }},
        // Name offsets past the end of the name pool.
        {"name_offset_at_pool_end.udt", "a name offset exactly at the end of the name pool",
         [L, pool] { return with_first_name_offset(static_cast<std::uint32_t>((L - pool) / 2)); }},
        {"name_offset_on_last_unit.udt",
         "a name offset on the pool's last unit: the entry's head is there, its text is not",
         [L, pool] {
             std::string f = with_first_name_offset(static_cast<std::uint32_t>((L - pool) / 2 - 1));
             // The last unit becomes the head of a literal with four units of text, none of which
             // lie in the pool. This change comes after the helper set the check word, so it has
             // to be set again.
             put_u16(f, L - 2, 0x8000 | 5);
             fix_check_word(f);
             return f;
         }},
        {"name_offset_largest.udt", "name offset 0xFFFFFFFF",
         [] { return with_first_name_offset(0xFFFFFFFF); }},
        {"literal_past_pool.udt", "a literal whose count (0x7FFF) runs past the name pool",
         [] { return with_first_name_head(kLiteralCode, 0xFFFF); }},
        {"word_list_past_pool.udt", "a word list of 0x7FFE words in a small name pool",
         [] { return with_first_name_head(kWordListCode, 0x7FFF); }},
        // Word indices past the dictionary.
        {"word_index_largest.udt", "word index 0xFFFF, far past the dictionary",
         [] { return with_first_word_index(0xFFFF); }},
        {"word_index_at_dictionary_end.udt", "a word index exactly at the dictionary's end",
         [dict, pool] {
             // The length of the dictionary in units is the first index behind its last unit.
             return with_first_word_index(static_cast<std::uint16_t>((pool - dict) / 2));
         }},
        {"word_index_in_dictionary_head.udt", "word index 2: the dictionary length read as a word",
         [] { return with_first_word_index(2); }},
        {"word_index_mid_word.udt", "a word index into the middle of a word: text read as a count",
         [] { return with_first_word_index(4 + 1); }},
        {"word_count_past_dictionary.udt", "a word whose count (0xFFFF) runs past the dictionary",
         [dict] {
             std::string f = base();
             // The first word begins right behind the 8-byte head, so this replaces its count.
             put_u16(f, dict + 8, 0xFFFF);
             fix_check_word(f);
             return f;
         }},
        // Zero counts.
        {"no_records.udt", "records length 16: a file without records",
         [] { return WriteDataFile(DataFileSource{}); }},
        {"no_dictionary.udt", "dictionary length 8 and only literal names",
         [] {
             DataFileSource source;
             source.records = {{u'a', N, 8, u"x", u"y"}, {u'b', N, 8, u"", u"z"}};
             std::string f = WriteDataFile(source);
             // These names share no words, so the dictionary should hold its head alone. If the
             // writer ever stored a word here, the file would no longer show this case, and the
             // run stops instead.
             if (layout_of(f).dictionary_length != 8)
                 throw std::logic_error("dictionary not empty");
             return f;
         }},
        {"literal_count_zero.udt", "a literal whose first unit is 0x8000: count 0",
         [] { return with_first_name_head(kLiteralCode, 0x8000); }},
        {"word_list_count_zero.udt", "a word list whose first unit is 0: count 0",
         [] { return with_first_name_head(kWordListCode, 0); }},
        {"word_count_zero.udt", "a word whose count is 0",
         [dict] {
             std::string f = base();
             // A stored count includes one for the head, so 1 would already mean an empty word.
             // Taking that one off a 0 goes below zero.
             put_u16(f, dict + 8, 0);
             fix_check_word(f);
             return f;
         }},
        // The largest counts.
        {"largest_counts.udt",
         "a literal of 32,766 units, a word of 65,534 units, a list of 32,766 words, and a list "
         "of 32,766 times the longest word",
         largest_counts},
        {"long_word_list.udt",
         "no fault: a word list of three words of 30,000 units, a legal name of 90,002 units",
         long_word_list},
        // The frame's own tests.
        {"version_20.udt", "version 20", [] { return with_u32(0, 20); }},
        {"check_word_wrong.udt", "the check word one off",
         [L] {
             std::string f = base();
             // The check word is the 16-bit value at byte 2 of the trailer. Adding one gives a
             // different value even at 0xFFFF, which becomes 0. fix_check_word must not follow, as
             // it would undo the fault.
             put_u16(f, L + 2, static_cast<std::uint16_t>(get_u16(f, L + 2) + 1));
             return f;
         }},
        {"class_and_flags_out_of_range.udt",
         "classes 12 and 255, which have no column, and every flag bit set",
         [] {
             std::string f = base();
             // One 16-bit write sets the flags and the class together. The low byte comes first,
             // so 0x0CFF gives flags 0xFF and class 12.
             put_u16(f, record_of(f, u'(') + 4, 0x0CFF);
             put_u16(f, record_of(f, u'A') + 4, 0xFFFF);
             fix_check_word(f);
             return f;
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong number of arguments ends with 2, a failure while writing with 1.
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: bad_data_writer <folder>\n"
                     "writes the known-bad data files and their README into <folder>\n");
        return 2;
    }
    const fs::path folder(argv[1]);
    try {
        // Missing parent folders are made too, and a folder that exists already is no error. Files
        // of the same names are overwritten; others in it stay.
        fs::create_directories(folder);
        std::string readme =
            "# Known-bad data files\n\n"
            "Each file is a small valid data file with one fault patched in, except\n"
            "long_word_list.udt, a good file that tests a legal extreme. The test\n"
            "`BadDataFiles` loads every one, looks codes up, decodes every name and\n"
            "converts through it, and must see no fault. `bad_data_writer <folder>`\n"
            "(built with the tests) writes these files and this list again.\n\n"
            "| File | Fault |\n|---|---|\n";
        for (const BadFile& bad : bad_files()) {
            // The bytes are complete before the file is opened, so a maker that throws leaves no
            // empty file behind.
            const std::string bytes = bad.make();
            // Binary mode matters: in text mode Windows would put a carriage return before every
            // byte 0x0A and so change the data.
            std::ofstream out(folder / bad.name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffer, so a write that fails only then, as on a full disk,
            // still shows in the test below.
            out.close();
            if (!out) {
                std::fprintf(stderr, "bad_data_writer: cannot write %s\n",
                             (folder / bad.name).string().c_str());
                return 1;
            }
            readme += std::string("| ") + bad.name + " | " + bad.fault + " |\n";
        }
        // The README comes last, so a run that fails on a data file leaves the old list or none.
        std::ofstream out(folder / "README.md", std::ios::binary | std::ios::trunc);
        out << readme;
        if (!out) {
            std::fprintf(stderr, "bad_data_writer: cannot write the README\n");
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bad_data_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
