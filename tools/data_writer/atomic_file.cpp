/*
 * Writes the whole contents to a uniquely named file beside the target, gives it the target's
 * permissions if there is one, and renames it over the target. The order matters: the target is
 * untouched until the rename, so a failure before it costs only the temporary, which the code then
 * tries to remove.
 */
#include "atomic_file.h"

#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace nrv::data_writer {
namespace {

std::string shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A name beside target that no other writer picks: random bits, and a
// serial for the writers of this process.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
    static std::atomic<unsigned> serial{0};
    std::random_device entropy;
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(entropy()) + "-" + std::to_string(serial++);
    return temporary;
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path temporary = temporary_beside(target);
    std::error_code ignored;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing writes out what is still buffered, so a full disk may show only here; the test
        // below must come after it.
        if (out) out.close();
        if (!out) {
            std::filesystem::remove(temporary, ignored);
            throw FileWriteError(
                shown(target) +
                ": cannot be written; check that its folder exists and is writable");
        }
    }
    std::error_code failed;
    // A target that does not exist yet, or cannot be examined, leaves the temporary with its own
    // permissions; errors from setting them are ignored.
    const std::filesystem::file_status existing = std::filesystem::status(target, failed);
    if (!failed && std::filesystem::exists(existing)) {
        std::filesystem::permissions(temporary, existing.permissions(),
                                     std::filesystem::perm_options::replace, ignored);
    }
    failed.clear();
    std::filesystem::rename(temporary, target, failed);
    if (failed) {
        std::filesystem::remove(temporary, ignored);
        throw FileWriteError(shown(target) + ": cannot be replaced (" + failed.message() +
                             "); check that it and its folder are writable");
    }
}

}  // namespace nrv::data_writer
