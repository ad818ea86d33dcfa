// Opening files that must be regular files, without blocking on anything else.
#pragma once

#include <sys/types.h>

namespace nrv::platform {

// open(2) for a file the library reads or writes as a regular file.  It opens
// with O_NONBLOCK, so that a FIFO or a device at the path cannot make it wait
// for a partner, checks with fstat that a regular file was opened, and then
// clears O_NONBLOCK again.  Anything else is closed and refused: the result
// is -1 with errno ENOENT kept for a missing path and EINVAL for a path that
// names something other than a regular file.  O_CLOEXEC is always added.
int OpenRegularFile(const char* native, int flags, mode_t mode = 0);

}  // namespace nrv::platform
