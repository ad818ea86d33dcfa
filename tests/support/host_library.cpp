#include "support/host_library.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/host_loader.h"

namespace nrv::test {

std::filesystem::path built_library_path() {
    return program_folder() / NRV_UDT_LIBRARY_NAME;
}

HostLibrary::HostLibrary(const std::filesystem::path& folder, LoadBy load_by) : folder_(folder) {
    // A copy already in the folder is still loaded: overwriting it would
    // change the code under a running library, so a later copy takes a name
    // of its own in the same folder.
    std::filesystem::path name(NRV_UDT_LIBRARY_NAME);
    auto copy = folder / name;
    for (int n = 2; std::filesystem::exists(copy); ++n) {
        copy =
            folder / (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
    }
    std::filesystem::copy_file(built_library_path(), copy);
    handle_ = load_library_file(load_by == LoadBy::FullPath
                                    ? copy
                                    : std::filesystem::path(".") / std::filesystem::relative(copy));
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + copy.string());
    auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol(name));
        if (slot == nullptr) throw std::runtime_error(std::string("no export ") + name);
    };
    bind(Close, "Close");
    bind(CreateUDTString, "CreateUDTString");
    bind(GetNumbers, "GetNumbers");
    bind(GetPunctuation, "GetPunctuation");
    bind(Init, "Init");
    bind(SetCharacterRanges, "SetCharacterRanges");
    bind(SetCustomPunctuation, "SetCustomPunctuation");
    bind(SetNumbers, "SetNumbers");
    bind(SetPunctuation, "SetPunctuation");
}

// The library releases nothing when it is unloaded (the prompt, for one,
// outlives Close), so each copy stays loaded for the life of the test
// program: what it holds stays reachable and a leak check reports only what
// was really lost.
HostLibrary::~HostLibrary() = default;

void* HostLibrary::symbol(const char* name) const {
    return find_symbol(handle_, name);
}

int32_t HostLibrary::init(const std::filesystem::path& data_folder, int32_t language) {
    return Init(udt(data_folder.u16string()), language);
}

std::vector<UdtItem> HostLibrary::convert(const std::u16string& text, int32_t mode) {
    int32_t count = CreateUDTString(udt(text), nullptr, mode);
    std::vector<UdtItem> items(static_cast<size_t>(count) + 1);
    int32_t filled = CreateUDTString(udt(text), items.data(), mode);
    EXPECT_EQ(count, filled) << "count-only and filled calls disagree";
    items.resize(static_cast<size_t>(filled));
    return items;
}

std::u16string units_of(const std::vector<UdtItem>& items) {
    std::u16string s;
    for (const UdtItem& item : items) s.push_back(static_cast<char16_t>(item.unit));
    return s;
}

}  // namespace nrv::test
