// The library under what a host's surroundings can do to it: its data file
// changed in place while it is started, a FIFO where it expects a file, a
// data file of gigabytes, and a host that loads it by a relative path and
// then changes folder.  Win32
// rules some of these out by itself; each test says which cases mean
// something on which side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "conversion/conversion_fixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

const std::vector<FixtureRecord> kTable = {{u' ', N, 0, u"space", u""},
                                           {u',', N, 8, u"comma", u""},
                                           {u'x', N, 2, u"ex", u""},
                                           {u'X', C | N, 2, u"ex", u""}};

// Writes bytes over the file in place, as `cp` does: the file is opened,
// truncated and written, and keeps its identity.  False when the system
// refuses (Win32 does, for a file that is mapped).
bool overwrite_in_place(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out.good();
}

// A started library keeps reading its data file as it was at Init, whatever
// is done to the file afterwards; the next start reads the file as it is
// then.  On POSIX the truncation and the rewrite succeed, and are what the
// test is about; Win32 refuses both while the file is mapped, and the test
// checks only that the conversions are unchanged.
TEST(DataFileChangedInPlace, ConversionsKeepTheFileAsItWasAtInit) {
    TempFolder module, data, staging;
    write_data_file(data.path(), 1033, kTable);
    write_data_file(staging.path(), 1033,
                    {{u',', N, 8, u"virgule", u""}, {u'x', N, 2, u"iks", u""}});
    const fs::path file = data / "Chr01033.udt";
    const std::u16string text = u"x, X x";

    HostLibrary lib(module.path());
    ASSERT_EQ(lib.init(data.path(), 1033), NRV_UDT_INIT_STARTED);
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " ex ") << "before any change";

    std::error_code error;
    fs::resize_file(file, 0, error);
#if !defined(_WIN32)
    ASSERT_FALSE(error) << "cannot truncate " << file << ": " << error.message();
#endif
    EXPECT_EQ(escaped(as_text(lib.convert(text))), " ex  comma  Caps  ex  ex ")
        << "after truncation";

    const bool rewritten = overwrite_in_place(file, read_file(staging / "Chr01033.udt"));
#if !defined(_WIN32)
    ASSERT_TRUE(rewritten) << "cannot rewrite " << file;
#endif
    EXPECT_EQ(escaped(as_text(lib.convert(text))), " ex  comma  Caps  ex  ex ")
        << "after rewriting";
    lib.Close();

    if (rewritten) {
        ASSERT_EQ(lib.init(data.path(), 1033), NRV_UDT_INIT_STARTED);
        EXPECT_EQ(escaped(as_text(lib.convert(u"x,"))), " iks  virgule ")
            << "a new start reads the file anew";
        lib.Close();
    }
}

#if !defined(_WIN32)

constexpr auto kTimeLimit = std::chrono::seconds(10);

// Runs start() and gives its result.  Should it still run after the time
// limit, *late is set and the FIFO is opened from here again and again, for
// reading and writing at once, which ends any open waiting for a partner:
// the test then fails instead of hanging.
template <class Start>
int32_t within_time_limit(const fs::path& fifo, Start start, bool* late) {
    std::atomic<bool> done{false};
    std::atomic<bool> overdue{false};
    std::thread watch([&] {
        const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
        while (!done) {
            if (std::chrono::steady_clock::now() >= deadline) {
                overdue = true;
                const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const int32_t result = start();
    done = true;
    watch.join();
    *late = overdue;
    return result;
}

#endif  // !_WIN32

// Only on POSIX: a Win32 named pipe lives under \\.\pipe\ and can never be
// found at a file's path, and CreateFileW does not wait for a partner the
// way open waits on a FIFO.
TEST(SpecialFiles, FifoAtAnyPathIsNotWaitedOn) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: a Win32 named pipe cannot lie at a file's path";
#else
    struct Case {
        const char* what;
        bool in_module_folder;  // else in the data folder
        const char* name;
        int32_t started;  // what Init gives
        const char* converted;
    };
    const Case cases[] = {
        {"the prompt file: cannot be opened, the prompt stays", true, "udt01033.ini", 0,
         " Caps  ex  ex "},
        {"the replacement file: cannot be opened, nothing is replaced", true, "udt_replace.ini", 0,
         " Caps  ex  ex "},
        {"the data file: TableOpenFailed", false, "Chr01033.udt", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder module, data;
        if (c.in_module_folder) write_data_file(data.path(), 1033, kTable);
        const fs::path fifo = (c.in_module_folder ? module.path() : data.path()) / c.name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << fifo;

        HostLibrary lib(module.path());
        bool late = false;
        const int32_t started = within_time_limit(
            fifo, [&] { return lib.init(data.path(), 1033); }, &late);
        EXPECT_FALSE(late) << "Init waited on the FIFO for more than "
                           << std::chrono::seconds(kTimeLimit).count() << " s";
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(escaped(as_text(lib.convert(u"Xx"))), c.converted);
        lib.Close();
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO is left as it was";
    }
#endif
}

// The most a process grows while it refuses a file of gigabytes: far less
// than the file, whose reading would take all of it.
constexpr std::uint64_t kMostGrowth = std::uint64_t{256} << 20;

#if !defined(_WIN32)
std::uint64_t peak_memory() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // Linux gives KiB
}
#endif

// Data files larger than their head says, or than a data file can be, are
// refused from their head, without being read: a head that gives another
// size in a file of 4 GiB - 1 bytes, and a valid file followed by 4 GiB of
// zeros (whose size, taken modulo 2^32, was once that of the valid file).
// The files are sparse, so they take no room on the disk.
TEST(LargeFiles, RefusedFromTheHeadWithoutBeingRead) {
    struct Case {
        const char* what;
        std::uint64_t size;  // 0: the valid file's size plus 4 GiB
    };
    const Case cases[] = {
        {"a head that says 1 KiB in a file of 4 GiB - 1", 0xFFFFFFFFu},
        {"a valid file followed by 4 GiB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder module, data;
        write_data_file(data.path(), 1033, kTable);
        const fs::path file = data / "Chr01033.udt";
        const std::uint64_t size = c.size != 0 ? c.size : fs::file_size(file) + (1ull << 32);
        std::error_code error;
        fs::resize_file(file, size, error);
        if (error) GTEST_SKIP() << "the file system holds no sparse file of " << size << " bytes";

        HostLibrary lib(module.path());
#if !defined(_WIN32)
        const std::uint64_t before = peak_memory();
#endif
        EXPECT_EQ(lib.init(data.path(), 1033), NRV_UDT_INIT_FAILED);
#if !defined(_WIN32)
        EXPECT_LT(peak_memory() - before, kMostGrowth) << "the file was read";
#endif
        EXPECT_EQ(escaped(as_text(lib.convert(u"Xx"))), "");
        lib.Close();
    }
}

// Restores the current folder when it goes, so that a failed assertion
// leaves the test program where it was.
class CurrentFolder {
  public:
    CurrentFolder() : saved_(fs::current_path()) {}
    ~CurrentFolder() { fs::current_path(saved_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    fs::path saved_;
};

// A host loads the library as ./lib/<library> and then changes folder: the
// module folder is still the folder the library was loaded from, where the
// prompt file is created and the replacement file is read.  On Win32 the
// loader gives the full path by itself; on POSIX the library makes the path
// absolute when it is loaded.
TEST(RelativeLoadPath, ModuleFolderIsFixedWhenTheLibraryIsLoaded) {
    TempFolder root, elsewhere, data;
    fs::create_directory(root / "lib");
    fs::create_directory(elsewhere / "lib");
    write_file(root / "lib" / "udt_replace.ini", "[settings]\r\nReplace=x\r\nSubstitute=,\r\n");
    write_data_file(data.path(), 1033, kTable);

    CurrentFolder restore;
    fs::current_path(root.path());
    HostLibrary lib(root / "lib", HostLibrary::LoadBy::RelativePath);
    fs::current_path(elsewhere.path());

    ASSERT_EQ(lib.init(data.path(), 1033), NRV_UDT_INIT_STARTED);
    EXPECT_EQ(escaped(as_text(lib.convert(u"x"))), " comma ") << "the replacement file was read";
    lib.Close();
    EXPECT_TRUE(fs::exists(root / "lib" / "udt01033.ini"))
        << "the prompt file is beside the library";
    EXPECT_FALSE(fs::exists(elsewhere / "lib" / "udt01033.ini"));
}

}  // namespace
}  // namespace nrv::test
