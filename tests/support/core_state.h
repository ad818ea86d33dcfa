// For unit tests that link the library's internals: puts the process-wide
// state back to what a freshly loaded library holds, releasing what it owns.
#pragma once

#include "api/exports/library_state.h"
#include "platform/allocator.h"
#include "udt/table_set.h"

namespace nrv::test {

inline void reset_library_state() {
    LibraryState& s = library_state;
    DestroyTableSet(s.table_set);
    for (char16_t* owned : {s.blank_chars, s.mark_chars, s.plain_chars, s.known_chars,
                            s.replace_chars, s.substitute_chars}) {
        release(owned);
    }
    if (s.caps_prompt != kBuiltInCapsPrompt) release(const_cast<char16_t*>(s.caps_prompt));
    s.~LibraryState();
    new (&s) LibraryState();
    fail_allocation(0, false);
}

}  // namespace nrv::test
