/*
 * Holds the one process-wide state and numbers its changes from 1, so kept plans go stale.
 */
#include "api/exports/library_state.h"

#include <atomic>

namespace nrv {
namespace {
constinit std::atomic<std::uint64_t> settings_generation{0};
}  // namespace

LibraryState library_state;

void SettingsChanged() {
    library_state.generation = settings_generation.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace nrv
