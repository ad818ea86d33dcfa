// Placeholder: escape decoding lands with the configuration files.
#include "config/escapes.h"

namespace nrv {

void DecodeEscapes(char16_t*) {}

}  // namespace nrv
