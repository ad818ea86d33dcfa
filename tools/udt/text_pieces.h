// Where udt convert cuts a long line, so that a line of any length is
// converted in pieces of bounded size.
#pragma once

#include <cstddef>
#include <string_view>

namespace nrv::udt_tool {

// The length of the first piece of units, at most limit (limit >= 2): all of
// units when they fit; else just after the last run of blanks (U+0020) that
// ends in the second half of the limit; else limit itself, one less when
// that would split a surrogate pair.
std::size_t FirstPieceLength(std::u16string_view units, std::size_t limit);

}  // namespace nrv::udt_tool
