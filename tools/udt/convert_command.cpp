// udt convert: text through the library, as a host converts it, as a
// streaming filter: each line is printed as soon as it is read, a long line
// is converted in pieces, and a bad line is reported and skipped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "command_line.h"
#include "commands.h"
#include "library_session.h"
#include "text_pieces.h"
#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// A piece of a long line holds at most this many units, and gives at most
// kMostItems items before it is cut again: with the text, its items and the
// output, the tool stays within a few tens of MiB for a line of any length.
constexpr std::size_t kPieceUnits = 32768;
constexpr std::int32_t kMostItems = 1 << 20;
constexpr std::size_t kReadBlock = 65536;
constexpr std::size_t kOutputBlock = 1 << 20;

std::string help_text() {
    return "usage: udt convert [options] [--] [TEXT...]\n"
           "\n"
           "Converts text the way a host does, through the library's exported functions,\n"
           "and prints the result as UTF-8. The text comes from the arguments (joined by\n"
           "blanks), from -f FILE, or from standard input. It is a filter: each line is\n"
           "converted by itself and printed as soon as it has been read. A line that is\n"
           "not UTF-8, or holds a NUL, is reported on standard error with its line and\n"
           "column and gives no output; the other lines are converted, and the exit\n"
           "status is then 1. Marked items (attribute 2) are shown in brackets, [like\n"
           "this], or in reverse video on a terminal.\n"
           "\n"
           "A line longer than the piece size is converted in pieces, each cut just\n"
           "after a blank (or, in a stretch without one, at the piece size). The blank\n"
           "at a cut is converted again, its output left out, before the next piece,\n"
           "so that the pieces give what the whole line gives. The one difference it\n"
           "can make is at that blank: where the library marks or drops the blank\n"
           "itself (a --custom row that names class 0 while the blank's record lacks N,\n"
           "or a data file without a record for the blank), a character after it may\n"
           "stand one blank nearer. --json gives one object per piece.\n"
           "\n" +
           ReadingOptionsHelp() +
           "  -f, --file FILE the text to convert ('-': standard input)\n"
           "  --items         one item per line: unit, attribute and the unit as text\n"
           "  --json          each line as one JSON object: its text, output and items\n"
           "  --color WHEN    reverse video for marked items: auto (on a terminal,\n"
           "                  unless NO_COLOR is set), always or never\n"
           "  --piece N       the most units converted in one call (default " +
           std::to_string(kPieceUnits) +
           ")\n"
           "  --timing        print on standard error the time spent in the library\n"
           "                  and in the tool itself\n"
           "  --              ends the options: every later word is text, even '-x'\n"
           "\n"
           "Examples:\n"
           "  udt convert --level 4 'Hello, world!' | espeak-ng\n"
           "  udt convert --level 4 -- '- item one'\n"
           "  tail -f log.txt | udt convert --level 2\n";
}

// A JSON string for UTF-16 text.
std::string json_string(std::u16string_view text) {
    return QuotedText(text, Escaped::Controls);
}

// The items as UTF-8, each run of marked items between open and close;
// pairs of surrogates become one character, a lone one U+FFFD.  The bytes
// are written into room made beforehand: four at most for each item, and
// more room where a marked run begins.
void append_rendered(std::string& out, const UdtItem* items, std::size_t count,
                     const std::string& open, const std::string& close) {
    std::size_t at = out.size();
    out.resize(at + 4 * count + close.size());
    char* to = out.data() + at;
    bool in_mark = false;
    auto put_text = [&](const std::string& text, std::size_t items_left) {
        const std::size_t used = static_cast<std::size_t>(to - out.data());
        out.resize(used + text.size() + 4 * items_left + close.size());
        to = out.data() + used;
        for (char c : text) *to++ = c;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const bool marked = items[i].attribute == NRV_UDT_ATTRIBUTE_MARKED;
        if (marked != in_mark) {
            put_text(marked ? open : close, count - i);
            in_mark = marked;
        }
        std::uint32_t c = items[i].unit;
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool pair = c <= 0xDBFF && i + 1 < count && items[i + 1].unit >= 0xDC00 &&
                              items[i + 1].unit <= 0xDFFF &&
                              (items[i + 1].attribute == NRV_UDT_ATTRIBUTE_MARKED) == marked;
            if (pair) {
                c = 0x10000 + ((c - 0xD800) << 10) + (items[++i].unit - 0xDC00u);
            } else {
                c = 0xFFFD;
            }
        }
        if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | (c >> 6));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (c >> 12));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (c >> 18));
            *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (in_mark) put_text(close, 0);
    at = static_cast<std::size_t>(to - out.data());
    out.resize(at);
}

std::u16string units_of(const UdtItem* items, std::size_t count) {
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(items[i].unit);
    return text;
}

// One input line as a JSON object: its text, the output and every item.
std::string json_line(std::u16string_view text, const UdtItem* items, std::size_t count) {
    std::string out = "{\"text\":" + json_string(text) +
                      ",\"output\":" + json_string(units_of(items, count)) + ",\"items\":[";
    for (std::size_t i = 0; i < count; ++i) {
        out += std::string(i == 0 ? "" : ",") + "{\"unit\":" + std::to_string(items[i].unit) +
               ",\"text\":" + json_string(std::u16string(1, static_cast<char16_t>(items[i].unit))) +
               ",\"attribute\":" + std::to_string(items[i].attribute) + "}";
    }
    return out + "]}\n";
}

// One line per item: the unit, its attribute and the unit as text.
std::string item_lines(const UdtItem* items, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const UdtItem& item = items[i];
        out += UnitName(item.unit) + " " + std::to_string(item.attribute) + " " +
               json_string(std::u16string(1, static_cast<char16_t>(item.unit))) + "\n";
    }
    return out;
}

bool use_colour(const CommandLine& line) {
    const std::string when = line.value("--color").value_or("auto");
    if (when == "always") return true;
    if (when == "never") return false;
    if (when != "auto") throw UsageError("--color takes auto, always or never, not '" + when + "'");
    const char* term = std::getenv("TERM");
    return StandardOutputIsTerminal() && std::getenv("NO_COLOR") == nullptr &&
           !(term != nullptr && std::string(term) == "dumb");
}

enum class Format { Text, Items, Json };

// Standard output through a buffer of our own, written out when it fills
// and whenever the input may keep the tool waiting.
class Output {
  public:
    std::string& buffer() { return buffer_; }
    void MaybeWrite() {
        if (buffer_.size() >= kOutputBlock) Write();
    }
    void Write() {
        WriteOut(buffer_);
        buffer_.clear();
        if (std::fflush(stdout) != 0) throw ToolError("standard output cannot be written");
    }

  private:
    std::string buffer_;
};

// The input: the arguments' text, a file, or standard input.
class Input {
  public:
    Input(const std::vector<std::string>& words, const std::string* file) {
        if (!words.empty()) {
            for (const std::string& word : words) text_ += (text_.empty() ? "" : " ") + word;
            from_text_ = true;
        } else if (file != nullptr && *file != "-") {
            const std::filesystem::path path = PathFromUtf8(*file);
            std::error_code error;
            if (std::filesystem::is_directory(path, error)) {
                throw ToolError(*file + ": is a folder, not a file");
            }
            file_.open(path, std::ios::binary);
            if (!file_) {
                const bool missing = !std::filesystem::exists(path, error);
                throw ToolError(*file + (missing ? ": no such file" : ": cannot be read"));
            }
            from_file_ = true;
            file_name_ = *file;
        }
    }
    // The next bytes, waiting only when there are none yet; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size) {
        if (from_text_) {
            const std::size_t n = std::min(size, text_.size() - text_at_);
            std::memcpy(buffer, text_.data() + text_at_, n);
            text_at_ += n;
            return n;
        }
        if (from_file_) {
            file_.read(buffer, static_cast<std::streamsize>(size));
            if (file_.bad()) throw ToolError(file_name_ + ": cannot be read");
            return static_cast<std::size_t>(file_.gcount());
        }
        const long n = ReadStandardInputSome(buffer, size);
        if (n < 0) throw ToolError("standard input cannot be read");
        return static_cast<std::size_t>(n);
    }

  private:
    std::string text_;
    std::size_t text_at_ = 0;
    bool from_text_ = false;
    bool from_file_ = false;
    std::string file_name_;
    std::ifstream file_;
};

// Lines in, converted lines out.
class LineConverter {
  public:
    LineConverter(LibrarySession& session, Format format, bool colour, std::size_t piece_units,
                  std::string input_name, Output& output)
        : session_(session),
          format_(format),
          open_(colour ? "\x1b[7m" : "["),
          close_(colour ? "\x1b[27m" : "]"),
          piece_units_(piece_units),
          input_name_(std::move(input_name)),
          output_(output) {
        find_probe_digit();
    }

    // Takes the next bytes of the input; lines may run across calls.
    void Feed(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t newline = bytes.find('\n');
            const bool line_end = newline != std::string_view::npos;
            take(bytes.substr(0, line_end ? newline : bytes.size()), line_end);
            if (line_end) end_line();
            bytes.remove_prefix(line_end ? newline + 1 : bytes.size());
        }
    }

    // The end of the input: a last line without a line end.
    void Finish() {
        if (!pending_.empty()) {
            std::string rest;
            rest.swap(pending_);
            take(rest, true);
        }
        if (line_bytes_ > 0 || !units_.empty() || line_bad_) end_line();
    }

    std::size_t lines() const { return lines_; }
    std::size_t bad_lines() const { return bad_lines_; }
    std::size_t units_in() const { return units_in_; }
    std::size_t items_out() const { return items_out_; }

  private:
    // The bytes of one line, or of its part up to the end of a block.
    void take(std::string_view bytes, bool line_end) {
        if (line_bad_) return;
        std::string joined;
        if (!pending_.empty()) {
            joined = pending_ + std::string(bytes);
            pending_.clear();
            bytes = joined;
        }
        if (!line_end) {
            const std::size_t tail = IncompleteUtf8Tail(bytes);
            pending_.assign(bytes.substr(bytes.size() - tail));
            bytes.remove_suffix(tail);
        }
        const std::size_t before = units_.size();
        std::size_t bad_at = 0;
        if (!AppendUtf8AsUtf16(bytes, units_, &bad_at)) {
            return reject("invalid UTF-8 at column " + std::to_string(line_bytes_ + bad_at + 1));
        }
        if (const std::size_t nul = units_.find(u'\0', before); nul != std::u16string::npos) {
            const std::size_t column = line_bytes_ + bytes.find('\0') + 1;
            return reject("a NUL character at column " + std::to_string(column) +
                          ", which would end the text for the library");
        }
        line_bytes_ += bytes.size();
        while (units_.size() > piece_units_) {
            const std::size_t length = FirstPieceLength(units_, piece_units_);
            convert_piece(std::u16string_view(units_).substr(0, length), false);
            units_.erase(0, length);
        }
    }

    void reject(const std::string& fault) {
        WriteError("udt: " + input_name_ + ":" + std::to_string(lines_ + 1) + ": " + fault + "\n");
        line_bad_ = true;
        ++bad_lines_;
        pending_.clear();
        units_.clear();
    }

    void end_line() {
        if (!line_bad_) {
            if (!units_.empty() && units_.back() == u'\r') units_.pop_back();
            convert_piece(units_, true);
        } else if (pieces_in_line_ > 0 && format_ == Format::Text) {
            // The pieces before the fault are out already; their line ends.
            output_.buffer() += '\n';
        }
        ++lines_;
        units_.clear();
        line_bytes_ = 0;
        line_bad_ = false;
        pieces_in_line_ = 0;
        prefix_.clear();
        drop_ = 0;
    }

    // Converts a piece of the current line and prints it; the last piece of
    // a line ends the output line.
    void convert_piece(std::u16string_view piece, bool line_end) {
        text_.assign(prefix_);
        text_.append(piece);
        const std::int32_t count = session_.Count(text_);
        if (count > kMostItems && piece.size() >= 64) {
            // Too many items for one call: the piece is converted in halves.
            const std::size_t half = FirstPieceLength(piece, piece.size() / 2);
            const std::u16string second(piece.substr(half));
            convert_piece(piece.substr(0, half), false);
            convert_piece(second, line_end);
            return;
        }
        session_.Fill(text_, count, items_);
        const UdtItem* items = items_.data() + drop_;
        const std::size_t shown = items_.size() - drop_;
        units_in_ += piece.size();
        items_out_ += shown;

        std::string& out = output_.buffer();
        switch (format_) {
            case Format::Text:
                append_rendered(out, items, shown, open_, close_);
                if (line_end) out += '\n';
                break;
            case Format::Json:
                out += json_line(piece, items, shown);
                break;
            case Format::Items:
                // An empty line between the items of two input lines.
                if (pieces_in_line_ == 0 && lines_ > 0) out += '\n';
                out += item_lines(items, shown);
                break;
        }
        ++pieces_in_line_;
        if (!line_end) continue_after(piece.back(), count);
        output_.MaybeWrite();
    }

    // The text put before the next piece so that the library starts it in
    // the state the whole line would be in: the last unit of this piece,
    // and, where digits go in pairs and this piece leaves a pair open, a
    // digit before it that opens one.  Its output is left out.
    void continue_after(char16_t last, std::int32_t count) {
        prefix_.assign(1, last);
        if (probe_digit_ != 0) {
            text_.push_back(probe_digit_);
            const bool open_in_line = session_.Count(text_) - count == 2;
            const bool open_in_prefix = opens_pair(prefix_);
            if (open_in_line != open_in_prefix) prefix_.insert(prefix_.begin(), probe_digit_);
        }
        drop_ = static_cast<std::size_t>(session_.Count(prefix_));
    }

    // Whether text leaves a digit pair open: a digit after it then gives the
    // digit and a blank.
    bool opens_pair(const std::u16string& text) {
        return session_.Count(text + probe_digit_) - session_.Count(text) == 2;
    }

    // A unit the library reads as a digit under these settings, found in
    // the data file, for telling whether a piece leaves a digit pair open;
    // none when digits do not go in pairs.
    void find_probe_digit() {
        if (session_.numbers() != 2) return;
        for (const data_writer::ReadRecord& record : session_.report().records) {
            if (record.char_class != 3 || record.code == 0 || record.code > 0xFFFF) continue;
            const auto digit = static_cast<char16_t>(record.code);
            if (session_.Count(std::u16string(1, digit)) == 1 &&
                session_.Count(std::u16string(2, digit)) == 3) {
                probe_digit_ = digit;
                return;
            }
        }
    }

    LibrarySession& session_;
    Format format_;
    std::string open_, close_;
    std::size_t piece_units_;
    std::string input_name_;
    Output& output_;
    char16_t probe_digit_ = 0;

    std::string pending_;   // the start of a UTF-8 sequence that a block cut
    std::u16string units_;  // the current line's units not yet converted
    std::size_t line_bytes_ = 0;
    bool line_bad_ = false;
    std::size_t pieces_in_line_ = 0;
    std::u16string prefix_;  // what goes before the next piece
    std::size_t drop_ = 0;   // the items of prefix_
    std::u16string text_;
    std::vector<UdtItem> items_;

    std::size_t lines_ = 0, bad_lines_ = 0, units_in_ = 0, items_out_ = 0;
};

}  // namespace

std::string ReadInputText(const std::vector<std::string>& words, const std::string* file) {
    if (!words.empty()) {
        std::string text;
        for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    }
    if (file == nullptr || *file == "-") return ReadStandardInput();
    return ReadWholeFile(PathFromUtf8(*file));
}

namespace {

std::vector<OptionSpec> convert_options() {
    std::vector<OptionSpec> specs = ReadingOptionSpecs();
    specs.insert(specs.end(), {{"--help", 'h', false},
                               {"--file", 'f', true},
                               {"--items", 0, false},
                               {"--json", 0, false},
                               {"--color", 0, true},
                               {"--piece", 0, true},
                               {"--timing", 0, false}});
    return specs;
}

// Refuses the options that exclude each other.
void check_convert_line(const CommandLine& line) {
    if (line.has("--items") && line.has("--json")) {
        throw UsageError("give --items or --json, not both");
    }
    if (!line.words().empty() && line.has("--file")) {
        throw UsageError("give the text as arguments or with -f, not both");
    }
}

// Warns of a level that reads everything as blanks.
void warn_of_blank_level(const ReadingOptions& options) {
    if (options.level == 5 && !options.custom_row && options.mode != 4 && options.mode != 5) {
        WriteError(
            "udt: warning: level 5 reads every character as a blank until its row is set, so "
            "the output is blank; give the row with --custom, e.g. --custom 011122222211\n");
    }
}

// Feeds the input to the converter block by block to its end.
void convert_input(Input& input, LineConverter& converter, Output& output) {
    std::string block(kReadBlock, '\0');
    for (;;) {
        // Whatever is converted goes out before the tool may wait for input.
        output.Write();
        const std::size_t n = input.Read(block.data(), block.size());
        if (n == 0) break;
        converter.Feed(std::string_view(block.data(), n));
    }
    converter.Finish();
    output.Write();
}

void write_timing(const LineConverter& converter, const LibrarySession& session,
                  std::chrono::steady_clock::time_point started) {
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char text[256];
    std::snprintf(text, sizeof text,
                  "udt: %zu lines, %zu units, %zu items; %.3f s in all: %.3f s in the "
                  "library, %.3f s in the tool\n",
                  converter.lines(), converter.units_in(), converter.items_out(), total,
                  session.library_seconds(), total - session.library_seconds());
    WriteError(text);
}

}  // namespace

int RunConvert(const std::vector<std::string>& arguments) {
    const auto started = std::chrono::steady_clock::now();
    const CommandLine line("convert", convert_options(), arguments);
    if (line.has("--help")) {
        WriteOut(help_text());
        return 0;
    }
    check_convert_line(line);
    const bool colour = use_colour(line);
    const auto piece_units =
        static_cast<std::size_t>(line.number("--piece", 16, 1 << 24).value_or(kPieceUnits));
    const ReadingOptions options = ReadReadingOptions(line);
    warn_of_blank_level(options);
    const std::optional<std::string> file = line.value("--file");
    Input input(line.words(), file ? &*file : nullptr);
    const std::string input_name = !line.words().empty()  ? "the arguments"
                                   : file && *file != "-" ? *file
                                                          : "standard input";
    const Format format = line.has("--json")    ? Format::Json
                          : line.has("--items") ? Format::Items
                                                : Format::Text;

    LibrarySession session(options);
    Output output;
    LineConverter converter(session, format, colour, piece_units, input_name, output);
    convert_input(input, converter, output);
    if (line.has("--timing")) write_timing(converter, session, started);
    if (converter.bad_lines() > 0) {
        WriteError("udt: " + input_name + ": " + std::to_string(converter.bad_lines()) + " of " +
                   std::to_string(converter.lines()) + " lines not converted\n");
        return 1;
    }
    return 0;
}

}  // namespace nrv::udt_tool
