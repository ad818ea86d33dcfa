#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "command_line.h"
#include "nrv_udt.h"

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
    // The library resolves links to find its own folder, so the folder it
    // reads its INI files from is that of its real file.
    std::error_code ignored;
    std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ignored);
    if (path.empty()) path = std::filesystem::absolute(info.dli_fname, ignored);
    return path.empty() ? std::filesystem::path(info.dli_fname) : path.lexically_normal();
}

long ReadStandardInputSome(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

}  // namespace nrv::udt_tool
