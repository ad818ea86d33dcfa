// Files and read-only mappings with open, fstat and mmap.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/native_path.h"

namespace nrv::platform {
namespace {

Handle Open(const char16_t* path, int flags, mode_t mode = 0) {
    NativePathBytes native(path);
    if (!native.ok()) return kNoHandle;
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kNoHandle : fd;
}

int Fd(Handle handle) { return static_cast<int>(handle); }

ReleaseObserver release_observer = nullptr;
void* release_context = nullptr;

void report(Released what) {
    if (release_observer != nullptr) release_observer(what, release_context);
}

}  // namespace

bool PathExists(const char16_t* path) {
    NativePathBytes native(path);
    struct stat st{};
    return native.ok() && ::stat(native.c_str(), &st) == 0;
}

Handle OpenFileForRead(const char16_t* path) {
    Handle file = Open(path, O_RDONLY);
    struct stat st{};
    // A folder opens under POSIX but not as a file under Win32.
    if (file != kNoHandle && (::fstat(Fd(file), &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(Fd(file));
        return kNoHandle;
    }
    return file;
}

Handle CreateNewFile(const char16_t* path) {
    return Open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
}

bool FileSize32(Handle file, std::uint32_t* size) {
    struct stat st{};
    if (::fstat(Fd(file), &st) != 0) return false;
    *size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size));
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
    report(Released::File);
}

// A mapping is a second descriptor of the file, as a Win32 mapping is a
// handle of its own; the view is made from it.
Handle CreateReadOnlyMapping(Handle file) {
    struct stat st{};
    if (::fstat(Fd(file), &st) != 0 || st.st_size <= 0) return kNoHandle;
    int fd = ::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? kNoHandle : fd;
}

const std::uint8_t* MapReadOnlyView(Handle mapping, std::size_t* size) {
    struct stat st{};
    if (::fstat(Fd(mapping), &st) != 0 || st.st_size <= 0) return nullptr;
    auto length = static_cast<std::size_t>(st.st_size);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, Fd(mapping), 0);
    if (view == MAP_FAILED) return nullptr;
    *size = length;
    return static_cast<const std::uint8_t*>(view);
}

void UnmapView(const std::uint8_t* view, std::size_t size) {
    ::munmap(const_cast<std::uint8_t*>(view), size);
    report(Released::View);
}

void CloseMapping(Handle mapping) {
    ::close(Fd(mapping));
    report(Released::Mapping);
}

void ObserveReleases(ReleaseObserver observer, void* context) {
    release_observer = observer;
    release_context = context;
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
