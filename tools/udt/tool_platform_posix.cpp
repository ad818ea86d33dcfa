#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "command_line.h"
#include "nrv_udt.h"
#include "utf.h"

#include "tool_platform.h"

namespace nrv::udt_tool {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareStandardStreams() {}

std::filesystem::path ExecutablePath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

bool StandardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

std::filesystem::path LoadedLibraryPath() {
    Dl_info info{};
    // Any of the nine exports lies inside the shared object that this
    // program loaded.
    if (dladdr(reinterpret_cast<void*>(&Init), &info) == 0 || info.dli_fname == nullptr) {
        throw ToolError("cannot find the folder of the loaded library; give it with --lib-dir");
    }
    std::error_code ignored;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ignored);
    return path.empty() ? std::filesystem::path(info.dli_fname) : path.lexically_normal();
}

void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::string name = Utf8OfPath(path);
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        throw ToolError(name + ": cannot be written (" + std::strerror(errno) +
                        "); check that its folder exists and is writable");
    }
    // A new file gets the permissions a newly created one would; an existing
    // one keeps its own.
    struct stat existing{};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int cause = errno != 0 ? errno : saved;
        ::unlink(temporary.c_str());
        throw ToolError(name + ": cannot be replaced (" + std::strerror(cause) +
                        "); check that it and its folder are writable");
    }
}

long ReadStandardInputSome(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

}  // namespace nrv::udt_tool
