/*
 * Moves whole files and the standard streams as bytes, turning a failed read or a short write to
 * standard output into a ToolError. A failed write to standard error is ignored. Help and output
 * named "-" both go through WriteOut, so they fail the same way.
 */
#include "tool_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "atomic_file.h"
#include "command_line.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    // A folder can open as a stream on POSIX systems, so it is ruled out before the open.
    if (std::filesystem::is_directory(path, error)) {
        throw ToolError(Utf8OfPath(path) + ": is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const bool missing = !std::filesystem::exists(path, error);
        throw ToolError(Utf8OfPath(path) + (missing ? ": no such file" : ": cannot be read"));
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError(Utf8OfPath(path) + ": cannot be read");
    return bytes;
}

std::string ReadStandardInput() {
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, n);
    // fread gives 0 both at the end of input and on an error; only ferror tells them apart.
    if (std::ferror(stdin)) throw ToolError("standard input cannot be read");
    return bytes;
}

void WriteOut(std::string_view text) {
    // A full count may only mean that stdio has buffered the text, so a later flush can still
    // fail.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        throw ToolError("standard output cannot be written");
    }
}

void WriteError(std::string_view text) {
    // Flushed at once: a Windows C runtime buffers a redirected stderr, and
    // a filter's report must come out beside the line it is about.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void WriteOutput(const std::string& name, const std::string& text) {
    if (name == "-") return WriteOut(text);
    data_writer::WriteFileAtomically(PathFromUtf8(name), text);
}

bool HelpShown(const CommandLine& line, std::string_view help) {
    if (!line.has("--help")) return false;
    WriteOut(help);
    return true;
}

bool HelpShown(const CommandLine& line, std::string (*help_text)()) {
    return line.has("--help") && HelpShown(line, help_text());
}

std::filesystem::path LibraryFolder(const CommandLine& line) {
    // With --lib-dir given, LoadedLibraryPath is not called, so its ToolError cannot arise.
    if (const auto dir = line.value("--lib-dir")) return PathFromUtf8(*dir);
    return LoadedLibraryPath().parent_path();
}

}  // namespace nrv::udt_tool
