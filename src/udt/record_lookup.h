// Record lookup and name decoding on a TableReady UdtTable.
#pragma once

#include <cstdint>

#include "udt/udt_table.h"

namespace nrv {

// Binary search for the record of code; on success it also becomes the
// table's last found record.  Returns null when there is none.
const CharRecord* FindRecord(UdtTable& table, std::uint32_t code);

// Decodes the name entry at name_offset (in units from the name pool) into a
// new NUL-terminated string that the caller releases; null only when memory
// runs out.  An entry, word index or count that reaches outside its region
// gives the empty string.
char16_t* DecodeName(const UdtTable& table, std::uint32_t name_offset);

}  // namespace nrv
