// The nine exports' conversion: the process-wide reader's plans, kept
// across calls while the table and the settings they were made under stay,
// and BuildText behind CreateUDTString.
#pragma once

#include <cstdint>

#include "nrv_udt.h"

namespace nrv {

// Converts text (up to its first 0 unit) into items, or only counts when
// items is null; returns the count.  The array must hold count + 1 items.
// The plans of the process-wide reader are kept across calls while the
// table and the settings stay.
std::int32_t BuildText(const char16_t* text, UdtItem* items, std::int32_t mode);

}  // namespace nrv
