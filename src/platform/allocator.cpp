#include "platform/allocator.h"

#include <cstdlib>
#include <cstring>

namespace nrv {
namespace {

// Each block carries its requested size in front, so that the bytes held can
// be counted; the header keeps the block aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t bytes;
};

AllocationCounters counters{};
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
        ++counters.failures;
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes));
    if (header == nullptr) {
        ++counters.failures;
        return nullptr;
    }
    header->bytes = bytes;
    ++counters.allocations;
    ++counters.live_blocks;
    counters.live_bytes += bytes;
    return header + 1;
}

void release(void* block) {
    if (block == nullptr) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    --counters.live_blocks;
    counters.live_bytes -= header->bytes;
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

AllocationCounters allocation_counters() { return counters; }

void fail_allocation(std::uint64_t k, bool persistent) {
    countdown = k;
    failing_persistently = persistent;
    failed_persistently = false;
}

}  // namespace nrv
