// The data-file source: a UTF-8 text with one record a line, that `udt
// build` compiles and `udt dump --source` writes back.
//
//   # comment
//   version 22
//   language 1033 en-US
//   U+0041  2  CN  "a"
//   U+0022  5  N   "quotation mark" "quote"
//
// Fields: the code (U+ and 4 to 8 hexadecimal digits: a UTF-16 unit, a code
// point up to 10FFFF, or a pseudo-code), the class (0..255), the flags ("-",
// the letters C and N, or 0x and two hexadecimal digits), the first name and
// optionally the second.  Names take the escapes \" \\ and \uXXXX.
//
// Two or more codes make a sequence record, for the companion file:
//   U+1F44D U+1F3FD  10  N  "thumbs up: medium skin tone"
// and the language's texts, each at most once, go there too:
//   repeat-template "{count} {name}"
//   decimal-separator "."
//   decimal-word "point"
//   group-separator ","
//   grouping 3 3
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companion_writer.h"
#include "data_file_writer.h"

namespace nrv::udt_tool {

struct SourceFault {
    std::size_t line = 0;  // 1-based; 0 for a fault of the whole source
    std::string message;
    bool warning = false;  // warnings do not stop the build
};

struct ParsedSource {
    data_writer::DataFileSource source;
    data_writer::CompanionSource companion;  // sequence records and texts
    std::optional<std::int32_t> language;    // from the `language` line
    std::string language_tag;
    std::vector<SourceFault> faults;  // in line order

    bool ok() const;  // no faults other than warnings
};

// Faults line by line.
ParsedSource ParseSource(std::string_view text);

// A warning for a source that lacks some of the pseudo-codes' records; none
// when it has them all, or no records at all.
std::optional<SourceFault> MissingPseudoCodes(const data_writer::DataFileSource& source);

// Writes source so that ParseSource gives it back record for record (in
// ascending order of code): a name equal to the first is left out, and
// units that would not show or not survive UTF-8 are written as \uXXXX.
// header_comment, when not empty, goes first as '#' lines; language_line,
// when not empty, is the number and tag of a `language` line.
std::string WriteSource(const data_writer::DataFileSource& source,
                        const std::string& header_comment = {},
                        const std::string& language_line = {});

// The sequence records and texts of companion as source lines, which
// ParseSource gives back: the texts first, then the sequences in the order
// of the file.
std::string WriteCompanionLines(const data_writer::CompanionSource& companion);

// Each line of text with prefix before it, the last one ending in '\n' as
// well: the '#' lines of a header comment, the indented lines of a dump.
std::string PrefixedLines(std::string_view text, std::string_view prefix);

// A name as the source writes it: in double quotes, with escapes.
std::string QuotedName(const std::u16string& name);

// The flags field for a flags byte: "-", "C", "N", "CN" or "0x" and two digits.
std::string FlagsField(std::uint8_t flags);

}  // namespace nrv::udt_tool
