// Placeholder: loading lands with the data-file loader.
#include "udt/udt_table.h"

namespace nrv {

void LoadTable(UdtTable& table) { table.status = TableOpenFailed; }

TableStatus ValidateTable(UdtTable&, const std::uint8_t*, std::size_t) { return TableInvalid; }

void DestroyTable(UdtTable&) {}

}  // namespace nrv
