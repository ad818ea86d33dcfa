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

// Whether the line asks for help (--help, -h); the help is then written to
// standard output, and a subcommand ends there with status 0.  help_text is
// called only then.
bool HelpShown(const CommandLine& line, std::string_view help);
bool HelpShown(const CommandLine& line, std::string (*help_text)());

// The folder of the INI files the library reads: --lib-dir when given, else
// the folder of the library this udt has loaded.
std::filesystem::path LibraryFolder(const CommandLine& line);

}  // namespace nrv::udt_tool
