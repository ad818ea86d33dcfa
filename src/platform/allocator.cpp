#include "platform/allocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace nrv {
namespace {

// Each block carries its requested size in front, so that the bytes held can
// be counted; the header keeps the block aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t bytes;
};

// Atomic, since engines and readers are made and released on any thread.
struct AtomicCounters {
    std::atomic<std::uint64_t> allocations{0};
    std::atomic<std::uint64_t> failures{0};
    std::atomic<std::uint64_t> live_blocks{0};
    std::atomic<std::uint64_t> live_bytes{0};
};
constinit AtomicCounters counters;
constexpr auto kRelaxed = std::memory_order_relaxed;

// Set only by tests, between calls; read by every allocation.
std::uint64_t countdown = 0;  // the allocation that fails when it reaches 1
bool failing_persistently = false;
bool failed_persistently = false;

bool should_fail() {
    if (failed_persistently) return true;
    if (countdown == 0) return false;
    if (--countdown != 0) return false;
    failed_persistently = failing_persistently;
    return true;
}

}  // namespace

void* allocate(std::size_t bytes) {
    if (should_fail() || bytes > SIZE_MAX - sizeof(BlockHeader)) {
        counters.failures.fetch_add(1, kRelaxed);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes));
    if (header == nullptr) {
        counters.failures.fetch_add(1, kRelaxed);
        return nullptr;
    }
    header->bytes = bytes;
    counters.allocations.fetch_add(1, kRelaxed);
    counters.live_blocks.fetch_add(1, kRelaxed);
    counters.live_bytes.fetch_add(bytes, kRelaxed);
    return header + 1;
}

void release(void* block) {
    if (block == nullptr) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    counters.live_blocks.fetch_sub(1, kRelaxed);
    counters.live_bytes.fetch_sub(header->bytes, kRelaxed);
    std::free(header);
}

char16_t* new_string(std::size_t units) {
    if (units >= SIZE_MAX / sizeof(char16_t)) return nullptr;
    return static_cast<char16_t*>(allocate((units + 1) * sizeof(char16_t)));
}

std::size_t string_length(const char16_t* s) {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

char16_t* copy_string(const char16_t* s) {
    if (s == nullptr) return nullptr;
    std::size_t n = string_length(s);
    char16_t* copy = new_string(n);
    if (copy != nullptr) std::memcpy(copy, s, n * sizeof(char16_t));
    return copy;
}

AllocationCounters allocation_counters() {
    return {counters.allocations.load(kRelaxed), counters.failures.load(kRelaxed),
            counters.live_blocks.load(kRelaxed), counters.live_bytes.load(kRelaxed)};
}

void fail_allocation(std::uint64_t k, bool persistent) {
    countdown = k;
    failing_persistently = persistent;
    failed_persistently = false;
}

}  // namespace nrv
