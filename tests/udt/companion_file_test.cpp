// The companion file: the longest match of a text's sequences with U+FE0F
// skipped and taken in, names and texts, the checks made when it is opened
// (each on a patched copy of a small good file), and the engine's opening
// of it beside the character data file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nrv_udt_engine.h"
#include "platform/allocator.h"
#include "plural_rule_text.h"
#include "support/file_bytes.h"
#include "support/fixture_data.h"
#include "support/temp_folder.h"
#include "udt/companion_file.h"
#include "udt/companion_format.h"
#include "udt/engine.h"

namespace nrv::test {
namespace {

namespace format = companion_format;

// Builds small companion files in memory, opens them and compares what lookups, texts, plural
// rules and checks give with the fixtures the files were made from. For the checks, the offset
// helpers find a region by adding up the counts in the head, a patch alters a few bytes, and
// fix_sum renews the check word so that the checks behind it are reached. The tests on a folder
// write such files out and open them by path or through the engine. Node numbers, counts and
// message texts in the cases rest on these exact fixtures, so a changed fixture means changed
// cases.
const std::vector<FixtureSequence>& fixture_sequences() {
    // The order here is not the file's order: the sequence of # stands first there. Man and woman
    // is the beginning of the family, and man technologist parts from them only at the fifth unit,
    // 0xDCBB against 0xDC69. A lookup therefore has to read on past a match and still remember it.
    static const std::vector<FixtureSequence> sequences = {
        {{0x1F44D, 0x1F3FD}, 0x04, 10, u"thumbs up: medium skin tone", {}},
        {{0x1F44D, 0x1F3FB}, 0x04, 10, u"thumbs up: light skin tone", u"thumbs up light"},
        {{0x0031, 0x20E3}, 0x04, 9, u"keycap: 1", {}},
        {{0x0023, 0x20E3}, 0x00, 9, u"keycap: #", {}},
        {{0x1F468, 0x200D, 0x1F4BB}, 0x04, 10, u"man technologist", {}},
        {{0x1F468, 0x200D, 0x1F469}, 0x04, 10, u"man and woman", {}},
        {{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}, 0x04, 10, u"family: man, woman, girl", {}},
        {{0x1F3F3, 0x200D, 0x1F308}, 0x04, 10, u"rainbow flag", {}},
        {{0x1F1FA, 0x1F1F8}, 0x04, 10, u"flag: United States", {}},
    };
    return sequences;
}

// The two grouping sizes differ, so a reader that swaps primary and secondary gives 2 and 3 and
// fails.
FixtureTexts fixture_texts() {
    return FixtureTexts{u"{count} times {name}", u".", u"point", u",", 3, 2};
}

std::string good_file() {
    return companion_file_bytes(fixture_sequences(), fixture_texts());
}

// Russian's three categories with forms of their own; "other" takes the
// template of every other count.
FixtureTexts plural_texts() {
    return FixtureTexts{u"{name}, {count} \u0440\u0430\u0437\u0430", {}, {}, {}, 0, 0};
}

// In these rules i is the integer part of the number and v the count of its visible fraction
// digits. 21 is "one" (21 % 10 = 1, 21 % 100 = 21), 11 is "many" (11 % 100 lies in 11..14), 24 is
// "few". 1.5 has v = 1, fits none of the three and takes the template of plural_texts. The forms
// stand in ascending order of category, which the checks demand.
const std::vector<FixturePlural>& plural_forms() {
    static const std::vector<FixturePlural> forms = {
        {"one", "v = 0 and i % 10 = 1 and i % 100 != 11", u"{name}, {count} \u0440\u0430\u0437"},
        {"few", "v = 0 and i % 10 = 2..4 and i % 100 != 12..14",
         u"{name}, {count} \u0440\u0430\u0437\u0430"},
        {"many", "v = 0 and i % 10 = 0 or v = 0 and i % 10 = 5..9 or v = 0 and i % 100 = 11..14",
         u"{count} \u0440\u0430\u0437 {name}"},
    };
    return forms;
}

std::string plural_file() {
    return companion_file_bytes(fixture_sequences(), plural_texts(), plural_forms());
}

// One sequence of the most units a sequence may have.
std::string longest_file() {
    // 255 equal units make a chain of 256 nodes, the root being node 0 and the last one node 255.
    // One more child would lie 256 units deep, which is what add_leaf_to_last_node makes of this
    // file.
    return companion_file_bytes({{std::vector<std::uint32_t>(255, 0x41), 0x04, 10, u"long", {}}});
}

// An opened file over bytes it does not own; both live as long as it.
struct Opened {
    std::string bytes;
    CompanionOpening opening;

    // The string is moved into the member first and opened there, since the opening keeps pointers
    // into these bytes. Opening the parameter instead would leave them pointing at a string that
    // is gone after the constructor.
    explicit Opened(std::string file) : bytes(std::move(file)) {
        opening =
            OpenCompanionBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // The body of a destructor runs before the members go, so the file is destroyed while its
    // bytes still exist. After a rejected opening the pointer passed here is null.
    ~Opened() { DestroyCompanionFile(opening.file); }
    // A copy would destroy the same file twice, and its bytes would lie at another address than
    // the one the file reads from. Deleting the copy also keeps the compiler from adding a move.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
};

// Asks for the length first and then fills a string of exactly that many units, so length and copy
// have to agree. A name that reads as malformed has length 0 and comes back as an empty string.
std::u16string name_of(const CompanionFile& file, const SequenceMatch& match) {
    std::u16string name(SequenceNameLength(file, match), u'\0');
    CopySequenceName(file, match, name.data());
    return name;
}

std::u16string text_of(const CompanionFile& file, CompanionText which) {
    std::u16string text(CompanionTextLength(file, which), u'\0');
    CopyCompanionText(file, which, text.data());
    return text;
}

// Each unit from 0x80 up becomes one '?', so two texts that differ only in such units compare
// equal. That is enough for the names and texts compared through it, which are ASCII; the Cyrillic
// plural templates are compared as UTF-16 instead.
std::string utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

TEST(CompanionLookup, FindsTheLongestSequenceTheTextBeginsWith) {
    struct Case {
        const char* description;
        std::u16string text;
        std::size_t available;  // 0: the whole text
        std::uint32_t length;   // 0: no match
        std::u16string name;
    };
    // 8 units: three pairs and two joiners. Cut to 6 units, the text ends after the second joiner,
    // and the longest sequence left is man and woman with 2 + 1 + 2 = 5 units.
    const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
    // The lengths count units of the text, not of the stored sequence, so a skipped U+FE0F counts
    // too: "#", U+FE0F, U+20E3, U+FE0F gives 4 for a stored sequence of 2. With U+1F466 at the end
    // instead of U+1F467, the walk goes on past man and woman through the joiner and the high
    // surrogate, fails at the last unit and falls back to the match of length 5.
    const Case cases[] = {
        {"a base and its modifier", u"\U0001F44D\U0001F3FD", 0, 4, u"thumbs up: medium skin tone"},
        {"text after the sequence", u"\U0001F44D\U0001F3FDabc", 0, 4,
         u"thumbs up: medium skin tone"},
        {"a base alone", u"\U0001F44D", 0, 0, u""},
        {"a base with a modifier no sequence has", u"\U0001F44D\U0001F3FC", 0, 0, u""},
        {"a keycap", u"1\u20E3", 0, 2, u"keycap: 1"},
        {"a digit and another", u"12", 0, 0, u""},
        {"U+FE0F inside, skipped", u"1\uFE0F\u20E3", 0, 3, u"keycap: 1"},
        {"U+FE0F after the last code point, taken in", u"1\u20E3\uFE0F", 0, 3, u"keycap: 1"},
        {"U+FE0F inside and after", u"#\uFE0F\u20E3\uFE0Fx", 0, 4, u"keycap: #"},
        {"U+FE0F after the first code point of a ZWJ sequence", u"\U0001F3F3\uFE0F\u200D\U0001F308",
         0, 6, u"rainbow flag"},
        {"the longest of three that begin alike", family, 0, 8, u"family: man, woman, girl"},
        {"a prefix that is a sequence of its own", u"\U0001F468\u200D\U0001F469\u200D\U0001F466", 0,
         5, u"man and woman"},
        {"a prefix that is no sequence", u"\U0001F468\u200D", 0, 0, u""},
        {"the text cut short by available", family, 6, 5, u"man and woman"},
        {"available cuts a U+FE0F off the end", u"1\u20E3\uFE0F", 2, 2, u"keycap: 1"},
        {"a flag of two regional indicators", u"\U0001F1FA\U0001F1F8", 0, 4,
         u"flag: United States"},
        {"a unit that begins no sequence", u"x\u20E3", 0, 0, u""},
        {"U+FE0F first", u"\uFE0F1\u20E3", 0, 0, u""},
        {"U+FE0F between the halves of a pair is not skipped", u"\xD83D\uFE0F\xDC4D\U0001F3FD", 0,
         0, u""},
        {"a lone high surrogate", u"\xD83D", 0, 0, u""},
    };
    Opened opened(good_file());
    ASSERT_EQ(opened.opening.outcome, CompanionOpening::Ready);
    const CompanionFile& file = *opened.opening.file;
    for (const Case& c : cases) {
        const std::size_t available = c.available == 0 ? c.text.size() : c.available;
        // Exactly available units on the heap, so that a read past them is
        // caught by the sanitizers.
        std::unique_ptr<char16_t[]> text(new char16_t[available]);
        std::memcpy(text.get(), c.text.data(), available * sizeof(char16_t));
        SequenceMatch match;
        const bool found = FindLongestSequence(file, text.get(), available, &match);
        EXPECT_EQ(found, c.length != 0) << c.description;
        // Nothing is read from match when no sequence was found, as it is not initialized here.
        if (!found) continue;
        EXPECT_EQ(match.length, c.length) << c.description;
        EXPECT_EQ(utf8(name_of(file, match)), utf8(c.name)) << c.description;
    }
}

TEST(CompanionLookup, GivesClassFlagsAndBothNames) {
    Opened opened(good_file());
    ASSERT_EQ(opened.opening.outcome, CompanionOpening::Ready);
    const CompanionFile& file = *opened.opening.file;
    const struct {
        std::u16string text;
        std::uint8_t char_class;
        std::uint8_t flags;
        std::u16string second;
    } cases[] = {
        {u"#\u20E3", 9, 0x00, u"keycap: #"},
        {u"\U0001F44D\U0001F3FB", 10, 0x04, u"thumbs up light"},
        {u"\U0001F44D\U0001F3FD", 10, 0x04, u"thumbs up: medium skin tone"},
    };
    for (const auto& c : cases) {
        SequenceMatch match;
        ASSERT_TRUE(FindLongestSequence(file, c.text.data(), c.text.size(), &match));
        EXPECT_EQ(match.char_class, c.char_class);
        EXPECT_EQ(match.flags, c.flags);
        // name_of reads the name member, so a copy with second_name put in its place reads the
        // second name through the same path. Where the fixture gives no second name, the first is
        // expected again.
        SequenceMatch second = match;
        second.name = match.second_name;
        EXPECT_EQ(utf8(name_of(file, second)), utf8(c.second));
    }
}

TEST(CompanionLookup, GivesTheTextsAndTheGroupingOrNone) {
    Opened full(good_file());
    // Three files stand for the ways texts can be present: all of them, none of them, and a single
    // one. The last has no sequences either, so it also shows that a file whose tree is the bare
    // root opens.
    Opened bare(companion_file_bytes(fixture_sequences()));
    const FixtureTexts some{{}, {}, u"virgule", {}, 0, 0};
    Opened partial(companion_file_bytes({}, some));
    for (const Opened* o : {&full, &bare, &partial}) {
        ASSERT_EQ(o->opening.outcome, CompanionOpening::Ready);
    }
    const CompanionFile& f = *full.opening.file;
    EXPECT_EQ(utf8(text_of(f, CompanionText::RepeatTemplate)), "{count} times {name}");
    EXPECT_EQ(utf8(text_of(f, CompanionText::DecimalSeparator)), ".");
    EXPECT_EQ(utf8(text_of(f, CompanionText::DecimalWord)), "point");
    EXPECT_EQ(utf8(text_of(f, CompanionText::GroupSeparator)), ",");
    EXPECT_EQ(CompanionGrouping(f).primary, 3);
    EXPECT_EQ(CompanionGrouping(f).secondary, 2);

    for (CompanionText t : {CompanionText::RepeatTemplate, CompanionText::DecimalSeparator,
                            CompanionText::DecimalWord, CompanionText::GroupSeparator}) {
        EXPECT_EQ(CompanionTextLength(*bare.opening.file, t), 0u);
        // "virgule" has 7 units; the other texts of the partial file were not given and have
        // length 0.
        EXPECT_EQ(CompanionTextLength(*partial.opening.file, t),
                  t == CompanionText::DecimalWord ? 7u : 0u);
    }
    EXPECT_EQ(CompanionGrouping(*bare.opening.file).primary, 0);
    SequenceMatch match;
    const std::u16string keycap = u"1\u20E3";
    // With no sequences the lookup has to end at the root and report no match, even for a keycap
    // that the full file knows.
    EXPECT_FALSE(FindLongestSequence(*partial.opening.file, keycap.data(), 2, &match));
}

// ---- the checks -----------------------------------------------------------------

void fix_sum(std::string& file) {
    // The sum covers the content as the head states its length, and the check word lies behind it.
    // This has to be the last step of a patch: a later change to the content or its length makes
    // the sum stale, and the file would be rejected for its check word instead of the fault meant.
    const std::size_t content = get_u32(file, format::kContentLengthOffset);
    put_u16(file, content + udt_format::kCheckWordOffset,
            udt_format::CheckWordSum(reinterpret_cast<const std::uint8_t*>(file.data()), content));
}

// Nodes follow the head directly, level by level from the root. In the good file nodes 1 to 4 are
// the first units 0x23, 0x31, 0xD83C and 0xD83D, and their children begin at node 5 with the
// U+20E3 of the # keycap.
std::size_t node_at(std::size_t i) {
    return format::kHeadLength + format::kNodeLength * i;
}

std::uint32_t count_at(const std::string& file, std::size_t offset) {
    return get_u32(file, offset);
}

// From here on each region begins where the one before it ends: nodes, marks, names, class
// entries, second names, plural forms, dictionary, pool. The helpers read the counts from the file
// on each call, so once a patch has changed a count, they give the places that the new count
// implies, not where the bytes still are.
std::size_t marks_at(const std::string& file) {
    return node_at(count_at(file, format::kNodeCountOffset));
}

std::size_t names_at(const std::string& file) {
    return marks_at(file) + format::MarkBytes(count_at(file, format::kNodeCountOffset));
}

std::size_t classes_at(const std::string& file) {
    return names_at(file) + format::kNameLength * count_at(file, format::kSequenceCountOffset);
}

std::size_t seconds_at(const std::string& file) {
    return classes_at(file) + format::kClassLength * count_at(file, format::kClassCountOffset);
}

std::size_t plurals_at(const std::string& file) {
    return seconds_at(file) +
           format::kSecondNameLength * count_at(file, format::kSecondNameCountOffset);
}

// The plural forms and the dictionary are counted in bytes, unlike the regions before them, which
// are counted in entries.
std::size_t pool_at(const std::string& file) {
    return plurals_at(file) + count_at(file, format::kPluralsLengthOffset) +
           count_at(file, format::kDictionaryLengthOffset);
}

// Where plural condition k begins.
std::size_t condition_at(const std::string& file, std::size_t k) {
    // The count byte goes through unsigned char, since a plain char may be signed and a large
    // count would turn negative. The conditions of all forms lie together behind the last form, so
    // k counts on through the forms.
    const std::size_t forms = static_cast<unsigned char>(file[plurals_at(file)]);
    return plurals_at(file) + format::kPluralCountLength + format::kPluralFormLength * forms +
           format::kConditionLength * k;
}

// The low 16 bits go first and the next 8 after them. Bits above 24 are dropped.
void put_u24(std::string& file, std::size_t at, std::uint32_t value) {
    put_u16(file, at, static_cast<std::uint16_t>(value));
    file[at + 2] = static_cast<char>(value >> 16);
}

void add_to_count(std::string& file, std::size_t offset, std::int64_t change) {
    // The change is signed and 64 bits wide, so the sum is formed in 64 bits and a negative change
    // lowers the count as expected. Patches use this in pairs, one region growing by what another
    // gives up.
    put_u32(file, offset, static_cast<std::uint32_t>(count_at(file, offset) + change));
}

void set_mark(std::string& file, std::size_t node) {
    // One bit per node, counted from the lowest bit of each byte: node 26 is bit 2 of byte 3.
    // Other marks in the byte are kept.
    file[marks_at(file) + node / 8] =
        static_cast<char>(file[marks_at(file) + node / 8] | (1 << (node % 8)));
}

// Gives the last node a child of its own, one level deeper, unmarked.
void add_leaf_to_last_node(std::string& file) {
    const std::size_t nodes = count_at(file, format::kNodeCountOffset);
    // The parent has to own the new node, otherwise the total of the children would no longer fit
    // the number of nodes and that check would fail first.
    put_u16(file, node_at(nodes - 1) + format::kNodeChildOffset, 1);
    // In the longest file the mark of the new node 256 belongs in byte 32, which the 256 nodes
    // before it do not need, so the marks grow as well.
    const std::size_t extra_mark = format::MarkBytes(nodes + 1) - format::MarkBytes(nodes);
    // The marks are lengthened before the node goes in and before the count changes, because both
    // marks_at and MarkBytes(nodes) still have to describe the old layout. The node inserted next
    // pushes the marks back as a whole.
    file.insert(marks_at(file) + format::MarkBytes(nodes), extra_mark, '\0');
    // The length 4 is given because the bytes hold zeros, at which a plain literal would end. The
    // node has the unit 0x41 and no children.
    file.insert(node_at(nodes), std::string("\x41\0\0\0", 4));
    put_u32(file, format::kNodeCountOffset, static_cast<std::uint32_t>(nodes + 1));
    // The file really became longer here, so the content length grows with it; patches that only
    // move a border between regions leave it alone.
    add_to_count(file, format::kContentLengthOffset,
                 static_cast<std::int64_t>(format::kNodeLength + extra_mark));
    fix_sum(file);
}

TEST(CompanionLookup, GivesThePluralFormsWithTheirRules) {
    Opened plural(plural_file());
    Opened plain(good_file());
    ASSERT_EQ(plural.opening.outcome, CompanionOpening::Ready);
    ASSERT_EQ(plain.opening.outcome, CompanionOpening::Ready);
    EXPECT_EQ(PluralFormCount(*plain.opening.file), 0u);
    const CompanionFile& f = *plural.opening.file;
    const std::vector<FixturePlural>& forms = plural_forms();
    ASSERT_EQ(PluralFormCount(f), forms.size());
    const plural_rule::Category categories[] = {plural_rule::One, plural_rule::Few,
                                                plural_rule::Many};
    for (std::uint32_t i = 0; i < PluralFormCount(f); ++i) {
        EXPECT_EQ(PluralFormCategory(f, i), categories[i]);
        std::u16string form(PluralTemplateLength(f, i), u'\0');
        CopyPluralTemplate(f, i, form.data());
        // Compared as UTF-16 and not through utf8, where the Cyrillic letters would all turn into
        // '?' and "few" could not be told from a wrong text of equal length.
        EXPECT_TRUE(form == forms[i].repeat_template) << i;
        // The rule text is compiled again here and compared with what the file holds field by
        // field, in order, since the flags of a condition also say where an alternative ends.
        const auto expected = data_writer::CompilePluralRule(forms[i].rule);
        std::vector<plural_rule::Condition> conditions(PluralConditionCount(f, i));
        CopyPluralConditions(f, i, conditions.data());
        ASSERT_EQ(conditions.size(), expected.size()) << i;
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            EXPECT_EQ(conditions[k].modulus, expected[k].modulus);
            EXPECT_EQ(conditions[k].low, expected[k].low);
            EXPECT_EQ(conditions[k].high, expected[k].high);
            EXPECT_EQ(conditions[k].flags, expected[k].flags);
        }
    }
    // A file of the version before holds no plural forms, whatever the
    // bytes that were not read then say.
    std::string older = good_file();
    put_u16(older, format::kVersionOffset, format::kOlderVersion);
    // Were this length taken into account, the regions would end far behind the content length and
    // the file would be rejected.
    put_u32(older, format::kPluralsLengthOffset, 0x12345678);
    fix_sum(older);
    Opened old(older);
    ASSERT_EQ(old.opening.outcome, CompanionOpening::Ready);
    EXPECT_EQ(PluralFormCount(*old.opening.file), 0u);
}

TEST(CompanionChecks, EachCheckRejectsTheFileItLooksFor) {
    using Check = companion_check::Fault::Check;
    struct Case {
        const char* description;
        // Changes a good file in place so that the one fault is the first that the opening meets.
        // Later checks may fail as well, but only the first is reported.
        std::function<void(std::string&)> patch;
        Check check;
        const char* message;  // a part of what Describe says
        // Most cases patch the common good file; those that need plural forms or the longest chain
        // name another maker.
        std::string (*base)() = good_file;
    };
    // The cases follow the order of the checks. The ones on size, magic and version leave the
    // check word stale and are still reported as their own fault, so these checks come before the
    // sum. From the node count on, each patch renews the sum. The content length 0xFFFFFFFF
    // expects 4294967295 + 16 = 4294967311 bytes, a number that does not fit 32 bits.
    const Case cases[] = {
        {"nothing", [](std::string& f) { f.clear(); }, Check::SizeUnderHead,
         "size 0 bytes, expected at least 80"},
        {"the head only", [](std::string& f) { f.resize(format::kHeadLength); },
         Check::SizeUnderHead, "size 64 bytes"},
        {"another magic", [](std::string& f) { f[3] = 'X'; }, Check::Magic,
         "expected the bytes NSEQ"},
        {"a character data file's start", [](std::string& f) { put_u32(f, 0, 22); }, Check::Magic,
         "magic 0x00000016"},
        {"version 1", [](std::string& f) { put_u16(f, format::kVersionOffset, 1); }, Check::Version,
         "version 1, expected 2"},
        {"one byte more", [](std::string& f) { f.push_back('\0'); }, Check::Size,
         "expected 1 less"},
        {"cut in the trailer", [](std::string& f) { f.pop_back(); }, Check::Size,
         "bytes, expected"},
        {"a content length that wraps",
         [](std::string& f) { put_u32(f, format::kContentLengthOffset, 0xFFFFFFFF); }, Check::Size,
         "expected 4294967311"},
        {"a byte changed", [](std::string& f) { f[format::kHeadLength + 5] ^= 1; },
         Check::CheckWord, "check word 0x"},
        {"a node count one too many",
         [](std::string& f) { add_to_count(f, format::kNodeCountOffset, 1), fix_sum(f); },
         Check::Regions, "regions end at"},
        {"a pool length near 2^32",
         [](std::string& f) { put_u32(f, format::kPoolLengthOffset, 0xFFFFFFF0), fix_sum(f); },
         Check::Regions, "(the content length)"},
        {"a dictionary shorter than its head",
         [](std::string& f) {
             // The bytes taken from the dictionary are given to the pool, d - 4 of them, so that
             // the regions still end at the content length and the check of the dictionary itself
             // is reached.
             const std::uint32_t d = get_u32(f, format::kDictionaryLengthOffset);
             put_u32(f, format::kDictionaryLengthOffset, 4);
             put_u32(f, format::kPoolLengthOffset, get_u32(f, format::kPoolLengthOffset) + d - 4);
             fix_sum(f);
         },
         Check::DictionaryShort, "dictionary length 4, expected at least 8"},
        {"no nodes, their bytes given to the pool",
         [](std::string& f) {
             // Kept before the count is set to 0, as the pool has to take over exactly the bytes
             // of these nodes and their marks.
             const std::uint32_t nodes = count_at(f, format::kNodeCountOffset);
             add_to_count(f, format::kPoolLengthOffset,
                          format::kNodeLength * nodes + format::MarkBytes(nodes));
             put_u32(f, format::kNodeCountOffset, 0);
             fix_sum(f);
         },
         Check::NoRoot, "no nodes, expected at least the root"},
        {"a child more than there are nodes",
         [](std::string& f) { put_u16(f, node_at(0) + format::kNodeChildOffset, 5), fix_sum(f); },
         Check::ChildTotal, "children, expected"},
        {"the root's children given to its first child",
         [](std::string& f) {
             // The root has 4 children and node 1 has 1, so giving node 1 all 5 keeps the total
             // right. With none at the root, the next free child is node 1 itself, which would
             // make it its own child.
             put_u16(f, node_at(0) + format::kNodeChildOffset, 0);
             put_u16(f, node_at(1) + format::kNodeChildOffset, 5);
             fix_sum(f);
         },
         Check::ChildrenBefore, "node 1's children begin at node 1, expected after it"},
        {"two children swapped",
         [](std::string& f) {
             // Siblings have to ascend strictly. 0x31 before 0x23 is found at node 2, and so is
             // the same unit twice in the next case.
             put_u16(f, node_at(1), 0x31), put_u16(f, node_at(2), 0x23), fix_sum(f);
         },
         Check::ChildOrder, "node 2 does not sort after the child before it"},
        {"a sequence given twice", [](std::string& f) { put_u16(f, node_at(2), 0x23), fix_sum(f); },
         Check::ChildOrder, "node 2 does not sort after"},
        {"a U+FE0F stored", [](std::string& f) { put_u16(f, node_at(5), 0xFE0F), fix_sum(f); },
         Check::NodeUnit, "node 5's unit U+FE0F is U+FE0F or half of no pair"},
        {"a high surrogate followed by no low one",
         [](std::string& f) { put_u16(f, node_at(7), 0x0041), fix_sum(f); }, Check::NodeUnit,
         "node 7's unit U+0041"},
        {"a low surrogate first",
         [](std::string& f) { put_u16(f, node_at(1), 0xDC00), fix_sum(f); }, Check::NodeUnit,
         "node 1's unit U+DC00"},
        {"a sequence of one unit",
         [](std::string& f) {
             // Node 1 is the lone #, one unit deep. One more sequence also needs one more name
             // entry of 3 bytes, which the pool gives up, so the marks and the regions still add
             // up and only the depth is wrong.
             set_mark(f, 1);
             add_to_count(f, format::kSequenceCountOffset, 1);
             add_to_count(f, format::kPoolLengthOffset, -3);
             fix_sum(f);
         },
         Check::SequenceShort, "node 1 ends a sequence of 1 units, expected at least 2"},
        {"a mark more than the sequences", [](std::string& f) { set_mark(f, 1), fix_sum(f); },
         Check::Marks, "10 nodes marked as ending a sequence, expected 9"},
        {"a mark past the last node",
         [](std::string& f) {
             const std::uint32_t nodes = count_at(f, format::kNodeCountOffset);
             // There has to be a spare bit behind the last node's mark. The fixture makes 26
             // nodes, so bit 2 of the last marks byte belongs to no node; with a multiple of 8 the
             // bit would fall into the names.
             ASSERT_NE(nodes % 8, 0u);
             set_mark(f, nodes);
             // The sequence count is raised too, so that the message reads 10 marked and 10
             // expected: the counts agree, and the file is rejected for where the mark lies.
             add_to_count(f, format::kSequenceCountOffset, 1);
             add_to_count(f, format::kPoolLengthOffset, -3);
             fix_sum(f);
         },
         Check::Marks, "10 nodes marked as ending a sequence, expected 10"},
        {"a node 256 units deep", add_leaf_to_last_node, Check::SequenceLong,
         "node 256 lies 256 units deep, expected at most 255", longest_file},
        {"a class entry of a sequence past the last",
         [](std::string& f) {
             // Without a class entry, the bytes changed next would belong to another region. A
             // failed ASSERT leaves only this lambda, not the test.
             ASSERT_GT(count_at(f, format::kClassCountOffset), 0u);
             put_u24(f, classes_at(f), 99), fix_sum(f);
         },
         Check::ClassEntry, "class entry 0 gives sequence 99"},
        {"a second name of a sequence past the last",
         [](std::string& f) { put_u24(f, seconds_at(f), 99), fix_sum(f); }, Check::SecondName,
         "second name 0 gives sequence 99"},
        {"grouping 3 0", [](std::string& f) { f[format::kGroupingOffset + 1] = 0, fix_sum(f); },
         Check::Grouping, "grouping 3 0, expected both 0 or both 1 to 9"},
        {"grouping 10 3", [](std::string& f) { f[format::kGroupingOffset] = 10, fix_sum(f); },
         Check::Grouping, "grouping 10 2"},
        {"a text beyond the pool",
         [](std::string& f) {
             put_u32(f, format::kTextsOffset + 4 * format::kDecimalWord, 0x7FFFFFFF), fix_sum(f);
         },
         Check::Text, "the decimal word's name entry is malformed"},
        {"a repeat template without {name}",
         [](std::string& f) {
             // The separator's entry is a literal "." and no template.
             put_u32(f, format::kTextsOffset + 4 * format::kRepeatTemplate,
                     get_u32(f, format::kTextsOffset + 4 * format::kDecimalSeparator));
             fix_sum(f);
         },
         Check::Template, "holds {count} 0 times and {name} 0 times"},
        {"a repeat template with {name} twice",
         [](std::string& f) {
             const std::size_t at =
                 pool_at(f) + 2 * get_u32(f, format::kTextsOffset + 4 * format::kRepeatTemplate);
             ASSERT_EQ(get_u16(f, at), 0x8000 | 21);  // "{count} times {name}", a literal
             // 20 units like the template it overwrites, so the unit with the length before it
             // stays right and only the number of placeholders changes.
             const std::u16string twice = u"{name}t{count}{name}";
             for (std::size_t k = 0; k < twice.size(); ++k) put_u16(f, at + 2 + 2 * k, twice[k]);
             fix_sum(f);
         },
         Check::Template, "holds {count} 1 times and {name} 2 times"},
        {"plural forms one byte longer than their forms take",
         [](std::string& f) {
             // One byte moves from the pool to the plural forms. The regions still fit, but the
             // count byte, the forms and their conditions account for only 116 of the 117 bytes.
             add_to_count(f, format::kPluralsLengthOffset, 1);
             add_to_count(f, format::kPoolLengthOffset, -1);
             fix_sum(f);
         },
         Check::PluralForms, "plural forms of 117 bytes, expected 116", plural_file},
        {"no plural form in a region that has some",
         [](std::string& f) { f[plurals_at(f)] = 0, fix_sum(f); }, Check::PluralForms,
         "a count byte, then 1 to 5 forms", plural_file},
        {"a plural form of the category other",
         [](std::string& f) {
             // Form 2 is the last one, so its category 5 still comes after the one before it; it
             // is rejected because "other" has no form of its own.
             f[plurals_at(f) + 1 + 2 * format::kPluralFormLength] = plural_rule::Other, fix_sum(f);
         },
         Check::PluralForm, "plural form 2 of category 5", plural_file},
        {"two forms of one category",
         [](std::string& f) {
             f[plurals_at(f) + 1 + format::kPluralFormLength] = plural_rule::One, fix_sum(f);
         },
         Check::PluralForm, "plural form 1 of category 1, expected a category after", plural_file},
        {"a form without conditions",
         [](std::string& f) {
             put_u16(f, plurals_at(f) + 1 + format::kFormConditionCountOffset, 0), fix_sum(f);
         },
         Check::PluralForm, "plural form 0", plural_file},
        {"a plural template without {count}",
         [](std::string& f) {
             put_u32(f, plurals_at(f) + 1 + format::kFormTemplateOffset,
                     get_u32(f, format::kTextsOffset + 4 * format::kDecimalSeparator));
             fix_sum(f);
         },
         Check::PluralTemplate, "plural form 0 holds {count} 0 times", plural_file},
        {"a condition with a flag of its own",
         [](std::string& f) {
             f[condition_at(f, 0) + format::kConditionFlagsOffset] |= 0x10, fix_sum(f);
         },
         Check::PluralCondition, "plural condition 0 with flags 0x10", plural_file},
        {"a range that ends before it begins",
         [](std::string& f) {
             put_u32(f, condition_at(f, 0) + format::kConditionLowOffset, 9), fix_sum(f);
         },
         Check::PluralCondition, "plural condition 0", plural_file},
        {"a form's last condition ending no alternative",
         [](std::string& f) {
             // Condition 1 is the last of the form "one". Without the flag that ends its
             // alternative, evaluation would have no end within the form's own conditions.
             f[condition_at(f, 1) + format::kConditionFlagsOffset] = 0x1, fix_sum(f);
         },
         Check::PluralCondition, "plural condition 1 with flags 0x01", plural_file},
    };
    {
        // The unpatched file has to open, otherwise each case below could fail for a reason that
        // is not its patch.
        Opened good(good_file());
        ASSERT_EQ(good.opening.outcome, CompanionOpening::Ready);
    }
    // Each file also fails the engine's open, with the same words.
    TempFolder folder;
    // The engine needs a character data file for the language before a fault in the companion file
    // can be what stops it.
    write_data_file(folder.path(), 1033, {{0x41, 0x05, 2, u"a", {}}});
    const std::string data = folder.path().string();
    for (const Case& c : cases) {
        // base returns a new string each time, so no patch is seen by the next case.
        std::string file = c.base();
        c.patch(file);
        write_file(folder.path() / "Seq01033.udt", file);
        nrv_engine* engine = nullptr;
        char engine_message[512] = "";
        EXPECT_EQ(
            nrv_engine_open(data.c_str(), 1033, &engine, engine_message, sizeof engine_message),
            NRV_E_INVALID_FILE)
            << c.description;
        nrv_engine_close(engine);
        Opened opened(file);
        EXPECT_EQ(opened.opening.outcome, CompanionOpening::Invalid) << c.description;
        EXPECT_EQ(opened.opening.file, nullptr) << c.description;
        EXPECT_EQ(opened.opening.fault.check, c.check) << c.description;
        // The engine has to pass on the words of Describe unchanged behind its own prefix, so the
        // text made here is searched for in the engine's message.
        char message[320];
        companion_check::Describe(opened.opening.fault, message, sizeof message);
        EXPECT_NE(std::string(engine_message)
                      .find(std::string("Seq01033.udt: cannot open the "
                                        "engine: companion file: ") +
                            message),
                  std::string::npos)
            << c.description << ": " << engine_message;
        // This text is a marker, not part of a message: the sizes depend on the whole fixture, so
        // the case compares the two numbers of the fault instead.
        if (std::string(c.message) == "expected 1 less") {
            EXPECT_EQ(opened.opening.fault.found, opened.opening.fault.expected + 1);
        } else {
            EXPECT_NE(std::string(message).find(c.message), std::string::npos)
                << c.description << ": " << message;
        }
    }
}

// Names are checked as they are read: a malformed one is empty, never part
// of another's bytes.
TEST(CompanionChecks, AMalformedSequenceNameReadsAsEmpty) {
    std::string file = good_file();
    // Overwrites the name entry of sequence 0 with an offset far beyond the pool. The file still
    // opens and the sequence is still found, since opening does not go through the sequence names.
    put_u24(file, names_at(file), 0xFFFFFF);
    fix_sum(file);
    Opened opened(file);
    ASSERT_EQ(opened.opening.outcome, CompanionOpening::Ready);
    const std::u16string keycap = u"#\u20E3";  // the first sequence in the file's order
    SequenceMatch match;
    ASSERT_TRUE(FindLongestSequence(*opened.opening.file, keycap.data(), 2, &match));
    EXPECT_EQ(SequenceNameLength(*opened.opening.file, match), 0u);
}

// ---- opening from a folder ------------------------------------------------------

std::u16string path16(const std::filesystem::path& p) {
    return p.u16string();
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    write_file(p, bytes);
}

TEST(CompanionOpen, TellsAMissingFileFromAFaultyOne) {
    TempFolder folder;
    write_bytes(folder.path() / "good.udt", good_file());
    write_bytes(folder.path() / "empty.udt", "");
    std::string bad = good_file();
    // The sum is not renewed. Which check finds the changed byte does not matter here, only that
    // the outcome is Invalid and not Missing.
    bad[10] ^= 1;
    write_bytes(folder.path() / "bad.udt", bad);
    std::filesystem::create_directory(folder.path() / "folder.udt");
    const struct {
        const char* name;
        CompanionOpening::Outcome outcome;
    } cases[] = {
        {"good.udt", CompanionOpening::Ready},        {"none.udt", CompanionOpening::Missing},
        {"empty.udt", CompanionOpening::Invalid},     {"bad.udt", CompanionOpening::Invalid},
        {"folder.udt", CompanionOpening::Unreadable},
    };
    for (const auto& c : cases) {
        const std::u16string path = path16(folder.path() / c.name);
        const CompanionOpening opening = OpenCompanionFile(path.c_str());
        EXPECT_EQ(opening.outcome, c.outcome) << c.name;
        EXPECT_EQ(opening.file != nullptr, c.outcome == CompanionOpening::Ready) << c.name;
        // Called for each outcome; all but the first case pass a null pointer.
        DestroyCompanionFile(opening.file);
    }
}

TEST(CompanionOpen, TheEngineOpensItBesideTheDataFileOrFailsNamingIt) {
    TempFolder folder;
    const std::vector<FixtureRecord> records = {{0x41, 0x05, 2, u"a", {}}};
    // 100000 is outside 0..99999 and takes the files of language 44.
    for (std::int32_t language : {1033, 1031, 1036, 44}) {
        write_data_file(folder.path(), language, records);
    }
    // Only 1033 gets a good companion file. 1031 gets none, which is no error: the engine opens
    // without one. 1036 and 44 get a file of a wrong version, which has to stop the engine instead
    // of being passed over.
    write_companion_file(folder.path(), 1033, fixture_sequences(), fixture_texts());
    std::string bad = good_file();
    put_u16(bad, format::kVersionOffset, 7);
    write_bytes(folder.path() / "Seq01036.udt", bad);
    write_bytes(folder.path() / "Seq00044.udt", bad);
    const std::string data = folder.path().string();
    const char separator = std::filesystem::path::preferred_separator;
    const struct {
        std::int32_t language;
        nrv_status status;
        bool companion;
        std::string message;
    } cases[] = {
        {1033, NRV_OK, true, ""},
        {1031, NRV_OK, false, ""},
        {1036, NRV_E_INVALID_FILE, false,
         data + separator +
             "Seq01036.udt: cannot open the engine: companion file: version 7, expected 2"},
        {100000, NRV_E_INVALID_FILE, false, data + separator + "Seq00044.udt: cannot open"},
    };
    for (const auto& c : cases) {
        nrv_engine* engine = nullptr;
        char message[512] = "x";
        EXPECT_EQ(nrv_engine_open(data.c_str(), c.language, &engine, message, sizeof message),
                  c.status)
            << c.language << ": " << message;
        // Only the beginning of the message is compared, as long as the expected text, so the case
        // of 100000 can stop at the file name that shows which language was taken.
        EXPECT_EQ(std::string(message).substr(0, c.message.size()), c.message) << c.language;
        if (c.status != NRV_OK) {
            EXPECT_EQ(engine, nullptr);
            continue;
        }
        ASSERT_NE(engine, nullptr);
        nrv_engine_close(engine);
        // Opened a second time through the inner call, because the companion pointer is not
        // visible through the public interface.
        const std::u16string folder16 = path16(folder.path());
        const EngineOpening opening = OpenEngine(folder16.c_str(), c.language);
        ASSERT_NE(opening.engine, nullptr);
        EXPECT_EQ(opening.engine->companion != nullptr, c.companion) << c.language;
        CloseEngine(opening.engine);
    }
}

// Running out of memory at any allocation of an opening, once or from then
// on, opens the engine whole or fails it cleanly, holding nothing after.
TEST(CompanionOpen, AFailedAllocationAnywhereLeavesNothingHeld) {
    TempFolder folder;
    write_data_file(folder.path(), 1033, {{0x41, 0x05, 2, u"a", {}}});
    write_companion_file(folder.path(), 1033, fixture_sequences(), fixture_texts());
    const std::u16string folder16 = path16(folder.path());
    // Taken after the folder and its files are written and before the first opening, so each round
    // is measured against the same number of blocks.
    const std::uint64_t baseline = allocation_counters().live_blocks;
    bool opened_once = false;
    for (bool persistent : {false, true}) {
        // k names the allocation that fails. Going up one by one makes each step of the opening
        // fail in turn, both with later allocations working again and with all later ones failing
        // too.
        for (std::uint64_t k = 1; k <= 40; ++k) {
            fail_allocation(k, persistent);
            const EngineOpening opening = OpenEngine(folder16.c_str(), 1033);
            // Turned off before anything else allocates, so that the failure touches the opening
            // alone.
            fail_allocation(0, false);
            if (opening.engine != nullptr) {
                // An engine without its companion would mean that the lack of memory was taken for
                // a missing file.
                EXPECT_NE(opening.engine->companion, nullptr) << k;
                opened_once = true;
            } else {
                EXPECT_TRUE(opening.no_memory) << k;
            }
            CloseEngine(opening.engine);
            // Checked after the close, so it covers both ways: a failed opening has given back its
            // blocks, and a good one gives them back when closed.
            EXPECT_EQ(allocation_counters().live_blocks, baseline) << k;
        }
    }
    // Without this the test would also pass if no opening ever succeeded, for instance because the
    // files could not be read into few enough allocations for k to get past them.
    EXPECT_TRUE(opened_once);
}

}  // namespace
}  // namespace nrv::test
