// What the data tools need of the file system beyond the standard library,
// on POSIX (file_system_posix.cpp) and on Windows (file_system_win32.cpp):
// what stands at a path a writer is to write, a temporary file beside it,
// and two ways to put that in place, one that never replaces anything and
// one that replaces only a regular file.  The atomic writer and the
// data-file reader are made of these; no command uses them directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nrv::data_writer::file_system {

// What a writer finds at the path it is to write.
struct Destination {
    enum class State {
        Missing,  // nothing: the file is new
        Regular,  // a regular file, or a link that leads to one
        Refused,  // anything else: a folder, a FIFO, a device, a socket, a dangling link
    };
    State state = State::Missing;
    // The name to put the new file under: the path itself, or the regular
    // file its links lead to.
    std::filesystem::path file;
    // For Refused, what stands there, to follow the path in a message:
    // "not a regular file (a FIFO)".
    std::string refusal;
};

// Looks at target without opening anything but a regular file.
Destination Inspect(const std::filesystem::path& target);

// Writes bytes to a new file beside file, under a name that no other writer
// uses, and syncs it.  When keep is set, the new file takes the permissions
// (and, where it may, the owner) of the regular file at file; otherwise
// those that any new file gets.  Returns the new file's path, or an empty
// path with *why set, leaving nothing behind.
std::filesystem::path WriteTemporary(const std::filesystem::path& file, bool keep,
                                     std::string_view bytes, std::string* why);

enum class Placed {
    Done,      // temporary now stands at file
    Changed,   // what stands at file is no longer what was inspected; nothing moved
    Failed,    // *why says why; temporary is still there
    Stranded,  // *why says what went where; temporary holds what stood at file
};

// Puts temporary at file, which must not exist: when something has been
// put there since, nothing is replaced and the answer is Changed.
Placed PutNew(const std::filesystem::path& temporary, const std::filesystem::path& file,
              std::string* why);

// Puts temporary in place of the regular file at file.  Where the platform
// allows it, something other than a regular file found there at that moment
// is left in place (Changed).
Placed PutOver(const std::filesystem::path& temporary, const std::filesystem::path& file,
               std::string* why);

// Removes a file of the writer's own, ignoring failure.
void RemoveQuietly(const std::filesystem::path& path) noexcept;

// What stands at a path itself, a link not followed.
struct Entry {
    bool exists = false;
    bool regular = false;
    std::string kind;  // for one that is not regular: "a link", "a folder", ...
};

Entry Examine(const std::filesystem::path& path);

// Removes the regular file at path; false with *why set when it cannot.
bool RemoveFile(const std::filesystem::path& path, std::string* why);

// A file opened for reading only when it is a regular file (a link is
// followed): a FIFO or a device is never opened, so that it cannot make the
// reader wait, nor see an open.
class ReadableFile {
  public:
    enum class Opening { Opened, Missing, NotRegular, Failed };

    explicit ReadableFile(const std::filesystem::path& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    Opening opening() const { return opening_; }
    // For NotRegular, what stands there ("a FIFO"); for Failed, why.
    const std::string& why() const { return why_; }
    unsigned long long size() const { return size_; }
    // Reads count bytes from the start into out; false with *why set when
    // the file gives fewer (it shrank) or cannot be read.
    bool read_start(unsigned long long count, std::string* out, std::string* why);

  private:
    Opening opening_ = Opening::Failed;
    std::string why_;
    unsigned long long size_ = 0;
    std::intptr_t handle_ = -1;  // the platform's descriptor or handle; -1 for none
};

}  // namespace nrv::data_writer::file_system
