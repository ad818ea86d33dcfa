// Writing a file so that a reader never sees half of it: the one way the
// data tools replace a file.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace nrv::data_writer {

// A file that could not be written or put in place; the message names the
// file, the reason and what to check.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Puts bytes in place of the file at target.  They are written under a name
// of their own in the same folder, which no other writer uses, and renamed
// over target, so that target is always either the old file or the whole
// new one, and two writers to the same file never share a temporary.  An
// existing file keeps its permissions.  Throws FileWriteError, leaving no
// temporary file behind.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace nrv::data_writer
