// What the tool needs of the platform beyond the standard library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nrv::udt_tool {

// The program's arguments as UTF-8, the program name left out.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Byte-exact standard streams, with UTF-8 on a console.
void PrepareStandardStreams();

// The running program's own file.
std::filesystem::path ExecutablePath();

bool StandardOutputIsTerminal();

// The file of the NRV_UDT library that this program has loaded: the module
// folder where the library looks for its INI files.
std::filesystem::path LoadedLibraryPath();

// Reads what standard input has ready, waiting only when it has nothing:
// the number of bytes read, 0 at its end, -1 when it cannot be read.
long ReadStandardInputSome(char* buffer, std::size_t size);

}  // namespace nrv::udt_tool
