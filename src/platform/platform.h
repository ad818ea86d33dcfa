// The operating-system services the library uses, behind one interface.
//
// The Win32 side calls the real services (CreateFileW, CreateFileMappingW,
// GetPrivateProfileStringW, ...).  The POSIX side does the same work with
// open/mmap and an INI reader and writer of its own, keeping the results the
// Win32 services give for the calls the library makes.  Nothing above this
// layer knows which side it runs on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nrv::platform {

#if defined(_WIN32)
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

// A path pattern written with '\' as separator, turned at compile time into
// the same pattern with this platform's separator.
template <std::size_t N>
constexpr std::array<char16_t, N> NativePath(const char16_t (&pattern)[N]) {
    std::array<char16_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = pattern[i] == u'\\' ? kPathSeparator : pattern[i];
    }
    return out;
}

// An open file or a file mapping; kNoHandle when there is none.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// ---- module path -------------------------------------------------------

// The module instance handle that the module entry (DllMain) keeps on
// Win32, through which ModuleFileName finds the library's file; POSIX
// finds it by an address inside the library and keeps none.
void KeepModuleInstance(void* instance);

// Writes the full path of the library's own file into buffer, at most
// capacity units, and returns the number of units written without the NUL.
// When the path does not fit it returns capacity, and the buffer need not end
// in a NUL.  Returns 0 on failure.
std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t capacity);

// For programs that link the library's internals, whose own file is the
// program: makes ModuleFileName give path instead, so that Init looks for its
// INI files beside it.  The caller keeps path alive; null restores the real
// path.
void OverrideModuleFileName(const char16_t* path);

// ---- files ---------------------------------------------------------------

// True when anything exists under the path (GetFileAttributesW succeeds).
bool PathExists(const char16_t* path);

// Opens an existing file for reading, letting others read it too.
Handle OpenFileForRead(const char16_t* path);

// Creates a new file for writing; fails when anything exists under the path.
Handle CreateNewFile(const char16_t* path);

// The file's size in bytes, all 64 bits of it (GetFileSize with its high
// part).  False when the size cannot be taken.
bool FileSize(Handle file, std::uint64_t* size);

// Reads up to `bytes` bytes; *read receives the number read.  False on error.
bool ReadFromFile(Handle file, void* buffer, std::uint32_t bytes, std::uint32_t* read);

// Writes `bytes` bytes.  False on error or a short write.
bool WriteToFile(Handle file, const void* data, std::uint32_t bytes);

void CloseFile(Handle file);

// ---- read-only file mapping ----------------------------------------------

// Creates a read-only mapping of the whole file.  An empty file cannot be
// mapped: the result is then kNoHandle, as for any failure.
Handle CreateReadOnlyMapping(Handle file);

// Maps a read-only view of the mapping's first `wanted` bytes (the file's
// size, as FileSize took it, for all of them: never more); *length
// receives the number of bytes that may be read from it, which is also what
// UnmapView needs.  It can differ from what was wanted: on Win32 it is the
// view's region, whole pages; on POSIX the view is a private copy of the
// file and the length is what was read.  Readers bound themselves by the
// smaller of the two.  The view stays valid and unchanged until UnmapView,
// whatever happens to the file.  Returns null on failure.
const std::uint8_t* MapReadOnlyView(Handle mapping, std::uint64_t wanted, std::size_t* length);

void UnmapView(const std::uint8_t* view, std::size_t length);
void CloseMapping(Handle mapping);

// ---- watching releases ------------------------------------------------------

// Tests watch which views, mappings and files are given back, and in which
// order, through an observer; the library itself never installs one.
enum class Released { View, Mapping, File };
using ReleaseObserver = void (*)(Released what, void* context);

// Installs observer (null removes it).  UnmapView, CloseMapping and
// CloseFile report to it after each release.
void ObserveReleases(ReleaseObserver observer, void* context);

// ---- data file paths ------------------------------------------------------

// Formats folder, separator, "Chr", number in five digits with leading zeros
// and ".udt" into buffer (wsprintfW on Win32).  number is 0..99999.  False
// when the result does not fit into capacity units with its NUL.
bool FormatDataFilePath(char16_t* buffer, std::size_t capacity, const char16_t* folder,
                        std::int32_t number);

// ---- INI files -------------------------------------------------------------

// No INI file of the library's is this large: a larger one is read as one
// that cannot be read, and never rewritten.
inline constexpr std::uint64_t kMostIniFileBytes = std::uint64_t{64} << 20;

// GetPrivateProfileStringW: copies the value of key in section into buffer
// (capacity units with its NUL; longer values are cut) or, when the file,
// section or key is missing, the default.  Returns the units copied.
std::uint32_t ReadProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* default_value, char16_t* buffer,
                                std::uint32_t capacity, const char16_t* path);

// WritePrivateProfileStringW: sets key in section to value, adding the
// section or key where missing, replacing an existing key in place.
bool WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* path);

// ---- code page --------------------------------------------------------------

// MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, ...): converts `bytes` bytes of
// ANSI text.  With capacity 0 returns the number of units needed; otherwise
// writes at most capacity units (no NUL is added) and returns the number
// written, or 0 when they do not fit.
std::uint32_t AnsiToUtf16(const char* bytes, std::uint32_t count, char16_t* out,
                          std::uint32_t capacity);

}  // namespace nrv::platform
