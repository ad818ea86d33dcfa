// Whole files and the standard streams, as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nrv::udt_tool {

// The bytes of a file; throws ToolError naming the file and the reason.
std::string ReadWholeFile(const std::filesystem::path& path);

// All of standard input.
std::string ReadStandardInput();

void WriteOut(std::string_view text);
void WriteError(std::string_view text);

// Writes text to the file named (atomically, through a temporary file
// beside it), or to standard output for "-".
void WriteOutput(const std::string& name, const std::string& text);

class CommandLine;

// The folder of the INI files the library reads: --lib-dir when given, else
// the folder of the library this udt has loaded.
std::filesystem::path LibraryFolder(const CommandLine& line);

}  // namespace nrv::udt_tool
