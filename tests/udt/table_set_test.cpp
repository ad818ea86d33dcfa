// The table set: the data file path of a language, appending and the
// current table, and running out of memory on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "api/exports/export_settings.h"
#include "convert/reading_settings.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "udt/table_set.h"
#include "udt_fixture.h"

namespace nrv::test {
namespace {

// unique_ptr skips its deleter for a null pointer, so when creating a set fails no destroy call
// follows. In the other tests the set is also destroyed when an ASSERT returns early.
struct SetDeleter {
    void operator()(UdtTableSet* set) const { DestroyTableSet(set); }
};
using SetPointer = std::unique_ptr<UdtTableSet, SetDeleter>;

TEST(TableSet, CreatingCopiesTheFolderAndHoldsNoTable) {
    const std::u16string folder = u"some folder";
    SetPointer set(CreateTableSet(folder.c_str()));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(std::u16string(set->folder), folder);
    // Equal text at a different address shows that the set owns a copy, so the caller's string may
    // end before the set does.
    EXPECT_NE(set->folder, folder.c_str());
    EXPECT_EQ(set->table_count, 0);
    EXPECT_EQ(set->tables, nullptr);
    EXPECT_EQ(set->current, nullptr);
    EXPECT_EQ(CreateTableSet(nullptr), nullptr);
}

TEST(TableSet, LanguageNumberChoosesTheFile) {
    struct Case {
        std::int32_t language;
        const char16_t* file_name;
        TableStatus status;
    };
    // Numbers from 0 to 99999 are padded to five digits, so 7 gives Chr00007; anything outside,
    // such as 100000 or -1, falls back to 44. No file is written for 0 and 99999, so their open
    // failure together with their own path shows that the two ends of the range are used as given
    // and not replaced by 44.
    const Case cases[] = {
        {7, u"Chr00007.udt", TableReady},          {0, u"Chr00000.udt", TableOpenFailed},
        {99999, u"Chr99999.udt", TableOpenFailed}, {44, u"Chr00044.udt", TableReady},
        {100000, u"Chr00044.udt", TableReady},     {-1, u"Chr00044.udt", TableReady},
        {INT32_MIN, u"Chr00044.udt", TableReady},  {INT32_MAX, u"Chr00044.udt", TableReady},
    };
    TempFolder data;
    write_file(data / "Chr00007.udt", small_file());
    write_file(data / "Chr00044.udt", small_file());
    const std::u16string plain = to_u16(data.path());
    const std::u16string trailing = plain + platform::kPathSeparator;
    for (const std::u16string& folder : {plain, trailing}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "language " << c.language << " in " << escaped(folder));
            // Each case gets a set of its own, so the current table can only come from this case's
            // load.
            SetPointer set(CreateTableSet(folder.c_str()));
            ASSERT_NE(set, nullptr);
            LoadLanguage(*set, c.language);
            // A table whose file cannot be opened is still appended and made current, so the path
            // can be checked for the failing cases too.
            ASSERT_NE(set->current, nullptr);
            // The folder is used as given, so a trailing separator doubles.
            EXPECT_EQ(escaped(set->current->path),
                      escaped(folder + platform::kPathSeparator + c.file_name));
            EXPECT_STREQ(status_name(set->current->status), status_name(c.status));
        }
    }
}

TEST(TableSet, AppendsEveryTableAndMakesTheLastCurrent) {
    TempFolder data;
    write_file(data / "Chr00044.udt", small_file());
    SetPointer set(CreateTableSet(to_u16(data.path()).c_str()));
    ASSERT_NE(set, nullptr);
    // Only 44 has a file, so the ready table stands between two failed ones. The last check then
    // shows that a failed open also takes over as current, even though a ready table is in the
    // set.
    LoadLanguage(*set, 5);
    LoadLanguage(*set, 44);
    LoadLanguage(*set, 6);
    ASSERT_EQ(set->table_count, 3);
    EXPECT_EQ(set->tables[0]->status, TableOpenFailed);
    EXPECT_EQ(set->tables[1]->status, TableReady);
    EXPECT_EQ(set->tables[2]->status, TableOpenFailed);
    EXPECT_EQ(set->current, set->tables[2]);
}

// Every allocation of creating a set and loading two languages is made to
// fail in turn.  Each failure leaves the set as it was with no current
// table, and destroying it gives back every block.
TEST(TableSet, RunningOutOfMemoryLeavesTheSetAsItWas) {
    TempFolder data;
    write_file(data / "Chr00044.udt", small_file());
    write_file(data / "Chr00007.udt", small_file());
    const std::u16string folder = to_u16(data.path());
    const std::uint64_t held = allocation_counters().live_blocks;

    bool failed = true;
    // Run k makes allocation k fail, and the loop ends after the first run in which nothing
    // failed. If the whole sequence needs n allocations, run n + 1 is the one that goes through
    // undisturbed.
    for (std::uint64_t k = 1; failed; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
        const std::uint64_t failures = allocation_counters().failures;
        fail_allocation(k, false);
        UdtTableSet* set = CreateTableSet(folder.c_str());
        if (set != nullptr) {
            LoadLanguage(*set, 44);
            const std::int32_t after_first = set->table_count;
            // No current table after the first load must mean that nothing was appended, not that
            // a half-built table was counted.
            if (set->current == nullptr) {
                EXPECT_EQ(after_first, 0);
            } else {
                EXPECT_EQ(after_first, 1);
                EXPECT_EQ(set->current->status, TableReady);
            }
            LoadLanguage(*set, 7);
            // When the second load runs out of memory, current is null and does not stay on the
            // first table. With one table loaded before, the count remains 1 and current is still
            // null.
            if (set->current == nullptr) {
                EXPECT_EQ(set->table_count, after_first);
            } else {
                EXPECT_EQ(set->table_count, after_first + 1);
                // The count before the load is the index of the appended table. It is 0 when the
                // first load failed and the second succeeded.
                EXPECT_EQ(set->current, set->tables[after_first]);
                EXPECT_EQ(set->current->status, TableReady);
            }
            for (std::int32_t i = 0; i < set->table_count; ++i) {
                EXPECT_EQ(set->tables[i]->status, TableReady);
            }
        }
        // The last run never reaches its allocation k, so the pending failure is cleared here
        // before it can strike a later allocation.
        failed = allocation_counters().failures != failures;
        fail_allocation(0, false);
        // The set is a plain pointer so that it is gone before the live blocks are compared. It is
        // null when creation itself failed, so destroying null is exercised as well.
        DestroyTableSet(set);
        EXPECT_EQ(allocation_counters().live_blocks, held);
    }
}

}  // namespace
}  // namespace nrv::test
