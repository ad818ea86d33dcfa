// The converter of udt convert: lines in, converted lines out, a long line
// converted in pieces as it is read, and a bad line reported at its first
// fault, its output ending there.
#include "line_converter.h"

#include <utility>

#include "data_file_reader.h"
#include "text_pieces.h"
#include "tool_io.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// A piece that gives more items than this is converted in halves.
constexpr std::size_t kMostItems = 1 << 20;

}  // namespace

LineConverter::LineConverter(ReaderSession& session, OutputFormat format, bool colour,
                             std::size_t piece_units, std::string input_name, ConvertOutput& output,
                             std::string* errors)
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

void LineConverter::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const bool line_end = newline != std::string_view::npos;
        take(bytes.substr(0, line_end ? newline : bytes.size()), line_end);
        if (line_end) end_line();
        bytes.remove_prefix(line_end ? newline + 1 : bytes.size());
    }
}

void LineConverter::Finish() {
    if (!pending_.empty()) {
        std::string rest;
        rest.swap(pending_);
        take(rest, true);
    }
    if (line_bytes_ > 0 || !units_.empty() || line_bad_) end_line();
}

// The bytes of one line, or of its part up to the end of a block.
void LineConverter::take(std::string_view bytes, bool line_end) {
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

void LineConverter::reject(const std::string& fault) {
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

void LineConverter::end_line() {
    if (!line_bad_) {
        if (!units_.empty() && units_.back() == u'\r') units_.pop_back();
        convert_piece(units_, true);
    } else if (pieces_in_line_ > 0 && format_ == OutputFormat::Text) {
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
void LineConverter::convert_piece(std::u16string_view piece, bool line_end) {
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
    const bool with_positions = format_ != OutputFormat::Text && format_ != OutputFormat::Items;
    session_.Fill(text_, count, items_, with_positions ? &positions_ : nullptr);
    const nrv_item* items = items_.data() + drop_;
    const std::size_t shown = items_.size() - drop_;
    units_in_ += piece.size();
    items_out_ += shown;
    const std::size_t* offsets = with_positions ? line_offsets(piece, shown) : nullptr;

    std::string& out = output_.buffer();
    switch (format_) {
        case OutputFormat::Text:
            AppendRendered(out, items, shown, open_, close_);
            if (line_end) out += '\n';
            break;
        case OutputFormat::Json:
            out += JsonLine(piece, items, shown, offsets);
            break;
        case OutputFormat::Items:
        case OutputFormat::ItemsWithPositions:
        case OutputFormat::Positions:
            // An empty line between the items of two input lines.
            if (pieces_in_line_ == 0 && line_offset_ + lines_ > 0) out += '\n';
            out += format_ == OutputFormat::Positions ? PositionLines(items, shown, offsets)
                                                      : ItemLines(items, shown, offsets);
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
const std::size_t* LineConverter::line_offsets(std::u16string_view piece, std::size_t shown) {
    unit_offsets_.resize(piece.size());
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < piece.size(); ++k) {
        const char16_t u = piece[k];
        const bool low_of_pair =
            u >= 0xDC00 && u <= 0xDFFF && k > 0 && piece[k - 1] >= 0xD800 && piece[k - 1] <= 0xDBFF;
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
void LineConverter::continue_after(char16_t last, std::size_t count) {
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
bool LineConverter::opens_pair(const std::u16string& text) {
    return session_.Count(text + probe_digit_) - session_.Count(text) == 2;
}

// A unit the library reads as a digit under these settings, found in
// the data file, for telling whether a piece leaves a digit pair open;
// none when digits do not go in pairs.
void LineConverter::find_probe_digit() {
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

}  // namespace nrv::udt_tool
