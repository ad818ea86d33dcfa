// The built library as a host sees it: a copy loaded from a folder of the
// test's choosing, reached only through its nine exports.  Each copy is a
// freshly loaded library with its own state, and its folder is the module
// folder where the library creates and reads its INI files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "nrv_udt.h"

namespace nrv::test {

class HostLibrary {
  public:
    // How the copy is named to the loader: by its full path, or by its path
    // relative to the current folder ("./lib/libNRV_UDT.so"), as a host that
    // loads a library from beside itself may do.
    enum class LoadBy { FullPath, RelativePath };

    // Copies the built library into folder (which must exist) and loads it.
    explicit HostLibrary(const std::filesystem::path& folder, LoadBy load_by = LoadBy::FullPath);
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    void* symbol(const char* name) const;

    decltype(&::Close) Close = nullptr;
    decltype(&::CreateUDTString) CreateUDTString = nullptr;
    decltype(&::GetNumbers) GetNumbers = nullptr;
    decltype(&::GetPunctuation) GetPunctuation = nullptr;
    decltype(&::Init) Init = nullptr;
    decltype(&::SetCharacterRanges) SetCharacterRanges = nullptr;
    decltype(&::SetCustomPunctuation) SetCustomPunctuation = nullptr;
    decltype(&::SetNumbers) SetNumbers = nullptr;
    decltype(&::SetPunctuation) SetPunctuation = nullptr;

    // Init with a folder path.
    int32_t init(const std::filesystem::path& data_folder, int32_t language);
    // Converts text twice, counting and then filling, and returns the items.
    // Fails the test when the two counts differ.
    std::vector<UdtItem> convert(const std::u16string& text, int32_t mode = 0);

  private:
    std::filesystem::path folder_;
    void* handle_ = nullptr;
};

// The path of the library the build produced.
std::filesystem::path built_library_path();

// A UTF-16 string as the header's text unit type.
inline const UdtChar* udt(const std::u16string& s) {
    return reinterpret_cast<const UdtChar*>(s.c_str());
}

// The units of items as a string, for comparisons.
std::u16string units_of(const std::vector<UdtItem>& items);

}  // namespace nrv::test
