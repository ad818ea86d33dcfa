/*
 * Opens a path without waiting on it and hands back a blocking descriptor once fstat has shown a
 * regular file.
 */
#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nrv::platform {

int OpenRegularFile(const char* native, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(native, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;

    struct stat st {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        // Set after close, which may change errno itself; callers tell this from ENOENT.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace nrv::platform
