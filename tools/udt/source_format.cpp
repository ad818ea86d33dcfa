/*
 * Reads the text source of a data file into records and companion data, and writes both back as
 * text. ParseSource goes line by line, picks a parser by the first word and passes each parser the
 * same ParseState, which gathers the results, the faults and the line where each item first stood.
 * A bad line adds a fault and reading goes on, so one run can report several lines. Plural rules
 * and templates are paired after the last line, because either may come first. The writers give
 * the line forms that the parsers accept.
 */
#include "source_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "data_file_reader.h"
#include "plural_rule_text.h"
#include "udt/udt_format.h"
#include "unit_name.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

using data_writer::DataFileRecord;

constexpr std::uint8_t kCapitalFlag = udt_format::CapitalFlag;
constexpr std::uint8_t kNameFlag = udt_format::NameFlag;
// Used for a warning only; parse_class accepts classes up to 255, and a record with a higher class
// than this is kept.
constexpr unsigned kLastMeaningfulClass = 11;
// The pseudo-codes, such as 0x1001B, lie below this limit, so the same range check lets them
// through.
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// A carriage return is not a blank. ParseSource cuts one off the end of a line; one elsewhere
// becomes part of a token.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
// Plain comparisons also work for bytes of 0x80 and above, which may be negative as char and which
// std::isxdigit must not be given unconverted.
bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One line, consumed field by field.
class LineReader {
  public:
    // Keeps a view of the line, so the text behind it must outlive the reader. Copying a reader
    // copies its position, which ParseSource uses to look at the first word without consuming it.
    explicit LineReader(std::string_view line) : line_(line) {}

    void skip_blanks() {
        while (at_ < line_.size() && is_blank(line_[at_])) ++at_;
    }
    bool at_end() const { return at_ >= line_.size(); }
    // A # starts a comment only where a field could begin. Inside a token or a quoted name it is
    // an ordinary character.
    bool at_comment() const { return !at_end() && line_[at_] == '#'; }
    // The null character at the end of the line lets callers compare the next character without a
    // bounds check of their own.
    char peek() const { return at_end() ? '\0' : line_[at_]; }
    // Counts from 1 and in bytes, so a character beyond ASCII before this place moves the column
    // by its UTF-8 length.
    std::size_t column() const { return at_ + 1; }

    // The next run of non-blank characters.
    std::string_view token() {
        // Does not skip leading blanks: on a blank or at the end of the line it returns an empty
        // view, so callers skip blanks first. Quotes have no meaning here, which is why names go
        // through quoted_name.
        const std::size_t begin = at_;
        while (at_ < line_.size() && !is_blank(line_[at_])) ++at_;
        return line_.substr(begin, at_ - begin);
    }

    // A name in double quotes at the current position; on failure returns
    // none with the reason in fault.
    std::optional<std::u16string> quoted_name(std::string& fault) {
        // Steps over the quote unchecked: the caller must have seen it with peek().
        ++at_;  // the opening quote
        std::string bytes;
        std::u16string name;
        auto flush = [&]() {
            // The line was checked as UTF-8 as a whole, and escapes only
            // split it at ASCII characters.
            name += *Utf8ToUtf16(bytes);
            bytes.clear();
        };
        while (at_ < line_.size()) {
            const char c = line_[at_++];
            if (c == '"') {
                // The position is now just past the closing quote, so the caller goes on with
                // whatever follows the name.
                flush();
                return name;
            }
            if (c != '\\') {
                bytes.push_back(c);
                continue;
            }
            // A backslash as the last character of the line escapes nothing; leaving the loop
            // reports the name as unclosed.
            if (at_ >= line_.size()) break;
            const char escape = line_[at_++];
            if (escape == '"' || escape == '\\') {
                bytes.push_back(escape);
            } else if (escape == 'u') {
                // The length is tested first, so the iterators of the digit check stay within the
                // line.
                if (at_ + 4 > line_.size() ||
                    !std::all_of(line_.begin() + static_cast<std::ptrdiff_t>(at_),
                                 line_.begin() + static_cast<std::ptrdiff_t>(at_ + 4), is_hex)) {
                    // The position is already past the u, so at_ - 1 is the column, counted from
                    // 1, of the backslash. With the backslash in column 5, at_ is 6.
                    fault = "\\u takes exactly four hexadecimal digits (column " +
                            std::to_string(at_ - 1) + ")";
                    return std::nullopt;
                }
                unsigned unit = 0;
                // The result needs no check: four hexadecimal digits were just confirmed, and
                // their largest value, FFFF, fits one unit.
                std::from_chars(line_.data() + at_, line_.data() + at_ + 4, unit, 16);
                at_ += 4;
                // The pending bytes go out before the unit is added; otherwise the characters
                // before the escape would end up behind it.
                flush();
                // The unit is added as it stands, so an escape can also give half of a surrogate
                // pair, which valid UTF-8 cannot express.
                name.push_back(static_cast<char16_t>(unit));
            } else {
                fault = std::string("unknown escape \\") + escape + " (column " +
                        std::to_string(at_ - 1) + "); a name knows \\\", \\\\ and \\uXXXX";
                return std::nullopt;
            }
        }
        // Reached when the line ends inside the quotes, whether after a plain character or after a
        // lone backslash.
        fault = "the name has no closing double quote";
        return std::nullopt;
    }

  private:
    std::string_view line_;
    std::size_t at_ = 0;
};

std::optional<std::uint32_t> parse_code(std::string_view token, std::string& fault) {
    // The minimum keeps substr from throwing on a token shorter than two characters; such a token
    // then fails the size test below.
    const std::string_view digits = token.substr(std::min<std::size_t>(2, token.size()));
    if (token.size() < 2 || token[0] != 'U' || token[1] != '+' || digits.size() < 4 ||
        digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), is_hex)) {
        fault = "code '" + std::string(token) + "': give U+ and 4 to 8 hexadecimal digits";
        return std::nullopt;
    }
    std::uint32_t code = 0;
    // Eight hexadecimal digits just fill 32 bits, so this cannot overflow; FFFFFFFF is read in
    // full and refused by the range check.
    std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    if (code > kLastCodePoint) {
        fault = "code " + std::string(token) +
                " is beyond U+10FFFF: give a UTF-16 unit (0000 to FFFF), a code point up to "
                "10FFFF or a pseudo-code (10000, 1001B to 1001E)";
        return std::nullopt;
    }
    return code;
}

std::optional<std::uint8_t> parse_class(std::string_view token, std::string& fault) {
    unsigned value = 0;
    // Reading into an unsigned value refuses a minus sign, and comparing end with the token's end
    // refuses "12x". The limit of three characters refuses "0012", while "007" passes as 7.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size() ||
        value > 255 || token.size() > 3) {
        fault = "class '" + std::string(token) + "': give a number from 0 to 255";
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// Takes the three forms that FlagsField writes: a dash for no flags, letters, or 0x with two
// digits. The last carries bits that have no letter.
std::optional<std::uint8_t> parse_flags(std::string_view token, std::string& fault) {
    if (token == "-") return std::uint8_t{0};
    if (token.size() == 4 && token[0] == '0' && token[1] == 'x' && is_hex(token[2]) &&
        is_hex(token[3])) {
        unsigned value = 0;
        std::from_chars(token.data() + 2, token.data() + 4, value, 16);
        return static_cast<std::uint8_t>(value);
    }
    std::uint8_t flags = 0;
    bool good = !token.empty();
    for (char c : token) {
        const std::uint8_t bit = c == 'C' ? kCapitalFlag : c == 'N' ? kNameFlag : 0;
        // An unknown letter gives no bit, and a repeated one finds its bit already set; both spoil
        // the field. The order is free, so NC equals CN while CC is refused.
        if (bit == 0 || (flags & bit) != 0) good = false;
        flags = static_cast<std::uint8_t>(flags | bit);
    }
    if (!good) {
        fault =
            "flags '" + std::string(token) + "': give -, C, N, CN or 0x and two hexadecimal digits";
        return std::nullopt;
    }
    return flags;
}

// Takes a leading minus but no plus, and the number must fill the whole token. Gives none on
// overflow as well, and leaves the wording of the fault to the caller.
std::optional<std::int32_t> parse_int(std::string_view token) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

// What is left of a line after its last field: blanks and a comment only.
bool rest_is_empty(LineReader& reader) {
    // Moves the reader onto the first character left over, so that a caller's message can point at
    // it with column().
    reader.skip_blanks();
    return reader.at_end() || reader.at_comment();
}

// What the line parsers share. The line numbers serve twice: they show that something was already
// given, and they name its first place in the fault for a repeat.
struct ParseState {
    ParsedSource result;
    std::optional<std::size_t> version_line;
    std::optional<std::size_t> language_line;
    // Set by the first line that begins as a record, even a malformed one, since parse_version
    // cares only about the order of the lines.
    std::optional<std::size_t> first_record_line;
    std::map<std::uint32_t, std::size_t> code_lines;
    // Keyed by the units that are stored, so two lines whose codes come to the same units count as
    // one sequence given twice.
    std::map<std::u16string, std::size_t> sequence_lines;
    // Keyed by keyword. Besides the texts it covers "grouping", the plural rules and the plural
    // templates, through once().
    std::map<std::string, std::size_t> text_lines;
    // By plural category: the rule's conditions and the template, each with
    // its line.
    std::map<plural_rule::Category, std::pair<std::vector<plural_rule::Condition>, std::size_t>>
        plural_rules;
    // Being ordered by category, the map makes finish_plural_forms give the same order wherever
    // the lines stood in the source.
    std::map<plural_rule::Category, std::pair<std::u16string, std::size_t>> plural_templates;

    // Faults and warnings share one list, in the order they are found; the last member tells them
    // apart, and ok() looks at that alone.
    void fault(std::size_t line, std::string message) {
        result.faults.push_back({line, std::move(message), false});
    }
    void warning(std::size_t line, std::string message) {
        result.faults.push_back({line, std::move(message), true});
    }
};

void parse_version(ParseState& state, std::size_t line, LineReader& reader) {
    reader.skip_blanks();
    const std::optional<std::int32_t> version = parse_int(reader.token());
    // The value tests come first, and rest_is_empty still allows a comment after a blank. "22 #
    // old" passes, but "22#old" is a single token and is no number.
    if (!version || (*version != 21 && *version != 22) || !rest_is_empty(reader)) {
        state.fault(line, "version takes one number, 21 or 22");
    } else if (state.version_line) {
        state.fault(line, "version given twice (first on line " +
                              std::to_string(*state.version_line) + ")");
    } else if (state.first_record_line) {
        state.fault(line, "version comes after the records (the first on line " +
                              std::to_string(*state.first_record_line) + "); put it before them");
    } else {
        state.version_line = line;
        // The cast loses nothing, since the value was held to 21 or 22 above.
        state.result.source.version = static_cast<std::uint16_t>(*version);
    }
}

void parse_language(ParseState& state, std::size_t line, LineReader& reader) {
    reader.skip_blanks();
    const std::optional<std::int32_t> number = parse_int(reader.token());
    reader.skip_blanks();
    const std::string_view tag = reader.token();
    // A tag that starts with # is really a comment, so "language 1033 # note" is treated as
    // lacking its tag.
    if (!number || tag.empty() || tag[0] == '#' || !rest_is_empty(reader)) {
        state.fault(
            line, "language takes a language number and a locale tag, as in 'language 1033 en-US'");
    } else if (state.language_line) {
        state.fault(line, "language given twice (first on line " +
                              std::to_string(*state.language_line) + ")");
    } else {
        state.language_line = line;
        state.result.language = *number;
        // Copied into a string because the token is only a view into the source text.
        state.result.language_tag = std::string(tag);
    }
}

// The names after a record's flags, at most two, each after a blank.  False,
// with the fault told, when one is malformed.
bool parse_names(ParseState& state, std::size_t line, LineReader& reader,
                 std::vector<std::u16string>& names) {
    std::string fault;
    while (names.size() < 2) {
        // The column before and after skipping shows whether there was a blank. This catches
        // "a""b", where the second name touches the first.
        const std::size_t before = reader.column();
        reader.skip_blanks();
        // Stops at the end, at a comment or at other text; the tests after the loop tell these
        // cases apart.
        if (reader.peek() != '"') break;
        if (reader.column() == before) {
            state.fault(line,
                        "put a blank before each name (column " + std::to_string(before) + ")");
            return false;
        }
        std::optional<std::u16string> name = reader.quoted_name(fault);
        if (!name) {
            state.fault(line, fault);
            return false;
        }
        names.push_back(std::move(*name));
    }
    if (names.empty()) {
        state.fault(line, "the record has no name: give the first name in double quotes");
        return false;
    }
    // A third name ends up here: the loop stops after two, so its quote counts as leftover text.
    if (!rest_is_empty(reader)) {
        state.fault(line, "unexpected text after the " +
                              std::string(names.size() == 1 ? "name" : "names") + " (column " +
                              std::to_string(reader.column()) +
                              "); a record has at most two names");
        return false;
    }
    return true;
}

// False, with the fault told, for a name too long to store; a warning for
// each empty one.
bool check_names(ParseState& state, std::size_t line, std::uint32_t code,
                 const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names) {
        if (name.size() > data_writer::kLongestName) {
            state.fault(line, "a name of " + std::to_string(name.size()) +
                                  " UTF-16 units; at most " +
                                  std::to_string(data_writer::kLongestName) + " fit");
            return false;
        }
    }
    // A second pass, so that a record refused for a long name gives no warnings about its empty
    // ones.
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (!names[n].empty()) continue;
        // When a line gives one empty name, the warning comes once, although parse_fields later
        // uses that name for both places.
        state.warning(line, std::string(n == 0 ? "the first name" : "the second name") +
                                " is empty: where the library reads " + UnitName(code) +
                                (n == 0 ? " by name" : " by its second name (mode 5)") +
                                ", it speaks only blanks, and the character is lost");
    }
    return true;
}

// A sequence record's codes as the companion file stores them, or the
// fault of one that no sequence may hold.
std::optional<std::u16string> sequence_units(const std::vector<std::uint32_t>& codes,
                                             std::string& fault) {
    for (std::uint32_t code : codes) {
        // The pseudo-codes and surrogates that parse_record accepts as a single code are refused
        // within a sequence.
        if ((code >= 0xD800 && code <= 0xDFFF) || data_writer::IsPseudoCode(code) ||
            code == companion_format::kPresentationSelector) {
            // The selector is tested first, so it gets its own explanation whatever its value; the
            // rest is split at FFFF into surrogates and pseudo-codes.
            fault = "a sequence holds code points only, never " + UnitName(code) +
                    (code == companion_format::kPresentationSelector
                         ? " (the presentation selector, which the reader skips by itself)"
                     : code <= 0xFFFF ? " (a surrogate)"
                                      : " (a pseudo-code)");
            return std::nullopt;
        }
    }
    try {
        // Codes that pass the loop may still be refused here by an exception. Turning it into a
        // fault keeps one bad sequence from ending the whole parse.
        return data_writer::SequenceUnits(codes);
    } catch (const data_writer::DataFileError& error) {
        fault = error.what();
        return std::nullopt;
    }
}

// The fields after a record's codes, which a sequence record has too.
struct RecordFields {
    std::uint8_t char_class = 0;
    std::uint8_t flags = 0;
    std::u16string first_name;
    std::u16string second_name;  // the first again where the line gives one name
};

// The class, the flags and the names, which check_names checks as the names
// of code; none, with the fault told, for a malformed field.
std::optional<RecordFields> parse_fields(ParseState& state, std::size_t line, LineReader& reader,
                                         std::uint32_t code) {
    std::string fault;
    // Reads without skipping blanks: both callers have already moved the reader onto the class
    // field.
    const std::optional<std::uint8_t> char_class = parse_class(reader.token(), fault);
    if (!char_class) {
        state.fault(line, fault);
        return std::nullopt;
    }
    reader.skip_blanks();
    const std::optional<std::uint8_t> flags = parse_flags(reader.token(), fault);
    if (!flags) {
        state.fault(line, fault);
        return std::nullopt;
    }
    std::vector<std::u16string> names;
    // The names are checked only once they are well formed, and whichever step fails has already
    // told its fault, so nothing is added here.
    if (!parse_names(state, line, reader, names) || !check_names(state, line, code, names)) {
        return std::nullopt;
    }
    // A single name is copied into both places; append_fields undoes this by leaving out a second
    // name equal to the first.
    return RecordFields{*char_class, *flags, names[0], names.size() == 2 ? names[1] : names[0]};
}

// A warning for a class that has no column in the punctuation levels.
void check_class(ParseState& state, std::size_t line, std::uint8_t char_class) {
    // A warning only, because the class can still be stored; the record is kept.
    if (char_class > kLastMeaningfulClass) {
        state.warning(line,
                      "class " + std::to_string(char_class) +
                          " has no column in the punctuation levels, which know classes 0 to 11");
    }
}

void parse_sequence(ParseState& state, std::size_t line, LineReader& reader,
                    const std::vector<std::uint32_t>& codes);

void parse_record(ParseState& state, std::size_t line, LineReader& reader) {
    // Done before the code is parsed, so a record with a bad code also makes a later version line
    // come too late.
    if (!state.first_record_line) state.first_record_line = line;
    std::string fault;
    const std::optional<std::uint32_t> code = parse_code(reader.token(), fault);
    if (!code) return state.fault(line, fault);
    reader.skip_blanks();
    // A class begins with a digit, so a U here means another code and the line is a sequence.
    // U+0041 U+0301 1 - "x" gathers two codes before its class.
    if (reader.peek() == 'U') {
        std::vector<std::uint32_t> codes = {*code};
        while (reader.peek() == 'U') {
            const std::optional<std::uint32_t> next = parse_code(reader.token(), fault);
            if (!next) return state.fault(line, fault);
            codes.push_back(*next);
            // Leaves the reader on the next code or on the class field, where parse_fields expects
            // it.
            reader.skip_blanks();
        }
        return parse_sequence(state, line, reader, codes);
    }
    std::optional<RecordFields> fields = parse_fields(state, line, reader, *code);
    if (!fields) return;
    // The code is entered only after its fields proved good, so a malformed line does not claim it
    // and a later correct line is accepted. On a repeat, emplace keeps the first line's number for
    // the message.
    const auto [previous, inserted] = state.code_lines.emplace(*code, line);
    if (!inserted) {
        return state.fault(line, UnitName(*code) + " given twice (first on line " +
                                     std::to_string(previous->second) + ")");
    }
    // Comes after the test for a repeat, so a refused duplicate gives no warning about its class.
    check_class(state, line, fields->char_class);
    state.result.source.records.push_back({*code, fields->flags, fields->char_class,
                                           std::move(fields->first_name),
                                           std::move(fields->second_name)});
}

void parse_sequence(ParseState& state, std::size_t line, LineReader& reader,
                    const std::vector<std::uint32_t>& codes) {
    std::string fault;
    const std::optional<std::u16string> units = sequence_units(codes, fault);
    if (!units) return state.fault(line, fault);
    // The first code stands for the sequence in the warnings about empty names. It exists, since
    // parse_record passes at least two codes.
    std::optional<RecordFields> fields = parse_fields(state, line, reader, codes[0]);
    if (!fields) return;
    const auto [previous, inserted] = state.sequence_lines.emplace(*units, line);
    if (!inserted) {
        return state.fault(line, "the sequence " + data_writer::SequenceName(codes) +
                                     " given twice (first on line " +
                                     std::to_string(previous->second) + ")");
    }
    check_class(state, line, fields->char_class);
    // The record keeps the code points; the units computed above serve as the key that finds
    // repeats.
    state.result.companion.sequences.push_back({codes, fields->flags, fields->char_class,
                                                std::move(fields->first_name),
                                                std::move(fields->second_name)});
}

// The keyword of a plural category's repeat template is this and the
// category's name.
constexpr std::string_view kPluralTemplatePrefix = "repeat-template-";

// The keywords of the language's texts, by companion_format's numbers.
constexpr const char* kTextKeywords[companion_format::kTextCount] = {
    "repeat-template", "decimal-separator", "decimal-word", "group-separator"};

// Enters a keyword at its first use and tells the fault at later ones. The texts, templates and
// grouping call it after their other checks, so a line refused for its contents does not use up
// the keyword.
bool once(ParseState& state, std::size_t line, const std::string& keyword) {
    const auto [previous, inserted] = state.text_lines.emplace(keyword, line);
    if (!inserted) {
        state.fault(line, keyword + " given twice (first on line " +
                              std::to_string(previous->second) + ")");
    }
    return inserted;
}

// The quoted text of a line whose keyword is read: its one text in double
// quotes, non-empty and short enough to be stored, and nothing after it.
std::optional<std::u16string> text_of_line(ParseState& state, std::size_t line, LineReader& reader,
                                           const std::string& keyword) {
    reader.skip_blanks();
    std::string fault;
    std::optional<std::u16string> text;
    if (reader.peek() == '"') text = reader.quoted_name(fault);
    if (!text) {
        // An empty fault means that no opening quote was found, so the expected form is shown;
        // otherwise quoted_name has given the reason.
        state.fault(line, fault.empty() ? keyword + " takes one text in double quotes, as in '" +
                                              keyword + " \"...\"'"
                                        : fault);
        return std::nullopt;
    }
    if (!rest_is_empty(reader)) {
        state.fault(line, "unexpected text after the " + keyword + "'s text (column " +
                              std::to_string(reader.column()) + ")");
        return std::nullopt;
    }
    // Stricter than for a record's names, where an empty name brings a warning and is kept.
    if (text->empty()) {
        state.fault(line, keyword + " is empty: give one or more characters");
        return std::nullopt;
    }
    if (text->size() > data_writer::kLongestName) {
        state.fault(line, "a text of " + std::to_string(text->size()) + " UTF-16 units; at most " +
                              std::to_string(data_writer::kLongestName) + " fit");
        return std::nullopt;
    }
    return text;
}

void parse_text(ParseState& state, std::size_t line, LineReader& reader, int which) {
    // The same number picks the keyword here and the slot in companion.texts below, so both must
    // follow companion_format's order.
    const std::string keyword = kTextKeywords[which];
    std::optional<std::u16string> text = text_of_line(state, line, reader, keyword);
    if (!text) return;
    if (which == companion_format::kRepeatTemplate) {
        // An empty string from the check means that the template is good.
        const std::string wrong = data_writer::RepeatTemplateFault(*text);
        if (!wrong.empty()) return state.fault(line, wrong);
    }
    if (!once(state, line, keyword)) return;
    state.result.companion.texts[which] = std::move(*text);
}

// The plural category named by a word, or none (with a fault) for a word
// that names none of the categories that take a form of their own.
std::optional<plural_rule::Category> category_of(ParseState& state, std::size_t line,
                                                 std::string_view word) {
    const auto category = data_writer::PluralCategoryNamed(word);
    // "other" is a known category but is refused as well, because the plain repeat-template
    // already serves it.
    if (category && *category != plural_rule::Other) return category;
    state.fault(line, "'" + std::string(word) +
                          "' is no plural category with a form of its own: give zero, one, two, "
                          "few or many (the repeat template serves every other count)");
    return std::nullopt;
}

// plural CATEGORY "rule": the rule of a category, in CLDR's syntax.
void parse_plural(ParseState& state, std::size_t line, LineReader& reader) {
    reader.skip_blanks();
    const auto category = category_of(state, line, reader.token());
    if (!category) return;
    // The key reads, for example, "plural one", which differs from "repeat-template-one", so a
    // rule and its template are counted separately by once().
    const std::string keyword = std::string("plural ") + plural_rule::kCategoryNames[*category];
    const std::optional<std::u16string> rule = text_of_line(state, line, reader, keyword);
    // The keyword is entered before the rule is compiled, unlike in the other parsers; a second
    // line for the same category is a repeat even if the first rule did not compile.
    if (!rule || !once(state, line, keyword)) return;
    try {
        // Narrowing each unit to a char is exact for ASCII only, so the test below must pass
        // before this string is used.
        const std::string ascii(rule->begin(), rule->end());
        if (std::any_of(rule->begin(), rule->end(), [](char16_t u) { return u >= 0x80; })) {
            throw data_writer::DataFileError("a plural rule is written in ASCII");
        }
        // The line is kept with the rule so that finish_plural_forms can point at it when no
        // template follows.
        state.plural_rules[*category] = {data_writer::CompilePluralRule(ascii), line};
    } catch (const data_writer::DataFileError& error) {
        // Receives both the exception thrown above and those of the rule compiler, and ties them
        // to this line.
        state.fault(line, error.what());
    }
}

// repeat-template-CATEGORY "template": the repeat template of that category.
void parse_plural_template(ParseState& state, std::size_t line, LineReader& reader,
                           std::string_view keyword) {
    // Cuts the prefix off the keyword, so "repeat-template-few" leaves "few".
    const auto category = category_of(state, line, keyword.substr(kPluralTemplatePrefix.size()));
    if (!category) return;
    const std::string name(keyword);
    const std::optional<std::u16string> text = text_of_line(state, line, reader, name);
    if (!text) return;
    const std::string wrong = data_writer::RepeatTemplateFault(*text);
    if (!wrong.empty()) return state.fault(line, wrong);
    if (!once(state, line, name)) return;
    state.plural_templates[*category] = {*text, line};
}

// Pairs each plural template with its category's rule, in the order of the
// categories.
void finish_plural_forms(ParseState& state) {
    // A template without a rule is a fault, since nothing says which counts it is for. A rule
    // without a template is a warning, as its counts can fall back on the plain one.
    for (const auto& [category, entry] : state.plural_templates) {
        const auto rule = state.plural_rules.find(category);
        if (rule == state.plural_rules.end()) {
            state.fault(entry.second,
                        std::string(kPluralTemplatePrefix) + plural_rule::kCategoryNames[category] +
                            " needs a line 'plural " + plural_rule::kCategoryNames[category] +
                            " \"...\"' with the category's rule");
            continue;
        }
        // Only complete pairs reach the companion data; a rule or a template left alone is not
        // stored.
        state.result.companion.plural_forms.push_back({category, rule->second.first, entry.first});
    }
    for (const auto& [category, entry] : state.plural_rules) {
        if (state.plural_templates.count(category) == 0) {
            state.warning(entry.second, std::string("plural ") +
                                            plural_rule::kCategoryNames[category] +
                                            " has no template of its own, so its counts take the "
                                            "repeat template");
        }
    }
}

void parse_grouping(ParseState& state, std::size_t line, LineReader& reader) {
    reader.skip_blanks();
    const std::optional<std::int32_t> primary = parse_int(reader.token());
    reader.skip_blanks();
    const std::optional<std::int32_t> secondary = parse_int(reader.token());
    // Zero is refused here, which leaves a primary group of 0 free to mean "no grouping given" in
    // WriteCompanionLines. The upper limit also keeps the casts below within a byte.
    const auto size_ok = [](const std::optional<std::int32_t>& n) {
        return n && *n >= 1 && *n <= companion_format::kLargestGroup;
    };
    if (!size_ok(primary) || !size_ok(secondary) || !rest_is_empty(reader)) {
        return state.fault(line,
                           "grouping takes two group sizes from 1 to 9, the primary then the "
                           "secondary, as in 'grouping 3 3'");
    }
    if (!once(state, line, "grouping")) return;
    state.result.companion.primary_group = static_cast<std::uint8_t>(*primary);
    state.result.companion.secondary_group = static_cast<std::uint8_t>(*secondary);
}

// A record's line after its codes: the class, the flags and the names, each
// after a tab, the second name only where it differs from the first.
template <class Record>
void append_fields(std::string& out, const Record& record) {
    // Begins with the tab after the codes, which the caller has already written. As a template it
    // serves both plain and sequence records, which share these member names.
    out += '\t';
    out += std::to_string(record.char_class);
    out += '\t';
    out += FlagsField(record.flags);
    out += '\t';
    out += QuotedName(record.first_name);
    if (record.second_name != record.first_name) {
        out += '\t';
        out += QuotedName(record.second_name);
    }
    out += '\n';
}

}  // namespace

// The one place that picks how names are escaped, so records, texts and templates are all written
// alike.
std::string QuotedName(const std::u16string& name) {
    return QuotedText(name, Escaped::Invisible);
}

// Warnings do not count, so a source with nothing but warnings is accepted, as is one with an
// empty list.
bool ParsedSource::ok() const {
    return std::none_of(faults.begin(), faults.end(),
                        [](const SourceFault& f) { return !f.warning; });
}

std::optional<SourceFault> MissingPseudoCodes(const data_writer::DataFileSource& source) {
    static constexpr struct {
        std::uint32_t code;
        const char* group;
    } kPseudoCodes[] = {{0x10000, "every other character"},
                        {0x1001B, "CJK ideographs"},
                        {0x1001C, "Hangul syllables"},
                        {0x1001D, "surrogates, the halves of characters beyond U+FFFF"},
                        {0x1001E, "private use characters"}};
    // A source without records gets no warning, rather than a list of all five groups.
    if (source.records.empty()) return std::nullopt;
    std::string missing;
    for (const auto& pseudo : kPseudoCodes) {
        // Each pseudo-code searches all the records, so they need not be sorted.
        const bool found =
            std::any_of(source.records.begin(), source.records.end(),
                        [&](const DataFileRecord& r) { return r.code == pseudo.code; });
        if (found) continue;
        missing += std::string(missing.empty() ? "" : ", ") + UnitName(pseudo.code) + " (" +
                   pseudo.group + ")";
    }
    if (missing.empty()) return std::nullopt;
    return SourceFault{0,
                       "no record for the pseudo-codes " + missing +
                           ": the library drops from the text every character of those groups "
                           "that has no record of its own",
                       true};
}

ParsedSource ParseSource(std::string_view text) {
    ParseState state;
    // A byte-order mark is dropped so that it does not become part of the first keyword or shift
    // the columns.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t line_number = 0;
    while (!text.empty()) {
        // Counted before any test, so blank, comment and invalid lines keep the numbers in step
        // with an editor's.
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line feed. Without the test, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t bad_at = 0;
        // Checks the whole line first, because quoted_name converts its pieces without testing the
        // result. The reported index counts from 0, hence the + 1.
        if (!Utf8ToUtf16(line, &bad_at)) {
            state.fault(line_number, "invalid UTF-8 at column " + std::to_string(bad_at + 1));
            continue;
        }
        LineReader reader(line);
        reader.skip_blanks();
        if (reader.at_end() || reader.at_comment()) continue;
        // A copy reads the first word while reader stays in front of it. Records are parsed from
        // reader, because their first word is itself a field; the other lines go on from word.
        LineReader word = reader;
        const std::string_view keyword = word.token();
        if (keyword == "version") {
            parse_version(state, line_number, word);
        } else if (keyword == "language") {
            parse_language(state, line_number, word);
        } else if (keyword.substr(0, 2) == "U+") {
            // The prefix alone decides, so a word such as U+XYZ comes here too and gets
            // parse_code's message instead of the one for unknown lines.
            parse_record(state, line_number, reader);
        } else if (keyword == "grouping") {
            parse_grouping(state, line_number, word);
        } else if (keyword == "plural") {
            parse_plural(state, line_number, word);
        } else if (keyword.substr(0, kPluralTemplatePrefix.size()) == kPluralTemplatePrefix) {
            // The prefix ends in a hyphen, so the plain "repeat-template" does not match and is
            // found among the text keywords below.
            parse_plural_template(state, line_number, word, keyword);
        } else if (const auto* text =
                       std::find(std::begin(kTextKeywords), std::end(kTextKeywords), keyword);
                   text != std::end(kTextKeywords)) {
            // The distance from the start of the array is the text's number in companion_format.
            parse_text(state, line_number, word, static_cast<int>(text - kTextKeywords));
        } else {
            // Appended piece by piece: "'" + std::string trips a false
            // -Wrestrict of g++ 12 at -O3.
            std::string message = "'";
            message.append(keyword);
            message +=
                "' begins no known line: a record begins with U+, else 'version', 'language', "
                "'repeat-template', 'repeat-template-CATEGORY', 'plural', 'decimal-separator', "
                "'decimal-word', 'group-separator' or 'grouping'";
            state.fault(line_number, std::move(message));
        }
    }
    // Must wait for the last line, since a template may stand before its rule. Its faults are
    // added at the end, so the list is not strictly in line order.
    finish_plural_forms(state);
    // The explicit move is needed: a member of a local object would otherwise be copied on return.
    return std::move(state.result);
}

std::string WriteCompanionLines(const data_writer::CompanionSource& companion) {
    std::string out;
    for (int t = 0; t < companion_format::kTextCount; ++t) {
        // Texts that were not given are left out, so reading the lines back leaves them unset
        // again.
        if (!companion.texts[t]) continue;
        out += std::string(kTextKeywords[t]) + ' ' + QuotedName(*companion.texts[t]) + '\n';
    }
    for (const data_writer::PluralForm& form : companion.plural_forms) {
        const std::string category = plural_rule::kCategoryNames[form.category];
        // The rule is turned back from its compiled conditions into text, so the spacing or form
        // of the original line is not kept.
        out += "plural " + category + " \"" + data_writer::PluralRuleText(form.conditions) + "\"\n";
        out += std::string(kPluralTemplatePrefix) + category + ' ' +
               QuotedName(form.repeat_template) + '\n';
    }
    // parse_grouping refuses 0, so 0 here means that no grouping was given.
    if (companion.primary_group != 0) {
        out += "grouping " + std::to_string(companion.primary_group) + ' ' +
               std::to_string(companion.secondary_group) + '\n';
    }
    // Sequences keep the order in which they are held, unlike the records of WriteSource, which
    // are sorted.
    for (const data_writer::SequenceRecord& record : companion.sequences) {
        out += data_writer::SequenceName(record.codes);
        append_fields(out, record);
    }
    return out;
}

// The letters are used only when they account for all the bits set; any other bit sends the whole
// value out as 0x and two digits, so no bit is lost. parse_flags reads each form back.
std::string FlagsField(std::uint8_t flags) {
    switch (flags) {
        case 0:
            return "-";
        case kCapitalFlag:
            return "C";
        case kNameFlag:
            return "N";
        case kCapitalFlag | kNameFlag:
            return "CN";
        default: {
            // The longest text is four characters and the terminating null, as in 0xFF.
            char text[8];
            std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(flags));
            return text;
        }
    }
}

// Gives each line the prefix and a line feed, even where the last had none. With "# ", the text
// "a\n\nb" becomes "# a\n# \n# b\n", and a final line feed adds no extra line.
std::string PrefixedLines(std::string_view text, std::string_view prefix) {
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out += prefix;
        out += text.substr(0, end);
        out += '\n';
        // As in ParseSource, a last line without a line feed is removed whole, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return out;
}

std::string WriteSource(const data_writer::DataFileSource& source,
                        const std::string& header_comment, const std::string& language_line) {
    std::string out = PrefixedLines(header_comment, "# ");
    // Written ahead of the records because parse_version refuses a version that comes after one.
    out += "version " + std::to_string(source.version) + "\n";
    // To be read back, the caller's text must be a number and a tag, such as "1033 en-US"; an
    // empty one leaves the line out.
    if (!language_line.empty()) out += "language " + language_line + "\n";
    std::vector<const DataFileRecord*> records;
    // Pointers are sorted in place of records, which leaves the const source as it is and copies
    // no names. They stay valid because source is not changed here.
    for (const DataFileRecord& record : source.records) records.push_back(&record);
    // Being stable, the sort keeps records with the same code in their given order. Sources from
    // ParseSource have no such repeats, but other sources may.
    std::stable_sort(
        records.begin(), records.end(),
        [](const DataFileRecord* a, const DataFileRecord* b) { return a->code < b->code; });
    for (const DataFileRecord* record : records) {
        out += UnitName(record->code);
        append_fields(out, *record);
    }
    return out;
}

}  // namespace nrv::udt_tool
