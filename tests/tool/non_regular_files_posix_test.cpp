// The data tools' files at paths that hold something other than a regular
// file, on POSIX, where the test can make FIFOs, sockets and links: the
// atomic writer refuses them and leaves them as they were, follows a link
// to a regular file, and never replaces what another writer put in place
// meanwhile; the reader refuses them without waiting and reads no more of a
// file than its head vouches for.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>

#include "atomic_file.h"
#include "data_file_reader.h"
#include "data_file_writer.h"
#include "file_system.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

// A directory is iterated in no particular order, so the names go into a set: two listings of the
// same folder compare equal. Only names are taken and no entry is opened, so dangling links, FIFOs
// and sockets are listed too.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Uses lstat, so a link is described itself and not what it leads to; stat would fail on the
// dangling and looping links. If the call fails, the test is marked failed and the zeroed struct
// comes back.
struct stat entry_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// ASSERT_EQ returns from this helper only. The calling test is marked failed but runs on.
void make_fifo(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
}

// It is bind that makes the entry in the folder. Closing the descriptor does not remove that
// entry, so the path still holds a socket with nobody listening.
void make_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes size() + 1 bytes, the closing null included. A
    // longer temporary path fails here instead of overrunning sun_path.
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
}

// Bytes of a small, well-formed data file with two records, used as the head of the oversized
// sparse file below.
std::string data_file() {
    data_writer::DataFileSource source;
    source.records = {{0x41, 0x05, 2, u"a", u"a"}, {0x10000, 0x04, 10, u"other", u"other"}};
    return data_writer::WriteDataFile(source);
}

TEST(ToolFiles, TheWriterRefusesWhatIsNotARegularFileAndLeavesIt) {
    static const struct {
        const char* what;
        // Most cases need only the target. Those whose link leads to something that exists also
        // get the folder, to make that second entry in.
        std::function<void(const fs::path& folder, const fs::path& target)> make;
        // Looked for anywhere in the error text, so a case may leave out what comes before, as the
        // links to a FIFO and to a folder do.
        const char* message;
    } kCases[] = {
        {"a FIFO", [](const fs::path&, const fs::path& t) { make_fifo(t); },
         ": not a regular file (a FIFO); give the path of a file to write"},
        {"a folder", [](const fs::path&, const fs::path& t) { fs::create_directory(t); },
         ": not a regular file (a folder); give the path of a file to write"},
        {"a socket", [](const fs::path&, const fs::path& t) { make_socket(t); },
         ": not a regular file (a socket); give the path of a file to write"},
        {"a dangling link",
         [](const fs::path&, const fs::path& t) { fs::create_symlink("gone", t); },
         ": a link to gone, which does not exist; give the path of a file to write"},
        {"a link to a FIFO",
         [](const fs::path& f, const fs::path& t) {
             make_fifo(f / "fifo");
             // A relative link is resolved from the folder that holds it, so "fifo" leads to the
             // entry made one line above.
             fs::create_symlink("fifo", t);
         },
         "fifo, which is not a regular file (a FIFO); give the path of a file to write"},
        {"a link to a folder",
         [](const fs::path& f, const fs::path& t) {
             fs::create_directory(f / "sub");
             fs::create_symlink("sub", t);
         },
         "sub, which is not a regular file (a folder)"},
        {"a link to itself",
         [](const fs::path&, const fs::path& t) { fs::create_symlink("out", t); },
         ": a link that leads round in a loop; give the path of a file to write"},
    };
    for (const auto& c : kCases) {
        TempFolder folder;
        const fs::path target = folder / "out";
        c.make(folder.path(), target);
        const struct stat before = entry_of(target);
        // Taken after the case is set up, so it holds the link's target as well. A temporary file
        // left behind by a refused write would then show as an extra name.
        const std::set<std::string> names = names_in(folder.path());
        try {
            data_writer::WriteFileAtomically(target, "new bytes");
            ADD_FAILURE() << c.what << ": written";
        } catch (const data_writer::FileWriteError& error) {
            const std::string message = error.what();
            // rfind with position 0 can match only at the start: the message must open with the
            // path as the caller gave it, also where that path is a link.
            EXPECT_EQ(message.rfind(target.string(), 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
        // The check made without any bytes to write must refuse the same paths. It runs before the
        // second lstat, so the comparisons below cover both calls.
        EXPECT_THROW(data_writer::CheckWritable(target), data_writer::FileWriteError) << c.what;
        const struct stat after = entry_of(target);
        // A file renamed over the path would bring its own inode number, even if it were of the
        // same kind. st_mode adds the file type and the permission bits.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << " was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        EXPECT_EQ(names_in(folder.path()), names) << c.what << ": the folder changed";
    }
}

TEST(ToolFiles, TheWriterFollowsALinkToARegularFileAndKeepsItsPermissions) {
    TempFolder folder;
    fs::create_directory(folder / "real");
    write_file(folder / "real" / "file", "old");
    // 0640 is neither the 0600 that mkstemp gives nor the 0644 of a new file under the common
    // umask 022, so the check below shows that the old file's permissions were carried over.
    fs::permissions(folder / "real" / "file", fs::perms(0640));
    fs::create_symlink("real/file", folder / "link");

    data_writer::WriteFileAtomically(folder / "link", "new");
    // A rename onto the link's own name would turn the link into a regular file and leave "old" in
    // real/file.
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(fs::read_symlink(folder / "link"), "real/file");
    EXPECT_EQ(read_file(folder / "real" / "file"), "new");
    EXPECT_EQ(fs::status(folder / "real" / "file").permissions(), fs::perms(0640));
    // Both folders are listed, since a temporary file could be left beside the target or beside
    // the link.
    EXPECT_EQ(names_in(folder / "real"), std::set<std::string>{"file"});
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"link", "real"}));
}

// The two ways of putting a file in place, each when what stands at the
// path is no longer what the writer found there.
TEST(ToolFiles, PuttingAFileInPlaceReplacesNothingPutThereMeanwhile) {
    namespace files = data_writer::file_system;
    TempFolder folder;
    const fs::path file = folder / "file";
    std::string why;

    // Found missing; another writer has created it since.
    fs::path temporary = files::WriteTemporary(file, false, "mine", &why);
    // An empty path is how WriteTemporary reports failure, with the reason in why.
    ASSERT_FALSE(temporary.empty()) << why;
    write_file(file, "theirs");
    // The name was free when the temporary was written and is taken now. PutNew must answer
    // Changed and leave both files alone: "theirs" at the path, "mine" in the temporary.
    EXPECT_EQ(files::PutNew(temporary, file, &why), files::Placed::Changed) << why;
    EXPECT_EQ(read_file(file), "theirs");
    EXPECT_EQ(read_file(temporary), "mine");
    // After Changed the temporary is still there and the caller has to remove it; otherwise it
    // would turn up in the listing at the end of the test.
    files::RemoveQuietly(temporary);

    // Found a regular file; a FIFO has taken its place since.  Where the
    // file system cannot exchange two names, a rename is all there is.
    fs::remove(file);
    write_file(file, "old");
    // The second argument tells what was found at the path: false above, where nothing stood
    // there, and true here, where a regular file does.
    temporary = files::WriteTemporary(file, true, "mine", &why);
    ASSERT_FALSE(temporary.empty()) << why;
    fs::remove(file);
    make_fifo(file);
    const files::Placed placed = files::PutOver(temporary, file, &why);
    // Done with the FIFO gone means a plain rename took its place, so there is nothing to check
    // here. Done with the FIFO still standing is not skipped and fails the next check.
    if (placed == files::Placed::Done && !fs::is_fifo(file)) {
        GTEST_SKIP() << "this file system exchanges no names";
    }
    EXPECT_EQ(placed, files::Placed::Changed) << why;
    EXPECT_TRUE(fs::is_fifo(file));
    // After Changed both names hold what they held before the call: the FIFO at the path, the new
    // bytes under the temporary name.
    EXPECT_EQ(read_file(temporary), "mine");
    files::RemoveQuietly(temporary);
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"file"});
}

TEST(ToolFiles, OnlyARegularFileIsRemoved) {
    using Outcome = data_writer::Removal::Outcome;
    TempFolder folder;
    write_file(folder / "kept", "kept");
    fs::create_symlink("kept", folder / "link");
    make_fifo(folder / "fifo");
    write_file(folder / "file", "x");

    EXPECT_EQ(data_writer::RemoveRegularFile(folder / "missing").outcome, Outcome::Missing);
    // Examining must not remove: the Removed on the next line can only come about if the file is
    // still there, else it would be Missing.
    EXPECT_EQ(data_writer::ExamineForRemoval(folder / "file").outcome, Outcome::Regular);
    EXPECT_EQ(data_writer::RemoveRegularFile(folder / "file").outcome, Outcome::Removed);
    const data_writer::Removal link = data_writer::RemoveRegularFile(folder / "link");
    // The link leads to a regular file and is refused all the same: removal judges the entry
    // itself, while the writer follows such a link.
    EXPECT_EQ(link.outcome, Outcome::NotRegular);
    EXPECT_EQ(link.kind, "a link");
    EXPECT_EQ(data_writer::RemoveRegularFile(folder / "fifo").kind, "a FIFO");
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"fifo", "kept", "link"}));
    EXPECT_EQ(read_file(folder / "kept"), "kept");
}

TEST(ToolFiles, TheReaderRefusesWhatIsNotARegularFileWithoutWaiting) {
    TempFolder folder;
    // A plain open of a FIFO for reading blocks until somebody opens it for writing. Nobody does
    // here, so a reader that waited would hang the test instead of failing it.
    make_fifo(folder / "fifo");
    make_socket(folder / "socket");
    // The reader follows links, so the problem reported for "link" is that of the FIFO behind it.
    fs::create_symlink("fifo", folder / "link");
    static const struct {
        const char* name;
        const char* problem;
    } kCases[] = {
        {"fifo", "not a regular file (a FIFO)"},
        {"link", "not a regular file (a FIFO)"},
        {"socket", "not a regular file (a socket)"},
        {".", "not a regular file (a folder)"},
        {"missing", "no such file"},
    };
    for (const auto& c : kCases) {
        try {
            data_writer::ReadDataFileStart(folder / c.name);
            ADD_FAILURE() << c.name << ": read";
        } catch (const data_writer::FileReadError& error) {
            // Compared whole, unlike the writer's messages: problem() holds the reason without the
            // path.
            EXPECT_EQ(error.problem(), c.problem) << c.name;
        }
    }
}

// Sparse files: the size alone refuses one of 4 GiB, and of a file of
// 3 GiB whose head gives a small content, no more than that is read.
TEST(ToolFiles, TheReaderReadsNoMoreThanTheHeadVouchesFor) {
    TempFolder folder;
    const std::string sound = data_file();
    write_file(folder / "four", "");
    // Growing the file leaves a hole that reads as zeros. The shift is done in 64 bits, since 4 <<
    // 30 is 4294967296 and does not fit a 32-bit int.
    fs::resize_file(folder / "four", std::uint64_t{4} << 30);
    try {
        data_writer::ReadDataFileStart(folder / "four");
        ADD_FAILURE() << "a file of 4 GiB was read";
    } catch (const data_writer::FileReadError& error) {
        EXPECT_EQ(error.problem(), "4294967296 bytes, more than any data file holds (" +
                                       std::to_string(udt_format::kLargestFile) + ")");
    }

    // A sound file followed by zeros up to 3 GiB: its head is believable, and only the size on
    // disk disagrees with it.
    write_file(folder / "three", sound);
    fs::resize_file(folder / "three", std::uint64_t{3} << 30);
    const data_writer::FileStart start = data_writer::ReadDataFileStart(folder / "three");
    EXPECT_EQ(start.file_size, std::uint64_t{3} << 30);
    // The bytes stop where the sound file ended, while file_size keeps the true 3221225472. Both
    // go to ReadDataFile, which could not see the mismatch from the bytes alone.
    EXPECT_EQ(start.bytes, sound);
    const data_writer::DataFileReport report =
        data_writer::ReadDataFile(start.bytes, start.file_size);
    // Must be an ASSERT, since the next lines dereference the pointer.
    ASSERT_NE(report.first_failure(), nullptr);
    EXPECT_EQ(report.first_failure()->name, "size");
    EXPECT_EQ(report.first_failure()->found, "3221225472 bytes");
}

}  // namespace
}  // namespace nrv::test
