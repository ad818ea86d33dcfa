// Files with open and fstat; the view of a data file is a private copy of
// its bytes in anonymous memory.
//
// A view mapped from the file itself would share the file's pages: a file
// truncated or rewritten in place while the library holds the view (what
// `cp new.udt Chr01033.udt` does) would change the bytes under a validated
// table, or make the next read of a page past the new end raise SIGBUS.
// Win32 rules that out by refusing to truncate a mapped file; here the bytes
// are read once into memory of the library's own, which nothing outside can
// change or take away until UnmapView.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/native_path.h"
#include "platform/posix/regular_file.h"
#include "platform/releases.h"

namespace nrv::platform {
namespace {

// Only regular files are opened: a FIFO would make open wait for a writer.
Handle Open(const char16_t* path, int flags, mode_t mode = 0) {
    NativePathBytes native(path);
    if (!native.ok()) return kNoHandle;
    const int fd = OpenRegularFile(native.c_str(), flags, mode);
    return fd < 0 ? kNoHandle : fd;
}

int Fd(Handle handle) {
    return static_cast<int>(handle);
}

}  // namespace

bool PathExists(const char16_t* path) {
    NativePathBytes native(path);
    struct stat st {};
    return native.ok() && ::stat(native.c_str(), &st) == 0;
}

Handle OpenFileForRead(const char16_t* path) {
    return Open(path, O_RDONLY);
}

Handle CreateNewFile(const char16_t* path) {
    return Open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
}

bool FileSize(Handle file, std::uint64_t* size) {
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0 || st.st_size < 0) return false;
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool ReadFromFile(Handle file, void* buffer, std::uint32_t bytes, std::uint32_t* read) {
    std::uint32_t done = 0;
    while (done < bytes) {
        ssize_t n = ::read(Fd(file), static_cast<char*>(buffer) + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::uint32_t>(n);
    }
    *read = done;
    return true;
}

bool WriteToFile(Handle file, const void* data, std::uint32_t bytes) {
    std::uint32_t done = 0;
    while (done < bytes) {
        ssize_t n = ::write(Fd(file), static_cast<const char*>(data) + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::uint32_t>(n);
    }
    return true;
}

void CloseFile(Handle file) {
    ::close(Fd(file));
    ReportRelease(Released::File);
}

// A mapping is a second descriptor of the file, as a Win32 mapping is a
// handle of its own; the view is read through it.
Handle CreateReadOnlyMapping(Handle file) {
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0 || st.st_size <= 0) return kNoHandle;
    int fd = ::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? kNoHandle : fd;
}

// The file's first bytes, as many as wanted, read from its start into fresh
// anonymous memory that is then made read-only.  The length is what was
// read: less than the size taken before when the file shrank in between.
// The pages past what was read are given back at once, so that the length
// is also what UnmapView needs.
const std::uint8_t* MapReadOnlyView(Handle mapping, std::uint64_t wanted, std::size_t* length) {
    struct stat st {};
    if (::fstat(Fd(mapping), &st) != 0 || st.st_size <= 0) return nullptr;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (wanted > size) wanted = size;
    if (wanted == 0 || wanted > SIZE_MAX) return nullptr;
    const auto capacity = static_cast<std::size_t>(wanted);

    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#if defined(MAP_POPULATE)
    flags |= MAP_POPULATE;  // every page is written next: fault them in at once
#endif
    void* memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(memory);

    std::size_t done = 0;
    bool failed = false;
    while (done < capacity) {
        const ssize_t n =
            ::pread(Fd(mapping), bytes + done, capacity - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }

    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t kept = (done + page - 1) / page * page;
    if (failed || done == 0 || ::mprotect(memory, kept, PROT_READ) != 0) {
        ::munmap(memory, capacity);
        return nullptr;
    }
    if (kept < capacity) ::munmap(bytes + kept, capacity - kept);
    *length = done;
    return bytes;
}

void UnmapView(const std::uint8_t* view, std::size_t size) {
    ::munmap(const_cast<std::uint8_t*>(view), size);
    ReportRelease(Released::View);
}

void CloseMapping(Handle mapping) {
    ::close(Fd(mapping));
    ReportRelease(Released::Mapping);
}

bool FormatDataFilePath(char16_t* buffer, std::size_t capacity, const char16_t* folder,
                        std::int32_t number) {
    static constexpr char16_t kName[] = u"Chr00000.udt";
    std::size_t n = 0;
    while (folder[n] != 0) ++n;
    std::size_t needed = n + 1 + (sizeof kName / sizeof kName[0]);
    if (number < 0 || number > 99999 || needed > capacity) return false;
    for (std::size_t i = 0; i < n; ++i) buffer[i] = folder[i];
    buffer[n] = kPathSeparator;
    char16_t* name = buffer + n + 1;
    for (std::size_t i = 0; i < sizeof kName / sizeof kName[0]; ++i) name[i] = kName[i];
    for (int digit = 7; digit >= 3; --digit) {
        name[digit] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    }
    return true;
}

}  // namespace nrv::platform
