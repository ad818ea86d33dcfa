// Files and read-only mappings with the Win32 file services.
#include <windows.h>

#include "platform/platform.h"
#include "platform/releases.h"

namespace nrv::platform {
namespace {

LPCWSTR Wide(const char16_t* s) {
    return reinterpret_cast<LPCWSTR>(s);
}
HANDLE Native(Handle h) {
    return reinterpret_cast<HANDLE>(h);
}
Handle Ours(HANDLE h) {
    // CreateFileW fails with INVALID_HANDLE_VALUE but CreateFileMappingW with null; both become
    // kNoHandle, so callers test one value.
    return h == INVALID_HANDLE_VALUE || h == nullptr ? kNoHandle : reinterpret_cast<Handle>(h);
}

}  // namespace

bool PathExists(const char16_t* path) {
    return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

Handle OpenFileForRead(const char16_t* path) {
    // Sharing only reads makes the open fail while another handle has the file open for writing,
    // and keeps new writers out until this one closes.
    return Ours(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

Handle CreateNewFile(const char16_t* path) {
    // CREATE_NEW fails when the path already exists, so an existing file is never truncated.
    return Ours(CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool FileSize(Handle file, std::uint64_t* size) {
    DWORD high = 0;
    // A low half of 0xFFFFFFFF is both the failure value and a possible size, as in 0x1FFFFFFFF,
    // so the last error decides; a stale one left uncleared would turn that size into a failure.
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(Native(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = (std::uint64_t{high} << 32) | low;
    return true;
}

bool ReadFromFile(Handle file, void* buffer, std::uint32_t bytes, std::uint32_t* read) {
    DWORD done = 0;
    // At the end of the file this succeeds with fewer bytes, even 0, so the caller must look at
    // *read.
    if (!ReadFile(Native(file), buffer, bytes, &done, nullptr)) return false;
    *read = done;
    return true;
}

bool WriteToFile(Handle file, const void* data, std::uint32_t bytes) {
    DWORD done = 0;
    return WriteFile(Native(file), data, bytes, &done, nullptr) && done == bytes;
}

void CloseFile(Handle file) {
    CloseHandle(Native(file));
    ReportRelease(Released::File);
}

Handle CreateReadOnlyMapping(Handle file) {
    // Zero for both size halves means the file's current size; an empty file cannot be mapped and
    // gives kNoHandle.
    return Ours(CreateFileMappingW(Native(file), nullptr, PAGE_READONLY, 0, 0, nullptr));
}

// The view's committed region gives the length.
const std::uint8_t* MapReadOnlyView(Handle mapping, std::uint64_t wanted, std::size_t* size) {
    // MapViewOfFile would take 0 as the whole mapping, and where SIZE_T has 32 bits the cast below
    // would cut a larger length short.
    if (wanted == 0 || wanted > SIZE_MAX) return nullptr;
    void* view = MapViewOfFile(Native(mapping), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(wanted));
    if (view == nullptr) return nullptr;
    // RegionSize counts whole pages, so with 4096-byte pages a wanted length of 5000 reports 8192.
    MEMORY_BASIC_INFORMATION info{};
    *size = VirtualQuery(view, &info, sizeof info) != 0 ? info.RegionSize : 0;
    return static_cast<const std::uint8_t*>(view);
}

void UnmapView(const std::uint8_t* view, std::size_t) {
    UnmapViewOfFile(view);
    ReportRelease(Released::View);
}

void CloseMapping(Handle mapping) {
    CloseHandle(Native(mapping));
    ReportRelease(Released::Mapping);
}

bool FormatDataFilePath(char16_t* buffer, std::size_t capacity, const char16_t* folder,
                        std::int32_t number) {
    // wsprintfW writes at most 1024 units; a longer path cannot be formed.
    std::size_t n = lstrlenW(Wide(folder));
    // sizeof counts the closing NUL, 14 units in all: a folder of 10 units needs 24.
    std::size_t needed = n + sizeof "\\Chr00000.udt";
    if (number < 0 || number > 99999 || needed > capacity || needed > 1024) return false;
    wsprintfW(reinterpret_cast<LPWSTR>(buffer), L"%s\\Chr%05ld.udt", Wide(folder),
              static_cast<long>(number));
    return true;
}

}  // namespace nrv::platform
