/*
 * Checks the allocator's failure switch and its counters, which other tests use to force failed
 * allocations and to find leaks.
 */
#include <gtest/gtest.h>

#include "platform/allocator.h"

namespace nrv {
namespace {

// The count starts at the fail_allocation call: with 2, the first allocation succeeds, the second
// gives null and the third succeeds again.
TEST(Allocator, TransientFailureHitsOnlyTheKthAllocation) {
    fail_allocation(2, false);
    void* first = allocate(4);
    void* second = allocate(4);
    void* third = allocate(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    release(first);
    release(third);
}

// A persistent failure lasts until fail_allocation(0, false) ends it. Without that call, later
// allocations in the same process would go on giving null.
TEST(Allocator, PersistentFailureHitsEveryLaterAllocation) {
    fail_allocation(2, true);
    void* first = allocate(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(allocate(4), nullptr);
    EXPECT_EQ(allocate(4), nullptr);
    fail_allocation(0, false);
    void* after = allocate(4);
    EXPECT_NE(after, nullptr);
    release(first);
    release(after);
}

// The counters are compared with a snapshot, so blocks already held when the test starts do not
// matter.
TEST(Allocator, CountsWhatIsHeldAndZeroFills) {
    auto before = allocation_counters();
    auto* block = static_cast<unsigned char*>(allocate(100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(allocation_counters().live_blocks, before.live_blocks + 1);
    EXPECT_EQ(allocation_counters().live_bytes, before.live_bytes + 100);
    release(block);
    EXPECT_EQ(allocation_counters().live_bytes, before.live_bytes);
}

}  // namespace
}  // namespace nrv
