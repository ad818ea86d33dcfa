// Placeholder: the replacement file lands with the configuration files.
#include "config/replace_file.h"

namespace nrv {

void ReadSetting(const char16_t*, const char16_t*, char16_t*&) {}

}  // namespace nrv
