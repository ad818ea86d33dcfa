// Writing an item whole: its unit, a reserved field of 0 and attribute 0,
// as one 8-byte store where the item's layout allows it.  The compilers
// write a braced UdtItem field by field, three stores for one item.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nrv_udt.h"

namespace nrv {

inline void WriteWholeItem(UdtItem* at, char16_t unit) {
    static_assert(sizeof(UdtItem) == sizeof(std::uint64_t));
    if constexpr (std::endian::native == std::endian::little && offsetof(UdtItem, unit) == 0) {
        const std::uint64_t whole = unit;
        std::memcpy(at, &whole, sizeof whole);
    } else {
        *at = UdtItem{unit, 0, 0};
    }
}

}  // namespace nrv
