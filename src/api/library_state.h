// The process-wide state of the library.  It exists once per process, in
// static storage, and is guarded by nothing: the host makes one call at a
// time.  Every file that reads or writes it includes this header.
#pragma once

#include <cstdint>

#include "convert/char_set.h"
#include "udt/udt_format.h"

namespace nrv {

struct UdtTableSet;

inline constexpr int kLevelCount = 6;
inline constexpr int kClassCount = udt_format::kClassCount;

// The prompt in force until the prompt file gives another: five units, the
// last a blank.  Static, never released.
inline constexpr char16_t kBuiltInCapsPrompt[] = u"Caps ";

struct LibraryState {
    UdtTableSet* table_set = nullptr;
    std::int32_t reference_count = 0;
    void* module_instance = nullptr;

    std::int32_t punctuation_level = 0;
    std::int32_t numbers_mode = 0;
    std::int32_t conversion_mode = 0;

    // The character sets as the host gave them (owned copies, or null), and
    // KnownChars = PlainChars + MarkChars + BlankChars.
    char16_t* blank_chars = nullptr;
    char16_t* mark_chars = nullptr;
    char16_t* plain_chars = nullptr;
    char16_t* known_chars = nullptr;
    // The same sets as the classification tests them; each always holds
    // exactly the units of its string above.
    CharSet blank_set;
    CharSet mark_set;
    CharSet known_set;

    // From the replacement file: the n-th unit of substitute_chars stands
    // for the n-th unit of replace_chars.
    char16_t* replace_chars = nullptr;
    char16_t* substitute_chars = nullptr;

    // Either kBuiltInCapsPrompt or an owned string read from the prompt file;
    // saved_caps_prompt is set exactly while the latter is in force.
    const char16_t* caps_prompt = kBuiltInCapsPrompt;
    const char16_t* saved_caps_prompt = nullptr;

    // ActionMatrix[level][class]: the CharAction of each cell.
    std::int32_t action_matrix[kLevelCount][kClassCount] = {};
};

extern LibraryState library_state;

}  // namespace nrv
