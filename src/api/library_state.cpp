#include "api/library_state.h"

namespace nrv {

LibraryState library_state;

}  // namespace nrv
