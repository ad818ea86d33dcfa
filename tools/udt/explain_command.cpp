// udt explain: for each unit of a text, its record and what the library
// makes of it at every punctuation level.
#include <algorithm>

#include "command_line.h"
#include "commands.h"
#include "library_session.h"
#include "reader_session.h"
#include "source_format.h"
#include "tool_io.h"
#include "udt/udt_format.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

using data_writer::ReadRecord;

// Levels 0 to 5, one column each. With the five columns before them, a table row has eleven cells.
constexpr std::int32_t kLevels = 6;

// A function rather than a constant, because the help of the shared options is joined in from two
// other functions when it is asked for.
std::string help_text() {
    return "usage: udt explain [options] TEXT...\n"
           "\n"
           "Prints a table: for each UTF-16 unit of TEXT, the record the library finds\n"
           "for it (its own, or the record of its group's pseudo-code), its class and\n"
           "flags, and what the library makes of the unit by itself at each punctuation\n"
           "level 0 to 5: 'as is', 'blank', 'marked', 'dropped', or the name it speaks,\n"
           "in quotes. The library itself is asked, under the same character sets as\n"
           "udt convert uses (by default every unit is plain, so the level alone\n"
           "decides), so the table shows data authors what their classes do.\n"
           "Without TEXT, the text is read from -f FILE or standard input.\n"
           "\n" +
           ReadingOptionsHelp() + ReaderOptionsHelp() +
           "  -f, --file FILE the text to explain ('-': standard input)\n"
           "\n"
           "The level given with --level plays no part in the table: every level is\n"
           "shown. With --code-points, --repeats or --numbers-in-context a second table\n"
           "follows, at --level: each place where the engine's reader read the text\n"
           "otherwise than unit by unit, a sequence or a code point by its name, a run\n"
           "of one character with its count, a decimal separator by its word, and what\n"
           "it read there.\n";
}

// The group of characters that a pseudo-code's record stands for.
const char* group_of(std::uint32_t pseudo_code) {
    switch (pseudo_code) {
        case udt_format::kPseudoIdeograph:
            return "CJK ideograph";
        case udt_format::kPseudoHangul:
            return "Hangul syllable";
        case udt_format::kPseudoSurrogate:
            return "surrogate";
        case udt_format::kPseudoPrivate:
            return "private use";
        default:
            return "default";
    }
}

// A binary search, so the records must be in ascending order of code. The pointer leads into the
// vector and holds only while that is neither changed nor destroyed; null means there is no such
// record.
const ReadRecord* find_record(const std::vector<ReadRecord>& records, std::uint32_t code) {
    auto found = std::lower_bound(records.begin(), records.end(), code,
                                  [](const ReadRecord& r, std::uint32_t c) { return r.code < c; });
    return found != records.end() && found->code == code ? &*found : nullptr;
}

// Gives the cell's text and, through record, the record that the class and flags columns are read
// from. The unit's own record comes first, then that of its group's pseudo-code. When both are
// missing, *record is null and the cell names the pseudo-code that was looked for.
std::string record_column(const std::vector<ReadRecord>& records, char16_t unit,
                          const ReadRecord** record) {
    *record = find_record(records, unit);
    if (*record != nullptr) return "own";
    const std::uint32_t pseudo = udt_format::pseudo_code_of(unit);
    const char* group = group_of(pseudo);
    *record = find_record(records, pseudo);
    return *record != nullptr ? UnitName(pseudo) + " " + group
                              : "none (" + UnitName(pseudo) + " missing)";
}

// What the conversion of the unit alone produced, in words.
std::string action_of(const std::vector<UdtItem>& items) {
    // The order of the tests matters. No items means dropped; the mark shows only in the
    // attribute, so it must be tested before the units are gathered into text, where it would be
    // lost.
    if (items.empty()) return "dropped";
    if (items.size() == 1 && items[0].attribute == NRV_UDT_ATTRIBUTE_MARKED) return "marked";
    std::u16string text;
    for (const UdtItem& item : items) text.push_back(static_cast<char16_t>(item.unit));
    // A spoken name is known by the blanks around it: " comma " has a blank at both ends and gives
    // "comma" in quotes. A single blank is too short for that and is told as blank.
    const bool name_sequence = text.size() >= 2 && text.front() == u' ' && text.back() == u' ';
    if (!name_sequence) return text == u" " ? "blank" : "as is";
    // Two or more blanks with nothing between them pass the test above too; first is then npos,
    // and an empty name is quoted.
    const std::size_t first = text.find_first_not_of(u' ');
    const std::size_t last = text.find_last_not_of(u' ');
    return QuotedName(first == std::u16string::npos ? std::u16string()
                                                    : text.substr(first, last - first + 1));
}

}  // namespace

// Outside the unnamed namespace because udt dump uses it too for its character column. Callers
// must accept an empty string as "nothing to show".
std::string VisibleUnit(char16_t unit) {
    // Control characters would disturb the table, a tab or line feed above all, and half a
    // surrogate pair has no UTF-8 form of its own.
    if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit <= 0x9F) ||
        (unit >= 0xD800 && unit <= 0xDFFF)) {
        return {};
    }
    return Utf16ToUtf8(std::u16string(1, unit));
}

namespace {

// The text to explain, from the arguments or the input, without its line end.
std::u16string text_to_explain(const CommandLine& line) {
    const std::optional<std::string> file = line.value("--file");
    // The trimming that follows takes off every line end at the close of the text, so input of
    // nothing but line ends counts as empty and is refused below.
    std::string input = ReadInputText(line.words(), file ? &*file : nullptr);
    while (!input.empty() && (input.back() == '\n' || input.back() == '\r')) input.pop_back();
    std::size_t bad_at = 0;
    const std::optional<std::u16string> text = Utf8ToUtf16(input, &bad_at);
    if (!text) {
        // bad_at counts from 0, the message from 1.
        throw ToolError("the text holds invalid UTF-8 at byte " + std::to_string(bad_at + 1));
    }
    if (text->empty()) throw UsageError("explain needs a text; see 'udt explain --help'");
    return *text;
}

// The table's heading and one row for each unit of text.
std::vector<std::vector<std::string>> explain_rows(LibrarySession& session,
                                                   const std::u16string& text) {
    const std::vector<ReadRecord>& records = session.report().records;
    std::vector<std::vector<std::string>> rows;
    // The second heading is empty because that column shows the character itself.
    rows.push_back({"unit", "", "record", "class", "flags"});
    for (std::int32_t level = 0; level < kLevels; ++level) {
        rows[0].push_back("level " + std::to_string(level));
    }
    // Goes by units, not characters: one character above U+FFFF gives two rows, one for each
    // surrogate.
    for (char16_t unit : text) {
        const ReadRecord* record = nullptr;
        std::vector<std::string> row = {UnitName(unit), VisibleUnit(unit),
                                        record_column(records, unit, &record)};
        row.push_back(record != nullptr ? std::to_string(record->char_class) : "-");
        row.push_back(record != nullptr ? FlagsField(record->flags) : "-");
        for (std::int32_t level = 0; level < kLevels; ++level) {
            // The level is a setting of the session, so it must be set before each conversion.
            // After a row the session is left at level 5, whatever --level said.
            session.SetLevel(level);
            // Converts a string of this one unit, so its neighbours in the text play no part in
            // the cell.
            row.push_back(action_of(session.Convert(std::u16string(1, unit))));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows as lines, each column as wide as its widest cell and two blanks
// after it.
std::string table_lines(const std::vector<std::vector<std::string>>& rows) {
    // The heading sets the number of columns: rows must not be empty, and no row may have more
    // cells than the first, or widths would be indexed past its end.
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], CodePointCount(row[c]));
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string text_line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            text_line += row[c];
            // The last cell gets no padding, so lines do not end in blanks.
            if (c + 1 < row.size())
                text_line += std::string(widths[c] - CodePointCount(row[c]) + 2, ' ');
        }
        out += text_line + "\n";
    }
    return out;
}

// The units [from, to) of text as "U+XXXX U+YYYY", code points whole.
std::string units_column(const std::u16string& text, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        std::uint32_t code = text[i];
        // Both halves must lie inside the range. A high surrogate at its very end is shown by
        // itself, as U+D83D for instance.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < to && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // For D83D DE00: 0x3D shifted left by 10 is 0xF400, with 0x10000 that makes 0x1F400,
            // and the low half adds 0x200, giving U+1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (!out.empty()) out += ' ';
        out += UnitName(code);
    }
    return out;
}

// What a place of the text is: a run when its units are one block of units
// repeated, a code point when they are one surrogate pair, a separator when
// it is one unit, else a sequence.
std::string kind_of(const std::u16string& text, std::size_t from, std::size_t to) {
    const std::size_t n = to - from;
    if (n == 1) return "number separator";
    // Tries the shortest block first, so four equal hyphens are a run of 4 and not a run of 2
    // pairs. Blocks longer than one unit catch repeated surrogate pairs: the same pair twice is
    // four units, fails with block 1 and gives a run of 2 with block 2.
    for (std::size_t block = 1; block <= n / 2; ++block) {
        if (n % block != 0) continue;
        bool repeated = true;
        for (std::size_t i = from + block; i < to && repeated; ++i) {
            // Comparing each unit with the one a block earlier is enough to show that all blocks
            // are equal.
            repeated = text[i] == text[i - block];
        }
        if (repeated) return "run of " + std::to_string(n / block);
    }
    // The two halves of a pair always differ, so a single pair has failed the run test above and
    // arrives here.
    const bool pair = n == 2 && text[from] >= 0xD800 && text[from] <= 0xDBFF;
    return pair ? "code point" : "sequence";
}

// What a place reads as, without its outer blanks; blanks between words stay. No items, or blanks
// alone, give the word blank without quotes.
std::string spoken(const nrv_item* items, std::size_t n) {
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char16_t>(items[i].unit));
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return "blank";
    const std::size_t last = text.find_last_not_of(u' ');
    return QuotedName(text.substr(first, last - first + 1));
}

// The places where the reader with the options read the text otherwise than
// its units one by one: the groups of items that share a position and
// differ from what their first unit alone gives.
std::string option_lines(const ReadingOptions& options, const std::u16string& text) {
    // A session of its own, made from the options as given, so the levels explain_rows has gone
    // through do not matter here. The engine is declared before the reader and so outlives it.
    const EngineSession engine(options);
    ReaderSession reader(engine);
    std::vector<nrv_item> items;
    std::vector<std::uint32_t> positions;
    // The two vectors run side by side: positions[k] is the index in text of the unit where the
    // place of items[k] begins.
    reader.ConvertWithPositions(text, items, positions);
    std::vector<std::vector<std::string>> rows = {{"at", "units", "read as", "what"}};
    // Each pass handles one place, items i to j. As item i always matches itself, j is at least i
    // + 1 and the loop moves on.
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j < items.size() && positions[j] == positions[i]) ++j;
        const std::size_t from = positions[i];
        // A place reaches to the next one, less the units after it that give
        // nothing or a blank of their own (a collapsed or dropped unit); a
        // U+FE0F or a low surrogate may be the end of a sequence.
        std::size_t to = j < items.size() ? positions[j] : text.size();
        // At least one unit is kept, so the place does not shrink to nothing.
        while (to - from > 1 && text[to - 1] != 0xFE0F &&
               !(text[to - 1] >= 0xDC00 && text[to - 1] <= 0xDFFF)) {
            std::vector<nrv_item> last;
            std::vector<std::uint32_t> ignored;
            reader.ConvertWithPositions(std::u16string_view(text).substr(to - 1, 1), last, ignored);
            // all_of is also true for no items at all, so a dropped unit is taken off just like
            // one that gives blanks.
            if (!std::all_of(last.begin(), last.end(),
                             [](const nrv_item& item) { return item.unit == u' '; })) {
                break;
            }
            --to;
        }
        // The yardstick: what the first unit of the place gives when converted alone by the same
        // reader.
        std::vector<nrv_item> alone;
        std::vector<std::uint32_t> unused;
        reader.ConvertWithPositions(std::u16string_view(text).substr(from, 1), alone, unused);
        // Blanks around a unit depend on what stands before it: the rest
        // is compared.
        const auto words = [](const nrv_item* from, std::size_t n) {
            // Attributes are compared along with the units, so a place that differs only in its
            // marks is still listed.
            std::vector<std::pair<std::uint16_t, std::int32_t>> kept;
            for (std::size_t k = 0; k < n; ++k) {
                if (from[k].unit != u' ') kept.emplace_back(from[k].unit, from[k].attribute);
            }
            return kept;
        };
        const bool same = words(alone.data(), alone.size()) == words(items.data() + i, j - i);
        if (!same) {
            const std::u16string units = text.substr(from, to - from);
            std::u16string written;
            // Blanks are left out here too, so a place whose characters pass through unchanged
            // reads "as is" even with blanks set around it.
            for (std::size_t k = i; k < j; ++k) {
                if (items[k].unit != u' ') written.push_back(static_cast<char16_t>(items[k].unit));
            }
            rows.push_back({std::to_string(from), units_column(text, from, to),
                            written == units ? "as is" : spoken(items.data() + i, j - i),
                            kind_of(text, from, to)});
        }
        i = j;
    }
    // Only the heading is there, so no place differed.
    if (rows.size() == 1) return "The reading options change nothing in this text.\n";
    return table_lines(rows);
}

}  // namespace

int RunExplain(const std::vector<std::string>& arguments) {
    std::vector<OptionSpec> specs = ReadingOptionSpecs();
    const std::vector<OptionSpec> reader_specs = ReaderOptionSpecs();
    specs.insert(specs.end(), reader_specs.begin(), reader_specs.end());
    specs.insert(specs.end(), {{"--help", 'h', false}, {"--file", 'f', true}});
    const CommandLine line("explain", specs, arguments);
    if (HelpShown(line, help_text)) return 0;
    // Refused before any input is read, so that neither source is silently preferred.
    if (!line.words().empty() && line.has("--file")) {
        throw UsageError("give the text as arguments or with -f, not both");
    }
    ReadingOptions options = ReadReadingOptions(line);
    // Adds to the options already filled from the reading options, so it must come second. Both
    // sessions below are made from the result.
    ReadReaderOptions(line, options);
    const std::u16string text = text_to_explain(line);

    LibrarySession session(options);
    const std::vector<std::vector<std::string>> rows = explain_rows(session, text);
    WriteOut(Utf8OfPath(session.data_file()) + ", language " + std::to_string(options.language) +
             ", conversion mode " + std::to_string(options.mode) + ", read as themselves: " +
             (session.plain_is_default() ? "every unit 0x0001..0xFFFF (the default)"
                                         : "the --plain characters") +
             "\n" + table_lines(rows));
    // The second table has something to say only when at least one of the reader's options is on.
    if (options.read_options != 0) {
        WriteOut("\nWith the reading options, at level " + std::to_string(options.level) + ":\n" +
                 option_lines(options, text));
    }
    return 0;
}

}  // namespace nrv::udt_tool
