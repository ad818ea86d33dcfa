#include <unistd.h>

#include <cerrno>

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

long ReadStandardInputSome(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

}  // namespace nrv::udt_tool
