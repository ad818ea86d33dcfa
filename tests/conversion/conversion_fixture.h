// A started library over a small data file, for conversion tests that go
// through the exported functions the way a host does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fixture_data.h"
#include "support/host_library.h"
#include "support/printing.h"
#include "support/temp_folder.h"

namespace nrv::test {

inline constexpr std::uint8_t C = 0x01;  // CapitalFlag
inline constexpr std::uint8_t N = 0x04;  // NameFlag

class StartedLibrary : public ::testing::Test {
  protected:
    // Starts a fresh copy of the library over records, language 1033.
    void start(const std::vector<FixtureRecord>& records) {
        write_data_file(data_.path(), 1033, records);
        lib_ = std::make_unique<HostLibrary>(module_.path());
        ASSERT_EQ(lib_->init(data_.path(), 1033), NRV_UDT_INIT_STARTED);
    }
    void TearDown() override {
        if (lib_) lib_->Close();
    }

    HostLibrary& lib() { return *lib_; }
    std::u16string convert(const std::u16string& text, int32_t mode = 0) {
        return as_text(lib_->convert(text, mode));
    }

    TempFolder module_;
    TempFolder data_;
    std::unique_ptr<HostLibrary> lib_;
};

}  // namespace nrv::test
