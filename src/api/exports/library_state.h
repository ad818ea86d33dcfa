// The process-wide state of the library.  It exists once per process, in
// static storage, and is guarded by nothing: the host makes one call at a
// time.  Every file that reads or writes it includes this header.
#pragma once

#include <cstdint>

#include "convert/reading_settings.h"

namespace nrv {

struct UdtTableSet;

// The reading settings (ReadingSettings) are those of the nine exports'
// one reader; the rest is the state behind Init and Close.
struct LibraryState : ReadingSettings {
    UdtTableSet* table_set = nullptr;
    std::int32_t reference_count = 0;

    // The character sets as the host gave them (owned copies, or null), and
    // KnownChars = PlainChars + MarkChars + BlankChars; the sets of
    // ReadingSettings always hold exactly their units.
    char16_t* blank_chars = nullptr;
    char16_t* mark_chars = nullptr;
    char16_t* plain_chars = nullptr;
    char16_t* known_chars = nullptr;

    // Set exactly while caps_prompt is an owned string read from the prompt
    // file: the prompt that was in force before it.
    const char16_t* saved_caps_prompt = nullptr;

    // Changes whenever a setting that the kept plans depend on changes
    // beyond what the plans' key compares (SettingsChanged).  A fresh state
    // has 0, which no change gives.
    std::uint64_t generation = 0;
};

// Marks the process-wide settings as changed, so that the nine exports'
// reader plans its units afresh.
void SettingsChanged();

extern LibraryState library_state;

}  // namespace nrv
