// The converter of udt convert: lines in, converted lines out, a long line
// converted in pieces as it is read, and a bad line reported at its first
// fault, its output ending there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert_formats.h"
#include "convert_io.h"
#include "reader_session.h"

namespace nrv::udt_tool {

// A piece of a long line holds at most this many units, and gives at most
// a bounded number of items before it is cut again: with the text, its
// items and the output, the tool stays within a few tens of MiB for a line
// of any length.
constexpr std::size_t kPieceUnits = 32768;

// Lines in, converted lines out.
class LineConverter {
  public:
    // Reports of bad lines go to standard error at once, or into errors
    // when it is given.
    LineConverter(ReaderSession& session, OutputFormat format, bool colour, std::size_t piece_units,
                  std::string input_name, ConvertOutput& output, std::string* errors = nullptr);

    // The lines of the input before the next one this converter takes, for
    // numbering the lines it reports.
    void StartAtLine(std::size_t lines_before) { line_offset_ = lines_before - lines_; }

    // Takes the next bytes of the input; lines may run across calls.
    void Feed(std::string_view bytes);

    // The end of the input: a last line without a line end.
    void Finish();

    std::size_t lines() const { return lines_; }
    std::size_t bad_lines() const { return bad_lines_; }
    std::size_t units_in() const { return units_in_; }
    std::size_t items_out() const { return items_out_; }

  private:
    void take(std::string_view bytes, bool line_end);
    void reject(const std::string& fault);
    void end_line();
    void convert_piece(std::u16string_view piece, bool line_end);
    const std::size_t* line_offsets(std::u16string_view piece, std::size_t shown);
    void continue_after(char16_t last, std::size_t count);
    bool opens_pair(const std::u16string& text);
    void find_probe_digit();

    ReaderSession& session_;
    OutputFormat format_;
    std::string open_, close_;
    std::size_t piece_units_;
    std::string input_name_;
    ConvertOutput& output_;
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

}  // namespace nrv::udt_tool
