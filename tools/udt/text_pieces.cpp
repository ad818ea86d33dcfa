/*
 * Scans back from the limit for a blank to cut after, and otherwise cuts at the limit.
 */
#include "text_pieces.h"

namespace nrv::udt_tool {

std::size_t FirstPieceLength(std::u16string_view units, std::size_t limit) {
    if (units.size() <= limit) return units.size();
    // With limit 8, end runs from 8 down to 5; units[end] exists because units is longer than
    // limit.
    for (std::size_t end = limit; end > limit / 2; --end) {
        if (units[end - 1] == u' ' && units[end] != u' ') return end;
    }
    const char16_t last = units[limit - 1];
    const bool splits_pair =
        last >= 0xD800 && last <= 0xDBFF && units[limit] >= 0xDC00 && units[limit] <= 0xDFFF;
    return splits_pair ? limit - 1 : limit;
}

}  // namespace nrv::udt_tool
