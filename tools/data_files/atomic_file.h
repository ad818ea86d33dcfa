// Writing a file so that a reader never sees half of it: the one way the
// data tools write, replace or remove a file.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nrv::data_writer {

// A file that could not be written, put in place or removed; the message
// names the file, the reason and what to do.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Puts bytes in place of the file at target.  They are written and synced
// under a name of their own in the same folder, which no other writer uses,
// and then renamed to target, so that target is always either the old file
// or the whole new one, and two writers to the same file never share a
// temporary.
//
// Only a regular file is ever replaced.  A link at target is followed, as
// an editor follows it: the regular file it leads to is replaced and keeps
// being its target.  A folder, a FIFO, a device, a socket, a dangling link
// or a link to anything but a regular file is refused, and nothing is
// written.  A replaced file keeps its permissions (on POSIX also its owner,
// as far as this process may give it; on Windows its attributes and
// security).  A new file never replaces one that another writer has created
// since target was looked at: the writer then looks again.  Throws
// FileWriteError, leaving no temporary file behind.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Throws the FileWriteError that WriteFileAtomically would throw for what
// now stands at target, writing nothing: for a writer of two files that
// must refuse both before it writes either.
void CheckWritable(const std::filesystem::path& target);

// What stands at a path that is to hold no file, before it is removed.
struct Removal {
    enum class Outcome {
        Missing,     // nothing there
        Regular,     // a regular file (ExamineForRemoval)
        Removed,     // a regular file, now removed (RemoveRegularFile)
        NotRegular,  // anything else, a link included: left where it is
    };
    Outcome outcome = Outcome::Missing;
    std::string kind;  // for NotRegular: "a link", "a folder", "a FIFO", ...
};

// What stands at path, a link not followed; nothing is changed.
Removal ExamineForRemoval(const std::filesystem::path& path);

// Removes the regular file at path, and only a regular file: a link, a
// folder or anything else there stays where it is.  Throws FileWriteError
// when a regular file there cannot be removed.
Removal RemoveRegularFile(const std::filesystem::path& path);

}  // namespace nrv::data_writer
