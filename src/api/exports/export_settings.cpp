// The nine exports' settings, kept in the process-wide LibraryState; their
// bounds are the reading settings' own, which engine readers check too.
#include "api/exports/export_settings.h"

#include "api/exports/library_state.h"
#include "convert/reading_settings.h"
#include "platform/allocator.h"

namespace nrv {
namespace {

// Replaces *slot with a copy of s, or with nothing when s is absent or empty
// (or memory runs out).
void replace_set(char16_t*& slot, const char16_t* s) {
    release(slot);
    slot = (s != nullptr && s[0] != 0) ? copy_string(s) : nullptr;
}

// KnownChars: the units of PlainChars, then MarkChars, then BlankChars.
char16_t* join_known_chars() {
    const char16_t* parts[] = {library_state.plain_chars, library_state.mark_chars,
                               library_state.blank_chars};
    std::size_t total = 0;
    for (const char16_t* p : parts) total += p != nullptr ? string_length(p) : 0;
    char16_t* joined = new_string(total);
    if (joined == nullptr) return nullptr;
    std::size_t n = 0;
    for (const char16_t* p : parts) {
        for (; p != nullptr && *p != 0; ++p) joined[n++] = *p;
    }
    return joined;
}

}  // namespace

void BuildActionMatrix() {
    FillActionMatrix(library_state);
    SettingsChanged();
}

std::int32_t ClassifyChar(std::uint32_t unit, std::uint8_t flags, std::int32_t char_class) {
    return Classify(library_state, unit, flags, char_class);
}

std::int32_t SetPunctuationLevel(std::int32_t level) {
    if (!IsPunctuationLevel(level)) return 1;
    library_state.punctuation_level = level;
    return 0;
}

std::int32_t SetNumbersMode(std::int32_t mode) {
    if (!IsNumbersMode(mode)) return 1;
    library_state.numbers_mode = mode;
    return 0;
}

std::int32_t SetCustomRow(const char16_t* row) {
    // A NUL-terminated row: its units up to one past a row's length.
    std::size_t n = 0;
    while (row != nullptr && n <= kClassCount && row[n] != 0) ++n;
    if (!IsCustomRow(row, n)) return 1;
    FillCustomRow(library_state, row);
    SettingsChanged();
    return 0;
}

std::int32_t SetCharacterSets(const char16_t* mark, const char16_t* blank, const char16_t* plain) {
    LibraryState& s = library_state;
    replace_set(s.blank_chars, blank);
    replace_set(s.mark_chars, mark);
    replace_set(s.plain_chars, plain);
    release(s.known_chars);
    s.known_chars = join_known_chars();
    RebuildCharSets();
    return 0;
}

void RebuildCharSets() {
    LibraryState& s = library_state;
    s.blank_set.clear();
    s.blank_set.add(s.blank_chars);
    s.mark_set.clear();
    s.mark_set.add(s.mark_chars);
    s.known_set.clear();
    s.known_set.add(s.known_chars);
    SettingsChanged();
}

}  // namespace nrv
