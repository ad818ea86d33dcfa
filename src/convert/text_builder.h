// The text builder behind CreateUDTString.
#pragma once

#include <cstdint>

#include "nrv_udt.h"

namespace nrv {

// Converts text (up to its first 0 unit) into items, or only counts when
// items is null; returns the count.  The array must hold count + 1 items.
std::int32_t BuildText(const char16_t* text, UdtItem* items, std::int32_t mode);

}  // namespace nrv
