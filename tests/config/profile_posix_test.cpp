// What the POSIX profile writer promises beyond the Win32 results: the old
// content survives any failure, and the file keeps its mode and its links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "config/ini_bytes.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace nrv {
namespace {

using test::path16;
using test::utf16le;

std::size_t files_in(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        static_cast<void>(entry);
        ++n;
    }
    return n;
}

TEST(PosixProfileWriter, AFailedWriteLeavesTheOldContentWhole) {
    test::TempFolder folder;
    auto path = folder / "udt00001.ini";
    const std::string before = utf16le(u"[prompts]\r\nA=1\r\n");
    const std::string after = utf16le(u"[prompts]\r\nA=1\r\nCAPITAL=\"Caps \"\r\n");
    for (std::uint64_t k = 1;; ++k) {
        test::write_file(path, before);
        std::uint64_t baseline = allocation_counters().live_blocks;
        std::uint64_t failures = allocation_counters().failures;
        fail_allocation(k, false);
        bool written = platform::WriteProfileString(u"prompts", u"CAPITAL", u"\"Caps \"",
                                                    path16(path).c_str());
        fail_allocation(0, false);
        bool failed = allocation_counters().failures != failures;
        EXPECT_EQ(written, !failed) << "allocation " << k;
        EXPECT_EQ(test::read_file(path), written ? after : before) << "allocation " << k;
        EXPECT_EQ(files_in(folder.path()), 1u) << "no temporary file stays; allocation " << k;
        EXPECT_EQ(allocation_counters().live_blocks, baseline) << "allocation " << k;
        if (!failed) break;
    }
}

TEST(PosixProfileWriter, TheFileKeepsItsModeAndItsLink) {
    test::TempFolder folder;
    auto real = folder / "real.ini";
    auto link = folder / "link.ini";
    test::write_file(real, "[prompts]\r\n");
    std::filesystem::permissions(
        real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(real.filename(), link);

    ASSERT_TRUE(platform::WriteProfileString(u"prompts", u"CAPITAL", u"v", path16(link).c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::read_file(real), "[prompts]\r\nCAPITAL=v\r\n");
    EXPECT_EQ(std::filesystem::status(real).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace nrv
