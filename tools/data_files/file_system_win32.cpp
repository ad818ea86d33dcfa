// The file system of the data tools on Windows.  What stands at a path is
// opened for its attributes alone and told by GetFileType, which names the
// devices (NUL, CON, COM1, pipes) that a path may also lead to.  A new file
// is put in place by MoveFileExW without MOVEFILE_REPLACE_EXISTING, which
// fails on a name that exists; an existing one by ReplaceFileW, which
// replaces only a file, and gives the new file the old one's attributes and
// security.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <random>

#include "file_system.h"

namespace nrv::data_writer::file_system {
namespace {

// Takes two calls, the first to measure and the second to fill. The length is passed instead of
// -1, so no terminator is converted, and text that cannot be measured comes out empty.
std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? static_cast<std::size_t>(bytes) : 0u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes,
                        nullptr, nullptr);
    return out;
}

std::string error_text(DWORD error) {
    wchar_t* text = nullptr;
    // System messages may hold inserts such as %1, and none are supplied here, so they are left as
    // they stand. The system allocates the buffer, which must go back through LocalFree once
    // copied.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) LocalFree(text);
    // Trimmed because callers put the text inside longer sentences: "Access is denied.\r\n"
    // becomes "Access is denied".
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L'.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : utf8(message);
}

std::string shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool exists_already(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// What stands at path, links followed, opened for its attributes only.
HANDLE open_for_attributes(const std::filesystem::path& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Sharing everything keeps
    // this look from getting in the way of a program that reads, writes or deletes the file
    // meanwhile.
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The kind of an open handle that is not a regular file; empty for one that is.
std::string kind_of(HANDLE handle) {
    switch (GetFileType(handle)) {
        // Folders are of the disk type too, so the attributes have to tell them from files.
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            if (GetFileInformationByHandle(handle, &info) &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return "a folder";
            }
            return {};
        }
        case FILE_TYPE_CHAR:
            return "a character device";
        case FILE_TYPE_PIPE:
            return "a pipe";
        default:
            return "a device";
    }
}

// The path of the file an open handle stands for, links resolved.
std::filesystem::path final_path(HANDLE handle) {
    std::wstring buffer(32768, L'\0');
    const DWORD n =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // With too small a buffer the call returns the size it needs, so a result not below the
    // buffer's size is a failure as well. The empty path tells the caller so.
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return std::filesystem::path(buffer);
}

}  // namespace

Destination Inspect(const std::filesystem::path& target) {
    Destination found;
    found.file = target;
    // Nothing there, or a folder on the way missing: creating the temporary
    // file beside it says which.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return found;
    // GetFileAttributesW describes a link itself, while open_for_attributes goes on to what it
    // leads to. A link whose file is gone therefore passes the check above and fails the open
    // below with a missing error.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Set ahead of the checks, so that each early return from here on is a refusal; only the last
    // step turns it into Regular.
    found.state = Destination::State::Refused;
    const HANDLE handle = open_for_attributes(target);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        found.refusal = link && missing(error)
                            ? "a link to a file that does not exist"
                            : "not a file that can be examined (" + error_text(error) + ")";
        return found;
    }
    const std::string kind = kind_of(handle);
    // A link is followed, as an editor follows it: the file it leads to is
    // replaced, and the link stays.
    const std::filesystem::path real = link ? final_path(handle) : target;
    CloseHandle(handle);
    // The kind is tested before the empty path: a link to a device may have no path to show, and
    // its kind is the better reason.
    if (!kind.empty()) {
        found.refusal = link ? "a link to " + shown(real.empty() ? target : real) +
                                   ", which is not a regular file (" + kind + ")"
                             : "not a regular file (" + kind + ")";
        return found;
    }
    if (real.empty()) {
        found.refusal = "a link that cannot be followed";
        return found;
    }
    found.state = Destination::State::Regular;
    found.file = real;
    return found;
}

// On success the caller has to place or remove the temporary file; on failure the returned path is
// empty and why is set.
std::filesystem::path WriteTemporary(const std::filesystem::path& file, bool keep,
                                     std::string_view bytes, std::string* why) {
    // ReplaceFileW gives the new file the attributes and security of the
    // one it replaces, so there is nothing to copy here.
    static_cast<void>(keep);
    static std::atomic<unsigned> serial{0};
    std::random_device entropy;
    std::filesystem::path temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    // Only a name that is taken is worth another try with fresh numbers. Any other error, such as
    // a missing folder, ends the loop at once.
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = file;
        temporary += ".tmp-" + std::to_string(entropy()) + "-" + std::to_string(serial++);
        // CREATE_NEW never opens a file that exists, so another writer's temporary is not
        // overwritten. A share mode of 0 keeps others from reading or writing this one until it is
        // closed.
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            if (!exists_already(error)) break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        *why = error_text(error);
        return {};
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const std::size_t left = bytes.size() - done;
        // WriteFile counts in 32 bits, so large data goes in pieces of at most 0x40000000 bytes (1
        // GiB): 2.5 GiB takes three calls, of 1, 1 and 0.5 GiB.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        ok = WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    // The contents are flushed before the file gets its final name, so that the name is not on
    // disk ahead of the data.
    ok = ok && FlushFileBuffers(handle);
    if (!ok) error = GetLastError();
    // The handle is closed on either outcome, but an error from closing counts only when nothing
    // failed before, so the first cause is the one reported.
    if (!CloseHandle(handle) && ok) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        *why = error_text(error);
        return {};
    }
    return temporary;
}

Placed PutNew(const std::filesystem::path& temporary, const std::filesystem::path& file,
              std::string* why) {
    // Without MOVEFILE_COPY_ALLOWED this is a rename within one volume, which suits a temporary
    // made beside the file. MOVEFILE_WRITE_THROUGH waits until the move is on disk.
    if (MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) return Placed::Done;
    const DWORD error = GetLastError();
    // A file of this name has appeared in the meantime; it is left alone, and the temporary stays
    // for the caller to deal with.
    if (exists_already(error)) return Placed::Changed;
    *why = error_text(error);
    return Placed::Failed;
}

Placed PutOver(const std::filesystem::path& temporary, const std::filesystem::path& file,
               std::string* why) {
    // ReplaceFileW takes the folder of each file from its full path, with
    // backslashes.
    std::error_code ignored;
    const std::filesystem::path replaced =
        std::filesystem::absolute(file, ignored).make_preferred();
    const std::filesystem::path replacement =
        std::filesystem::absolute(temporary, ignored).make_preferred();
    // No backup name is given, so the old contents are not kept. REPLACEFILE_IGNORE_MERGE_ERRORS
    // lets the replacement go through even when attributes or access lists cannot be carried over.
    if (ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return Placed::Done;
    }
    const DWORD error = GetLastError();
    if (missing(error)) return Placed::Changed;
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone and the new one still has its temporary
        // name: it takes the file's name now.
        if (MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
            return Placed::Done;
        }
        *why = "the old file was removed, and the new one could not take its name (" +
               error_text(GetLastError()) + ")";
        return Placed::Failed;
    }
    *why = error_text(error);
    return Placed::Failed;
}

void RemoveQuietly(const std::filesystem::path& path) noexcept {
    DeleteFileW(path.c_str());
}

// Unlike Inspect, this judges the name itself: a link is reported as a link and not followed.
Entry Examine(const std::filesystem::path& path) {
    Entry entry;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (missing(error)) return entry;
        // An error other than a missing name does not prove the name is free, so it counts as
        // existing.
        entry.exists = true;
        entry.kind = "a file that cannot be examined: " + error_text(error);
        return entry;
    }
    entry.exists = true;
    // A link to a folder carries both attributes, so the link is tested first.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        entry.kind = "a link";
        return entry;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        entry.kind = "a folder";
        return entry;
    }
    const HANDLE handle = open_for_attributes(path);
    if (handle == INVALID_HANDLE_VALUE) {
        entry.kind = "a file that cannot be examined: " + error_text(GetLastError());
        return entry;
    }
    entry.kind = kind_of(handle);
    CloseHandle(handle);
    entry.regular = entry.kind.empty();
    return entry;
}

bool RemoveFile(const std::filesystem::path& path, std::string* why) {
    if (DeleteFileW(path.c_str())) return true;
    *why = error_text(GetLastError());
    return false;
}

// The path is opened for its attributes first and for reading only once it is known to be a
// regular file. handle_ is set only on full success; each failure leaves its reason in why_, which
// read_start hands on.
ReadableFile::ReadableFile(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        opening_ = missing(error) ? Opening::Missing : Opening::Failed;
        why_ = error_text(error);
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        opening_ = Opening::NotRegular;
        why_ = "a folder";
        return;
    }
    // Told apart before anything is read from it: a device or a pipe.
    const HANDLE probe = open_for_attributes(path);
    if (probe == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        opening_ = missing(error) ? Opening::Missing : Opening::Failed;
        why_ = error_text(error);
        return;
    }
    why_ = kind_of(probe);
    CloseHandle(probe);
    if (!why_.empty()) {
        opening_ = Opening::NotRegular;
        return;
    }
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why_ = error_text(GetLastError());
        return;
    }
    // Asked again of the handle that will be read, because the path may have come to lead
    // elsewhere since the probe.
    why_ = kind_of(handle);
    LARGE_INTEGER size{};
    // The size is asked for only when the kind is empty, so an empty why_ inside this branch means
    // the size query failed.
    if (!why_.empty() || !GetFileSizeEx(handle, &size)) {
        opening_ = why_.empty() ? Opening::Failed : Opening::NotRegular;
        if (why_.empty()) why_ = error_text(GetLastError());
        CloseHandle(handle);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    size_ = static_cast<unsigned long long>(size.QuadPart);
    opening_ = Opening::Opened;
}

ReadableFile::~ReadableFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Gives exactly count bytes from the start of the file or fails; after a failed read, out may hold
// part of them padded with zeros. The rewind makes each call independent of the ones before.
bool ReadableFile::read_start(unsigned long long count, std::string* out, std::string* why) {
    if (handle_ == -1) {
        *why = why_;
        return false;
    }
    if (count > SIZE_MAX || count > static_cast<unsigned long long>(PTRDIFF_MAX)) {
        *why = "too large to read into memory here";
        return false;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
        *why = error_text(GetLastError());
        return false;
    }
    out->assign(static_cast<std::size_t>(count), '\0');
    std::size_t done = 0;
    while (done < out->size()) {
        const std::size_t left = out->size() - done;
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!ReadFile(handle, out->data() + done, chunk, &n, nullptr)) {
            *why = error_text(GetLastError());
            return false;
        }
        // ReadFile reports the end of the file as success with 0 bytes. With 1000 bytes asked for
        // and 600 left in the file, the loop stops here and the check below reports 600 of 1000.
        if (n == 0) break;
        done += n;
    }
    if (done < out->size()) {
        *why = "it gave " + std::to_string(done) + " of its " + std::to_string(out->size()) +
               " bytes: it changed while it was read";
        return false;
    }
    return true;
}

}  // namespace nrv::data_writer::file_system
