#include "api/exports/start_stop.h"

#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "config/escapes.h"
#include "config/prompt_file.h"
#include "config/replace_file.h"
#include "nrv_udt.h"
#include "platform/allocator.h"
#include "platform/format_string.h"
#include "platform/platform.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

// The folder of the library's own file, as a new string; null when it cannot
// be found.  The buffer starts at MAX_PATH and grows until the whole path
// fits, since a cut path names the wrong folder.
char16_t* find_module_folder() {
    std::uint32_t capacity = 260;
    for (;;) {
        char16_t* path = new_string(capacity);
        if (path == nullptr) return nullptr;
        std::uint32_t length = platform::ModuleFileName(path, capacity);
        if (length == 0) {
            release(path);
            return nullptr;
        }
        if (length < capacity) {
            path[length] = 0;
            for (std::uint32_t i = length; i-- > 0;) {
                if (path[i] == platform::kPathSeparator) {
                    path[i] = 0;
                    return path;
                }
            }
            release(path);
            return nullptr;
        }
        release(path);
        if (capacity > 0x8000) return nullptr;  // longer than any path can be
        capacity *= 2;
    }
}

void read_configuration(std::int32_t language) {
    char16_t* folder = find_module_folder();
    if (folder == nullptr) return;

    char16_t* prompt_path = PromptFilePath(folder, language);
    if (prompt_path != nullptr) {
        CreatePromptFile(prompt_path, library_state.caps_prompt);
        ReadCapsPrompt(prompt_path);
        release(prompt_path);
    }

    // A start after a failed one may still hold the pair it read: the file is
    // read afresh, so that nothing leaks and nothing is decoded twice.
    release(library_state.replace_chars);
    release(library_state.substitute_chars);
    library_state.replace_chars = nullptr;
    library_state.substitute_chars = nullptr;

    char16_t* replace_path = ReplaceFilePath(folder);
    if (replace_path != nullptr) {
        ReadReplacementPair(replace_path, library_state.replace_chars,
                            library_state.substitute_chars);
    }
    release(replace_path);
    release(folder);
}

}  // namespace

void ReadCapsPrompt(const char16_t* path) {
    LibraryState& s = library_state;
    char16_t* prompt = nullptr;
    if (!ReadPromptFile(path, &prompt)) return;

    // The value read before gives way to the built-in prompt; a value found
    // now replaces that in turn.
    if (s.saved_caps_prompt != nullptr) {
        release(const_cast<char16_t*>(s.caps_prompt));
        s.caps_prompt = s.saved_caps_prompt;
        s.saved_caps_prompt = nullptr;
    }
    if (prompt != nullptr) {
        s.saved_caps_prompt = s.caps_prompt;
        s.caps_prompt = prompt;
    }
    SettingsChanged();
}

std::int32_t StartLibrary(const char16_t* data_folder, std::int32_t language) {
    LibraryState& s = library_state;
    if (s.table_set != nullptr) {
        ++s.reference_count;
        return NRV_UDT_INIT_ALREADY_STARTED;
    }

    read_configuration(language);
    SettingsChanged();

    s.table_set = CreateTableSet(data_folder);
    if (s.table_set == nullptr) return NRV_UDT_INIT_FAILED;
    LoadLanguage(*s.table_set, language);
    if (s.table_set->current == nullptr || s.table_set->current->status != TableReady) {
        // A set whose table never works is not kept: the library stays
        // stopped, so that a later Init tries again.
        DestroyTableSet(s.table_set);
        s.table_set = nullptr;
        return NRV_UDT_INIT_FAILED;
    }

    BuildActionMatrix();
    SettingsChanged();
    ++s.reference_count;
    return NRV_UDT_INIT_STARTED;
}

void StopLibrary() {
    LibraryState& s = library_state;
    if (s.reference_count == 0) return;
    if (--s.reference_count > 0) return;

    if (s.table_set != nullptr) {
        DestroyTableSet(s.table_set);
        s.table_set = nullptr;
    }
    for (char16_t** owned : {&s.blank_chars, &s.mark_chars, &s.plain_chars, &s.known_chars,
                             &s.replace_chars, &s.substitute_chars}) {
        release(*owned);
        *owned = nullptr;
    }
    RebuildCharSets();
    SettingsChanged();
}

}  // namespace nrv
