// The library's one allocator, the ground floor that every other part of the
// library (the platform layer included) stands on: it depends on nothing but
// the C library.  Every string and structure the library owns is obtained and
// released here, so that tests can count what is held and make any
// allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nrv {

// Returns `bytes` zero-filled bytes, or null when memory runs out (or a
// failure was requested).
void* allocate(std::size_t bytes);

// Releases what allocate returned; null is ignored.
void release(void* block);

// A new string of `units` units plus the terminator, all zero; null on failure.
char16_t* new_string(std::size_t units);

// A new copy of s; null when s is null or memory runs out.
char16_t* copy_string(const char16_t* s);

std::size_t string_length(const char16_t* s);

// ---- for tests and measurement --------------------------------------------

struct AllocationCounters {
    std::uint64_t allocations;  // successful allocations since load
    std::uint64_t failures;     // allocations that returned null
    std::uint64_t live_blocks;  // blocks held now
    std::uint64_t live_bytes;   // bytes held now, as requested
};

AllocationCounters allocation_counters();

// Makes the k-th allocation from now fail (k >= 1); with persistent set,
// that one and every later one fail too.  k = 0 switches failures off.
void fail_allocation(std::uint64_t k, bool persistent);

}  // namespace nrv
