// The library as a host loads it: every export resolves by name, and a
// freshly loaded copy holds its initial state.
#include <gtest/gtest.h>

#include "support/host_library.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

TEST(FreshLibrary, StartsWithInitialSettingsAndNoTable) {
    TempFolder module;
    HostLibrary lib(module.path());
    EXPECT_EQ(lib.GetPunctuation(), 0);
    EXPECT_EQ(lib.GetNumbers(), 0);
    EXPECT_TRUE(lib.convert(u"A, 12").empty());
    EXPECT_EQ(lib.CreateUDTString(nullptr, nullptr, 0), 0) << "a null text converts to nothing";
    lib.Close();  // without Init: nothing happens
    EXPECT_EQ(lib.SetPunctuation(3), 0);
    EXPECT_EQ(lib.GetPunctuation(), 3);
}

TEST(FreshLibrary, NullArgumentsAreAbsentValues) {
    TempFolder module;
    HostLibrary lib(module.path());
    EXPECT_EQ(lib.SetCharacterRanges(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(lib.SetCustomPunctuation(nullptr), 1);
    EXPECT_EQ(lib.Init(nullptr, 1033), NRV_UDT_INIT_FAILED);
}

TEST(FreshLibrary, EachCopyHasItsOwnState) {
    TempFolder first_folder, second_folder;
    HostLibrary first(first_folder.path());
    HostLibrary second(second_folder.path());
    ASSERT_EQ(first.SetNumbers(2), 0);
    EXPECT_EQ(second.GetNumbers(), 0);
}

}  // namespace
}  // namespace nrv::test
