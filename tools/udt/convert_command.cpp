// udt convert: text through the library, as a host converts it, as a
// streaming filter: each line is printed as soon as it is read, a long line
// is converted in pieces, and a bad line is reported, its output ending at its
// first fault.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>

#include "command_line.h"
#include "commands.h"
#include "library_session.h"
#include "line_pipeline.h"
#include "reader_session.h"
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
constexpr std::size_t kMostItems = 1 << 20;
constexpr std::size_t kReadBlock = 65536;
constexpr std::size_t kOutputBlock = 1 << 20;
// With -j N each block read is a job of whole lines for one thread; the
// formats that give tens of bytes for each unit read smaller blocks, so
// that the jobs held give out about a MiB each at most.
constexpr std::size_t kParallelTextBlock = 1 << 16;
constexpr std::size_t kParallelItemsBlock = 1 << 14;
constexpr long kMostJobs = 256;

std::string help_text() {
    return "usage: udt convert [options] [--] [TEXT...]\n"
           "\n"
           "Converts text the way a host does, through the engine library, whose results\n"
           "are those of the exported functions, and prints the result as UTF-8. The text\n"
           "comes from the arguments (joined by blanks), from -f FILE, or from standard\n"
           "input. It is a filter: each line is converted by itself and printed as soon as\n"
           "it has been read. A bad line, one that is not UTF-8 or holds a NUL, is reported\n"
           "on standard error with its line and the column of its first fault; the other\n"
           "lines are converted, and the exit status is then 1. Marked items (attribute 2)\n"
           "are shown in brackets, [like this], or in reverse video on a terminal.\n"
           "\n"
           "A line longer than the piece size is converted in pieces as it is read, each\n"
           "cut just after a blank (or, in a stretch without one, at the piece size), and\n"
           "each converted and printed as soon as more than the piece size of units from\n"
           "its start on have been read. The blank at a cut is converted again, its output\n"
           "left out, before the next piece, so that the pieces give what the whole line\n"
           "gives. The one difference it can make is at that blank: where the library marks\n"
           "or drops the blank itself (a --custom row that names class 0 while the blank's\n"
           "record lacks N, or a data file without a record for the blank), a character\n"
           "after it may stand one blank nearer. --json gives one object per piece.\n"
           "\n"
           "So a bad line gives no output when at most the piece size of units come before\n"
           "its first fault. A longer one gives the output of the pieces that begin more\n"
           "than the piece size of units before the fault (in the text form ended by a line\n"
           "end), and nothing of the rest of the line.\n"
           "\n" +
           ReadingOptionsHelp() + ReaderOptionsHelp() +
           "  -f, --file FILE the text to convert ('-': standard input)\n"
           "  --items         one item per line: unit, attribute and the unit as text\n"
           "  --json          each line as one JSON object: its text, output and items,\n"
           "                  each item with its position\n"
           "  --positions     where each piece of output comes from: one line for each\n"
           "                  character of the input that gives output, with the byte\n"
           "                  offset of the character in its line (0 for the first\n"
           "                  byte), a tab and its output as a JSON string, then a tab\n"
           "                  and 'marked' for marked items; an empty line between\n"
           "                  input lines. With --items, the offset ends each item's\n"
           "                  line\n"
           "  --color WHEN    reverse video for marked items: auto (on a terminal,\n"
           "                  unless NO_COLOR is set), always or never\n"
           "  --piece N       the most units converted in one call (default " +
           std::to_string(kPieceUnits) +
           ")\n"
           "  --timing        print on standard error the time spent in the library\n"
           "                  and in the tool itself\n"
           "  -j, --jobs N    convert on N threads (1.." +
           std::to_string(kMostJobs) +
           ", default 1), each with a reader\n"
           "                  of its own on one shared engine; whole lines are shared out\n"
           "                  and printed in their order, so the output is that of one\n"
           "                  thread\n"
           "  --              ends the options: every later word is text, even '-x'\n"
           "\n"
           "Examples:\n"
           "  udt convert --level 4 'Hello, world!' | espeak-ng\n"
           "  udt convert --level 4 -- '- item one'\n"
           "  udt convert --level 4 --positions 'a, b'\n"
           "  udt convert --level 4 --code-points --repeats 4 --numbers-in-context \\\n"
           "      'Wow!!!!!! 1,000.5 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd'\n"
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
void append_rendered(std::string& out, const nrv_item* items, std::size_t count,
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
        const bool marked = items[i].attribute == NRV_ATTRIBUTE_MARKED;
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
                              (items[i + 1].attribute == NRV_ATTRIBUTE_MARKED) == marked;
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

std::u16string units_of(const nrv_item* items, std::size_t count) {
    std::u16string text(count, u'\0');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(items[i].unit);
    return text;
}

// One input line as a JSON object: its text, the output and every item
// with its position, the byte offset in the line of its character.
std::string json_line(std::u16string_view text, const nrv_item* items, std::size_t count,
                      const std::size_t* offsets) {
    std::string out = "{\"text\":" + json_string(text) +
                      ",\"output\":" + json_string(units_of(items, count)) + ",\"items\":[";
    for (std::size_t i = 0; i < count; ++i) {
        out += std::string(i == 0 ? "" : ",") + "{\"unit\":" + std::to_string(items[i].unit) +
               ",\"text\":" + json_string(std::u16string(1, static_cast<char16_t>(items[i].unit))) +
               ",\"attribute\":" + std::to_string(items[i].attribute) +
               ",\"position\":" + std::to_string(offsets[i]) + "}";
    }
    return out + "]}\n";
}

// One line per item: the unit, its attribute and the unit as text, and with
// offsets the byte offset in the line of its character.
std::string item_lines(const nrv_item* items, std::size_t count, const std::size_t* offsets) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const nrv_item& item = items[i];
        out += UnitName(item.unit) + " " + std::to_string(item.attribute) + " " +
               json_string(std::u16string(1, static_cast<char16_t>(item.unit)));
        if (offsets != nullptr) {
            // Appended piece by piece: g++ 12 at -O3 warns of a false overlap
            // in " " + std::to_string(...).
            out += ' ';
            out += std::to_string(offsets[i]);
        }
        out += '\n';
    }
    return out;
}

// One line per run of items of one character and one attribute: the
// character's byte offset in the line, a tab and the run's units as a JSON
// string, and a tab and "marked" for a marked run.
std::string position_lines(const nrv_item* items, std::size_t count, const std::size_t* offsets) {
    std::string out;
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && offsets[end] == offsets[i] &&
               items[end].attribute == items[i].attribute) {
            ++end;
        }
        out += std::to_string(offsets[i]) + "\t" + json_string(units_of(items + i, end - i));
        if (items[i].attribute == NRV_ATTRIBUTE_MARKED) out += "\tmarked";
        out += "\n";
        i = end;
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

enum class Format { Text, Items, Json, Positions, ItemsWithPositions };

// Standard output through a buffer of our own, written out when it fills
// and whenever the input may keep the tool waiting.  A thread's output is
// held whole until it is appended to standard output's in line order.
class Output {
  public:
    explicit Output(bool held = false) : held_(held) {}
    std::string& buffer() { return buffer_; }
    void MaybeWrite() {
        if (!held_ && buffer_.size() >= kOutputBlock) Write();
    }
    void Write() {
        WriteOut(buffer_);
        buffer_.clear();
        if (std::fflush(stdout) != 0) throw ToolError("standard output cannot be written");
    }

  private:
    std::string buffer_;
    bool held_;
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
    // Reports of bad lines go to standard error at once, or into errors
    // when it is given.
    LineConverter(ReaderSession& session, Format format, bool colour, std::size_t piece_units,
                  std::string input_name, Output& output, std::string* errors = nullptr)
        : session_(session),
          format_(format),
          open_(colour ? "\x1b[7m" : "["),
          close_(colour ? "\x1b[27m" : "]"),
          piece_units_(piece_units),
          input_name_(std::move(input_name)),
          output_(output),
          errors_(errors) {
        find_probe_digit();
    }

    // The lines of the input before the next one this converter takes, for
    // numbering the lines it reports.
    void StartAtLine(std::size_t lines_before) { line_offset_ = lines_before - lines_; }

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
        // The units up to the first fault, a bad sequence or a NUL, whichever
        // comes first; the bytes before a bad sequence hold no byte 0 other
        // than a NUL character.
        const std::size_t before = units_.size();
        std::size_t bad_at = 0;
        std::string fault;
        if (!AppendUtf8AsUtf16(bytes, units_, &bad_at)) {
            fault = "invalid UTF-8 at column " + std::to_string(line_bytes_ + bad_at + 1);
        }
        if (const std::size_t nul = units_.find(u'\0', before); nul != std::u16string::npos) {
            const std::size_t column = line_bytes_ + bytes.find('\0') + 1;
            fault = "a NUL character at column " + std::to_string(column) +
                    ", which would end the text for the library";
            units_.resize(nul);
        }
        // The pieces go out as soon as more than a piece follows their start,
        // so that what a bad line gives before its fault does not hang on how
        // the input was read.
        while (units_.size() > piece_units_) {
            const std::size_t length = FirstPieceLength(units_, piece_units_);
            convert_piece(std::u16string_view(units_).substr(0, length), false);
            units_.erase(0, length);
        }
        if (!fault.empty()) return reject(fault);
        line_bytes_ += bytes.size();
    }

    void reject(const std::string& fault) {
        const std::string report = "udt: " + input_name_ + ":" +
                                   std::to_string(line_offset_ + lines_ + 1) + ": " + fault + "\n";
        if (errors_ != nullptr) {
            *errors_ += report;
        } else {
            WriteError(report);
        }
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
        piece_bytes_before_ = 0;
        piece_bytes_ = 0;
    }

    // Converts a piece of the current line and prints it; the last piece of
    // a line ends the output line.
    void convert_piece(std::u16string_view piece, bool line_end) {
        text_.assign(prefix_);
        text_.append(piece);
        const std::size_t count = session_.Count(text_);
        if (count > kMostItems && piece.size() >= 64) {
            // Too many items for one call: the piece is converted in halves.
            const std::size_t half = FirstPieceLength(piece, piece.size() / 2);
            const std::u16string second(piece.substr(half));
            convert_piece(piece.substr(0, half), false);
            convert_piece(second, line_end);
            return;
        }
        const bool with_positions = format_ != Format::Text && format_ != Format::Items;
        session_.Fill(text_, count, items_, with_positions ? &positions_ : nullptr);
        const nrv_item* items = items_.data() + drop_;
        const std::size_t shown = items_.size() - drop_;
        units_in_ += piece.size();
        items_out_ += shown;
        const std::size_t* offsets = with_positions ? line_offsets(piece, shown) : nullptr;

        std::string& out = output_.buffer();
        switch (format_) {
            case Format::Text:
                append_rendered(out, items, shown, open_, close_);
                if (line_end) out += '\n';
                break;
            case Format::Json:
                out += json_line(piece, items, shown, offsets);
                break;
            case Format::Items:
            case Format::ItemsWithPositions:
            case Format::Positions:
                // An empty line between the items of two input lines.
                if (pieces_in_line_ == 0 && line_offset_ + lines_ > 0) out += '\n';
                out += format_ == Format::Positions ? position_lines(items, shown, offsets)
                                                    : item_lines(items, shown, offsets);
                break;
        }
        piece_bytes_before_ += piece_bytes_;
        ++pieces_in_line_;
        if (!line_end) continue_after(piece.back(), count);
        output_.MaybeWrite();
    }

    // The byte offset in the line of the character of each of the shown
    // items of the piece just converted; piece_bytes_ becomes the piece's
    // length in bytes.  The line was well-formed UTF-8, so its units are
    // characters and pairs.
    const std::size_t* line_offsets(std::u16string_view piece, std::size_t shown) {
        unit_offsets_.resize(piece.size());
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < piece.size(); ++k) {
            const char16_t u = piece[k];
            const bool low_of_pair = u >= 0xDC00 && u <= 0xDFFF && k > 0 &&
                                     piece[k - 1] >= 0xD800 && piece[k - 1] <= 0xDBFF;
            unit_offsets_[k] = low_of_pair ? unit_offsets_[k - 1] : piece_bytes_before_ + bytes;
            bytes += u < 0x80 ? 1 : u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) ? 2 : 3;
        }
        piece_bytes_ = bytes;
        offsets_.resize(shown);
        for (std::size_t i = 0; i < shown; ++i) {
            // The prefix's items were dropped; every shown item is the piece's.
            const std::size_t at = positions_[drop_ + i];
            const std::size_t k = at >= prefix_.size() ? at - prefix_.size() : 0;
            offsets_[i] = unit_offsets_[k < piece.size() ? k : piece.size() - 1];
        }
        return offsets_.data();
    }

    // The text put before the next piece so that the library starts it in
    // the state the whole line would be in: the last unit of this piece,
    // and, where digits go in pairs and this piece leaves a pair open, a
    // digit before it that opens one.  Its output is left out.
    void continue_after(char16_t last, std::size_t count) {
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

    ReaderSession& session_;
    Format format_;
    std::string open_, close_;
    std::size_t piece_units_;
    std::string input_name_;
    Output& output_;
    std::string* errors_;
    std::size_t line_offset_ = 0;  // the lines of the input before this converter's first
    char16_t probe_digit_ = 0;

    std::string pending_;   // the start of a UTF-8 sequence that a block cut
    std::u16string units_;  // the current line's units not yet converted
    std::size_t line_bytes_ = 0;
    bool line_bad_ = false;
    std::size_t pieces_in_line_ = 0;
    std::u16string prefix_;  // what goes before the next piece
    std::size_t drop_ = 0;   // the items of prefix_
    std::u16string text_;
    std::vector<nrv_item> items_;
    std::vector<std::uint32_t> positions_;   // the unit of text_ of each item
    std::vector<std::size_t> unit_offsets_;  // the byte offset in the line of each unit of a piece
    std::vector<std::size_t> offsets_;       // the byte offset in the line of each shown item
    std::size_t piece_bytes_before_ = 0;     // the bytes of the line's pieces before this one
    std::size_t piece_bytes_ = 0;            // the bytes of the piece just converted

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
    const std::vector<OptionSpec> reader_specs = ReaderOptionSpecs();
    specs.insert(specs.end(), reader_specs.begin(), reader_specs.end());
    specs.insert(specs.end(), {{"--help", 'h', false},
                               {"--file", 'f', true},
                               {"--items", 0, false},
                               {"--json", 0, false},
                               {"--positions", 0, false},
                               {"--color", 0, true},
                               {"--piece", 0, true},
                               {"--timing", 0, false},
                               {"--jobs", 'j', true}});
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

struct Totals {
    std::size_t lines = 0, bad_lines = 0, units_in = 0, items_out = 0;
    double library_seconds = 0;
};

// A converter of -j N with its reader, and the output and reports of the
// job it converts, held until they go out in line order.
struct Worker {
    Worker(const EngineSession& engine, Format format, bool colour, std::size_t piece_units,
           const std::string& input_name)
        : reader(engine),
          held(true),
          converter(reader, format, colour, piece_units, input_name, held, &errors) {}
    ReaderSession reader;
    Output held;
    std::string errors;
    LineConverter converter;
};

// The input on N threads.  The reading thread cuts it into jobs of whole
// lines, which N workers convert at once, each on a reader of its own, and
// which one writer prints in their order, so that the output and the
// reports are those of one thread.  Reading the next block, converting and
// writing go on side by side; at most two jobs per worker are held, read
// but not yet written (each up to a block and a short line of input, and
// its output), so that a slow writer holds up the reading rather than
// filling memory.
//
// The line a block leaves open waits for the rest of its line, joined to
// the next job, while it is short (no longer than a piece or a block) and
// clean: a single thread would print and report nothing of it yet either,
// so that input which arrives slowly comes out as soon.  A longer open
// line, or one with a fault, goes to a converter of the reading thread's
// own, as it comes, up to its end; its pieces and its report go out in
// order between the jobs.
class ThreadedConversion {
  public:
    ThreadedConversion(const EngineSession& engine, std::size_t jobs, Format format, bool colour,
                       std::size_t piece_units, const std::string& input_name)
        : own_(engine, format, colour, piece_units, input_name),
          block_size_(format == Format::Text ? kParallelTextBlock : kParallelItemsBlock),
          most_waiting_(std::min(piece_units, block_size_)) {
        for (std::size_t k = 0; k < jobs; ++k) {
            workers_.push_back(
                std::make_unique<Worker>(engine, format, colour, piece_units, input_name));
        }
    }

    void Run(Input& input) {
        LinePipeline pipeline(
            workers_.size(), 2 * workers_.size(),
            [this](std::size_t k, LinePipeline::Job& job) { convert(*workers_[k], job); },
            [](const LinePipeline::Job& job) {
                if (!job.ready_errors.empty()) WriteError(job.ready_errors);
                WriteOut(job.ready_output);
                if (!job.errors.empty()) WriteError(job.errors);
                WriteOut(job.output);
            },
            [] {
                if (std::fflush(stdout) != 0) throw ToolError("standard output cannot be written");
            });
        // A fault in any thread stops the others and goes on as one thread
        // would give it, after the output of the lines before it.  A fault
        // in reading comes after the lines handed in, which are written
        // first; a fault in their jobs comes before it.  (While the input
        // keeps the reading thread waiting, a worker's fault ends the run
        // once the read returns.)
        std::exception_ptr fault;
        try {
            read(input, pipeline);
        } catch (...) {
            fault = std::current_exception();
        }
        pipeline.Finish();
        if (fault) std::rethrow_exception(fault);
    }

    Totals totals() const {
        Totals totals;
        auto add = [&](const Worker& worker) {
            totals.lines += worker.converter.lines();
            totals.bad_lines += worker.converter.bad_lines();
            totals.units_in += worker.converter.units_in();
            totals.items_out += worker.converter.items_out();
            totals.library_seconds += worker.reader.library_seconds();
        };
        add(own_);
        for (const auto& worker : workers_) add(*worker);
        return totals;
    }

  private:
    // A worker's job: whole lines, or the last line of the input.
    static void convert(Worker& worker, LinePipeline::Job& job) {
        // The worker's buffers and the job's change places, so that the
        // results land in the job without a copy, whether or not it fails.
        worker.held.buffer().swap(job.output);
        worker.errors.swap(job.errors);
        std::exception_ptr fault;
        try {
            worker.converter.StartAtLine(job.first_line);
            worker.converter.Feed(job.lines);
            worker.converter.Finish();
        } catch (...) {
            fault = std::current_exception();
        }
        worker.held.buffer().swap(job.output);
        worker.errors.swap(job.errors);
        if (fault) std::rethrow_exception(fault);
    }

    void read(Input& input, LinePipeline& pipeline) {
        std::string block(block_size_, '\0');
        for (;;) {
            const std::size_t n = input.Read(block.data(), block.size());
            if (n == 0) break;
            std::string_view bytes(block.data(), n);
            if (own_line_) {
                const std::size_t end = bytes.find('\n');
                own_.converter.StartAtLine(line_);
                own_.converter.Feed(bytes.substr(0, end == std::string_view::npos ? n : end + 1));
                if (end == std::string_view::npos) {
                    if (!hand_in_own(pipeline)) return;
                    continue;
                }
                own_line_ = false;
                ++line_;
                bytes.remove_prefix(end + 1);
            }
            const std::size_t last_end = bytes.rfind('\n');
            const std::size_t whole = last_end == std::string_view::npos ? 0 : last_end + 1;
            if (whole > 0) {
                if (!hand_in(pipeline, bytes.substr(0, whole))) return;
            } else if (!hand_in_own(pipeline)) {
                return;
            }
            open_line_.append(bytes.substr(whole));
            if (!can_wait(open_line_)) {
                own_line_ = true;
                own_.converter.StartAtLine(line_);
                own_.converter.Feed(open_line_);
                open_line_.clear();
                if (!hand_in_own(pipeline)) return;
            }
        }
        if (own_line_) {
            own_.converter.StartAtLine(line_);
            own_.converter.Finish();
            hand_in_own(pipeline);
        } else if (!open_line_.empty()) {
            hand_in(pipeline, {});
        }
    }

    // Hands in a job of the open line and then lines, after what the
    // reading thread's converter has given; false once the pipeline has
    // stopped on a fault.
    bool hand_in(LinePipeline& pipeline, std::string_view lines) {
        LinePipeline::Job* job = pipeline.Next();
        if (job == nullptr) return false;
        job->ready_output.swap(own_.held.buffer());
        job->ready_errors.swap(own_.errors);
        job->lines.append(open_line_).append(lines);
        open_line_.clear();
        job->first_line = line_;
        line_ += static_cast<std::size_t>(std::count(job->lines.begin(), job->lines.end(), '\n'));
        pipeline.Submit();
        return true;
    }

    // What the reading thread's converter has given, when it has given
    // anything, as a job of no lines of its own.  No line is open then: the
    // converter either holds the open line or has just ended it.
    bool hand_in_own(LinePipeline& pipeline) {
        if (own_.held.buffer().empty() && own_.errors.empty()) return true;
        return hand_in(pipeline, {});
    }

    // Whether the start of a line can wait for its rest: it is no longer
    // than a piece, so that a single thread would not convert any of it
    // yet, nor than a block, which bounds the input a job holds; and a
    // single thread would find no fault in it yet.
    bool can_wait(std::string_view start) {
        if (start.size() > most_waiting_ || start.find('\0') != std::string_view::npos) {
            return false;
        }
        units_.clear();
        return AppendUtf8AsUtf16(start.substr(0, start.size() - IncompleteUtf8Tail(start)), units_);
    }

    Worker own_;  // the reading thread's converter, for open lines that cannot wait
    std::vector<std::unique_ptr<Worker>> workers_;
    std::size_t block_size_;
    std::size_t most_waiting_;
    std::string open_line_;  // the start of a line that waits for its rest
    bool own_line_ = false;  // own_ holds a line not yet ended
    std::size_t line_ = 0;   // the lines of the input before open_line_ or own_'s line
    std::u16string units_;
};

void write_timing(const Totals& totals, std::size_t jobs,
                  std::chrono::steady_clock::time_point started) {
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char text[320];
    if (jobs == 1) {
        std::snprintf(text, sizeof text,
                      "udt: %zu lines, %zu units, %zu items; %.3f s in all: %.3f s in the "
                      "library, %.3f s in the tool\n",
                      totals.lines, totals.units_in, totals.items_out, total,
                      totals.library_seconds, total - totals.library_seconds);
    } else {
        std::snprintf(text, sizeof text,
                      "udt: %zu lines, %zu units, %zu items; %.3f s in all on %zu threads, "
                      "which spent %.3f s in the library between them\n",
                      totals.lines, totals.units_in, totals.items_out, total, jobs,
                      totals.library_seconds);
    }
    WriteError(text);
}

// The timing when asked for, the count of bad lines, and the exit status.
int finish(const Totals& totals, std::size_t jobs,
           const std::chrono::steady_clock::time_point* started, const std::string& input_name) {
    if (started != nullptr) write_timing(totals, jobs, *started);
    if (totals.bad_lines > 0) {
        WriteError("udt: " + input_name + ": " + std::to_string(totals.bad_lines) + " of " +
                   std::to_string(totals.lines) + " lines not converted\n");
        return 1;
    }
    return 0;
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
    const auto jobs = static_cast<std::size_t>(line.number("--jobs", 1, kMostJobs).value_or(1));
    ReadingOptions options = ReadReadingOptions(line);
    ReadReaderOptions(line, options);
    warn_of_blank_level(options);
    const std::optional<std::string> file = line.value("--file");
    Input input(line.words(), file ? &*file : nullptr);
    const std::string input_name = !line.words().empty()  ? "the arguments"
                                   : file && *file != "-" ? *file
                                                          : "standard input";
    const bool positions = line.has("--positions");
    const Format format = line.has("--json") ? Format::Json
                          : line.has("--items")
                              ? (positions ? Format::ItemsWithPositions : Format::Items)
                          : positions ? Format::Positions
                                      : Format::Text;

    const EngineSession engine(options);
    if (jobs == 1) {
        // One thread reports at once and writes straight to standard output.
        Output output;
        ReaderSession reader(engine);
        LineConverter converter(reader, format, colour, piece_units, input_name, output);
        convert_input(input, converter, output);
        const Totals totals{converter.lines(), converter.bad_lines(), converter.units_in(),
                            converter.items_out(), reader.library_seconds()};
        return finish(totals, jobs, line.has("--timing") ? &started : nullptr, input_name);
    }
    ThreadedConversion conversion(engine, jobs, format, colour, piece_units, input_name);
    conversion.Run(input);
    return finish(conversion.totals(), jobs, line.has("--timing") ? &started : nullptr, input_name);
}

}  // namespace nrv::udt_tool
