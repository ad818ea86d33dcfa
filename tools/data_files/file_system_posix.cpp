// The file system of the data tools on POSIX.  A new file is put in place
// by renameat2 with RENAME_NOREPLACE, or by link(2) where a file system
// lacks it, so that a file another writer has created meanwhile is never
// replaced.  An existing file is replaced by renameat2 with RENAME_EXCHANGE,
// which shows the writer what it took the place of, so that whatever is not
// a regular file goes back where it stood.  A plain rename is the last
// resort of a file system that has none of these.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>

#include "file_system.h"

namespace nrv::data_writer::file_system {
namespace {

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a link";
    return "a file of an unknown kind";
}

std::string error_text(int error) {
    return std::strerror(error);
}

std::string shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool missing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// The answers of a file system that lacks an operation, or of a kernel
// that lacks renameat2.
bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM || error == EMLINK;
}

}  // namespace

Destination Inspect(const std::filesystem::path& target) {
    Destination found;
    found.file = target;
    struct stat st {};
    // Nothing there, or a folder on the way missing or unreadable: creating
    // the temporary file beside it says which.
    if (::lstat(target.c_str(), &st) != 0) return found;
    if (S_ISREG(st.st_mode)) {
        found.state = Destination::State::Regular;
        return found;
    }
    found.state = Destination::State::Refused;
    if (!S_ISLNK(st.st_mode)) {
        found.refusal = "not a regular file (" + kind_of(st.st_mode) + ")";
        return found;
    }
    // A link is followed, as an editor follows it: the file it leads to is
    // replaced, and the link stays.
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) == nullptr) {
        const int error = errno;
        std::error_code ignored;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ignored);
        if (missing(error)) {
            found.refusal = "a link to " + shown(next) + ", which does not exist";
        } else if (error == ELOOP) {
            found.refusal = "a link that leads round in a loop";
        } else {
            found.refusal = "a link that cannot be followed (" + error_text(error) + ")";
        }
        return found;
    }
    if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
        found.refusal = std::string("a link to ") + resolved + ", which is not a regular file (" +
                        kind_of(st.st_mode) + ")";
        return found;
    }
    found.state = Destination::State::Regular;
    found.file = resolved;
    return found;
}

std::filesystem::path WriteTemporary(const std::filesystem::path& file, bool keep,
                                     std::string_view bytes, std::string* why) {
    static std::atomic<unsigned> serial{0};
    std::random_device entropy;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = file;
        temporary += ".tmp-" + std::to_string(entropy()) + "-" + std::to_string(serial++);
        // 0666 less the umask: the permissions any new file gets.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *why = error_text(errno);
        return {};
    }
    bool ok = true;
    struct stat existing {};
    if (keep && ::stat(file.c_str(), &existing) == 0) {
        // The owner first, as far as this process may give it: a change of
        // owner clears the set-ID bits that fchmod then sets again.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // The new file stays this process's own.
        }
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    }
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        *why = error_text(error != 0 ? error : EIO);
        return {};
    }
    return temporary;
}

Placed PutNew(const std::filesystem::path& temporary, const std::filesystem::path& file,
              std::string* why) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) {
        return Placed::Done;
    }
    if (errno == EEXIST) return Placed::Changed;
    if (!unsupported(errno)) {
        *why = error_text(errno);
        return Placed::Failed;
    }
#endif
    // A second name for the file, which link(2) never gives over another.
    if (::link(temporary.c_str(), file.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return Placed::Done;
    }
    if (errno == EEXIST) return Placed::Changed;
    if (!unsupported(errno)) {
        *why = error_text(errno);
        return Placed::Failed;
    }
    // A file system without links (FAT): the inspection just before is all
    // that guards the name.
    if (::rename(temporary.c_str(), file.c_str()) == 0) return Placed::Done;
    *why = error_text(errno);
    return Placed::Failed;
}

Placed PutOver(const std::filesystem::path& temporary, const std::filesystem::path& file,
               std::string* why) {
#if defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        // What stood at file now stands at the temporary name.
        struct stat old {};
        if (::lstat(temporary.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
            // Put there since the inspection: it goes back.
            if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) ==
                0) {
                return Placed::Changed;
            }
            *why = shown(temporary) + " holds what stood at " + shown(file) + " (" +
                   kind_of(old.st_mode) + "), which could not be put back (" + error_text(errno) +
                   ")";
            return Placed::Stranded;
        }
        ::unlink(temporary.c_str());
        return Placed::Done;
    }
    if (missing(errno)) return Placed::Changed;
    if (!unsupported(errno)) {
        *why = error_text(errno);
        return Placed::Failed;
    }
#endif
    if (::rename(temporary.c_str(), file.c_str()) == 0) return Placed::Done;
    *why = error_text(errno);
    return Placed::Failed;
}

void RemoveQuietly(const std::filesystem::path& path) noexcept {
    ::unlink(path.c_str());
}

Entry Examine(const std::filesystem::path& path) {
    Entry entry;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (missing(errno)) return entry;
        entry.exists = true;
        entry.kind = "a file that cannot be examined: " + error_text(errno);
        return entry;
    }
    entry.exists = true;
    entry.regular = S_ISREG(st.st_mode);
    if (!entry.regular) entry.kind = kind_of(st.st_mode);
    return entry;
}

bool RemoveFile(const std::filesystem::path& path, std::string* why) {
    if (::unlink(path.c_str()) == 0) return true;
    *why = error_text(errno);
    return false;
}

ReadableFile::ReadableFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        opening_ = missing(errno) ? Opening::Missing : Opening::Failed;
        why_ = error_text(errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        opening_ = Opening::NotRegular;
        why_ = kind_of(st.st_mode);
        return;
    }
    // Should something else have taken the file's place since, O_NONBLOCK
    // keeps its open from waiting, and fstat refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why_ = error_text(errno);
        return;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        opening_ = Opening::NotRegular;
        why_ = kind_of(st.st_mode);
        ::close(fd);
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle_ = fd;
    size_ = static_cast<unsigned long long>(st.st_size);
    opening_ = Opening::Opened;
}

ReadableFile::~ReadableFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool ReadableFile::read_start(unsigned long long count, std::string* out, std::string* why) {
    if (handle_ < 0) {
        *why = why_;
        return false;
    }
    if (count > SIZE_MAX || count > static_cast<unsigned long long>(PTRDIFF_MAX)) {
        *why = "too large to read into memory here";
        return false;
    }
    out->assign(static_cast<std::size_t>(count), '\0');
    const int fd = static_cast<int>(handle_);
    std::size_t done = 0;
    while (done < out->size()) {
        const ssize_t n =
            ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = error_text(errno);
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done < out->size()) {
        *why = "it gave " + std::to_string(done) + " of its " + std::to_string(out->size()) +
               " bytes: it changed while it was read";
        return false;
    }
    return true;
}

}  // namespace nrv::data_writer::file_system
