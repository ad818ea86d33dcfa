// Placeholder: the table set lands with the data-file loader.
#include "udt/table_set.h"

namespace nrv {

UdtTableSet* CreateTableSet(const char16_t*) { return nullptr; }
void LoadLanguage(UdtTableSet&, std::int32_t) {}
void DestroyTableSet(UdtTableSet*) {}

}  // namespace nrv
