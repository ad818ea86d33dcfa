// The reader: its settings, set as the exports set theirs, and its
// conversions, which keep their plans in the reader across calls.
#include "convert/reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "config/escapes.h"
#include "config/prompt_file.h"
#include "config/replace_file.h"
#include "platform/allocator.h"
#include "platform/format_string.h"
#include "platform/platform.h"
#include "udt/engine.h"

namespace nrv {
namespace {

// A new NUL-terminated copy of length units; null when memory runs out.
char16_t* copy_units(const char16_t* units, std::size_t length) {
    char16_t* copy = new_string(length);
    if (copy != nullptr && length > 0) std::memcpy(copy, units, length * sizeof(char16_t));
    return copy;
}

void add_units(CharSet& set, const char16_t* units, std::size_t length, CharSet* also) {
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t one[2] = {units[i], 0};
        set.add(one);
        if (also != nullptr) also->add(one);
    }
}

void changed(Reader& reader) {
    reader.plans_valid = false;
}

// Makes block (of room elements) hold at least n, keeping it while it
// does; false when memory runs out, with the block as it was.
template <class T>
bool reserve(T*& block, std::size_t& room, std::size_t n) {
    if (n <= room) return true;
    auto* grown = static_cast<T*>(allocate(n * sizeof(T)));
    if (grown == nullptr) return false;
    release(block);
    block = grown;
    room = n;
    return true;
}

void release_counted(CountedText& counted) {
    release(counted.units);
    release(counted.items);
    counted = CountedText{};
}

void release_prompt(ReadingSettings& s) {
    if (s.caps_prompt != kBuiltInCapsPrompt) release(const_cast<char16_t*>(s.caps_prompt));
    s.caps_prompt = kBuiltInCapsPrompt;
}

void release_pair(ReadingSettings& s) {
    release(s.replace_chars);
    release(s.substitute_chars);
    s.replace_chars = nullptr;
    s.substitute_chars = nullptr;
}

}  // namespace

Reader* CreateReader(const Engine* engine) {
    void* block = allocate(sizeof(Reader));
    if (block == nullptr) return nullptr;
    auto* reader = new (block) Reader{};
    reader->engine = engine;
    FillActionMatrix(reader->settings);
    if (!LoadLanguageTexts(reader->texts, engine->companion)) {
        reader->~Reader();
        release(reader);
        return nullptr;
    }
    return reader;
}

void DestroyReader(Reader* reader) {
    if (reader == nullptr) return;
    release_prompt(reader->settings);
    release_pair(reader->settings);
    ReleaseLanguageTexts(reader->texts);
    ReleaseUtf8Room(reader->utf8);
    release_counted(reader->counted);
    reader->~Reader();
    release(reader);
}

bool SetReaderCustomRow(Reader& reader, const char16_t* row, std::size_t length) {
    if (!IsCustomRow(row, length)) return false;
    FillCustomRow(reader.settings, row);
    changed(reader);
    return true;
}

void SetReaderSets(Reader& reader, const char16_t* mark, std::size_t mark_length,
                   const char16_t* blank, std::size_t blank_length, const char16_t* plain,
                   std::size_t plain_length) {
    ReadingSettings& s = reader.settings;
    s.blank_set.clear();
    s.mark_set.clear();
    s.known_set.clear();
    // KnownChars holds every unit of the three sets; a 0 unit is in none.
    if (mark != nullptr) add_units(s.mark_set, mark, mark_length, &s.known_set);
    if (blank != nullptr) add_units(s.blank_set, blank, blank_length, &s.known_set);
    if (plain != nullptr) add_units(s.known_set, plain, plain_length, nullptr);
    changed(reader);
}

bool SetReaderPrompt(Reader& reader, const char16_t* prompt, std::size_t length) {
    char16_t* copy = copy_units(prompt, length);
    if (copy == nullptr) return false;
    release_prompt(reader.settings);
    reader.settings.caps_prompt = copy;
    changed(reader);
    return true;
}

bool SetReaderReplacement(Reader& reader, const char16_t* replace, std::size_t replace_length,
                          const char16_t* substitute, std::size_t substitute_length) {
    ReadingSettings& s = reader.settings;
    // As for Init, a pair needs both halves.
    if (replace_length == 0 || substitute_length == 0) {
        release_pair(s);
        changed(reader);
        return true;
    }
    char16_t* r = copy_units(replace, replace_length);
    char16_t* t = copy_units(substitute, substitute_length);
    if (r == nullptr || t == nullptr) {
        release(r);
        release(t);
        return false;
    }
    release_pair(s);
    s.replace_chars = r;
    s.substitute_chars = t;
    changed(reader);
    return true;
}

bool ReadReaderIni(Reader& reader, const char16_t* folder, std::int32_t language) {
    ReadingSettings& s = reader.settings;
    char16_t* prompt_path = PromptFilePath(folder, language);
    char16_t* replace_path = ReplaceFilePath(folder);
    if (prompt_path == nullptr || replace_path == nullptr) {
        release(prompt_path);
        release(replace_path);
        return false;
    }

    // A prompt file that can be read gives its value, or the built-in
    // prompt when it holds none.
    char16_t* prompt = nullptr;
    if (ReadPromptFile(prompt_path, &prompt)) {
        release_prompt(s);
        if (prompt != nullptr) s.caps_prompt = prompt;
    }

    // The pair is read afresh; it holds only with both of its keys.
    release_pair(s);
    char16_t* replace = nullptr;
    char16_t* substitute = nullptr;
    ReadReplacementPair(replace_path, replace, substitute);
    if (replace != nullptr && substitute != nullptr) {
        s.replace_chars = replace;
        s.substitute_chars = substitute;
    } else {
        release(replace);
        release(substitute);
    }
    release(prompt_path);
    release(replace_path);
    changed(reader);
    return true;
}

namespace {

// The count of [text, end), with the text held for the fill call that may
// follow, and its items too once the host fills what it counts.
std::size_t count_text(Reader& reader, const ConversionInput& input, const char16_t* text,
                       const char16_t* end) {
    CountedText& counted = reader.counted;
    const auto length = static_cast<std::size_t>(end - text);
    counted.held = counted.has_items = false;
    bool room_short = false;
    if (length <= CountedText::kMostCountedUnits &&
        reserve(counted.units, counted.unit_room, length)) {
        std::memcpy(counted.units, text, length * sizeof(char16_t));
        counted.length = length;
        counted.held = true;
        // Room for as many items as the last text counted gave, or two per
        // unit; grown once to the count when that is too little.
        const std::size_t room =
            std::min(std::max(2 * length, counted.count), CountedText::kMostCountedItems);
        if (counted.pairs && reserve(counted.items, counted.item_room, room)) {
            bool stopped = false;
            const std::size_t filled = ConvertText(reader.scratch, input, text, end, counted.items,
                                                   true, counted.item_room, &stopped);
            if (!stopped) {
                counted.count = filled;
                counted.has_items = true;
                return filled;
            }
            room_short = true;
        }
    }
    const std::size_t count = ConvertText(reader.scratch, input, text, end, nullptr, false);
    if (room_short && count <= CountedText::kMostCountedItems) {
        reserve(counted.items, counted.item_room, count);
    }
    counted.count = count;
    return count;
}

}  // namespace

std::size_t ReaderConvert(Reader& reader, const char16_t* text, const char16_t* end, UdtItem* items,
                          std::size_t capacity, bool* fits, std::uint32_t* positions) {
    // An empty text gives no item; it may be a null pointer and a length
    // of 0, which ConvertText would take for a text ended by its first 0.
    if (text == end) {
        *fits = true;
        return 0;
    }
    ConversionInput input;
    input.table = reader.engine->table;
    input.settings = &reader.settings;
    input.mode = reader.settings.conversion_mode;
    input.build_index = false;
    OptionInput options;
    options.options = reader.options;
    options.repeat_threshold = reader.repeat_threshold;
    options.companion = reader.engine->companion;
    options.texts = &reader.texts;
    if (reader.options != 0) input.options = &options;
    CountedText& counted = reader.counted;
    if (!reader.plans_valid) {
        reader.scratch.Reset(input.table, reader.settings.caps_prompt);
        reader.plans_valid = true;
        counted.held = counted.has_items = false;
    }
    const auto length = static_cast<std::size_t>(end - text);
    if (items == nullptr) {
        const std::size_t count = count_text(reader, input, text, end);
        *fits = count <= capacity;
        return count;
    }
    if (positions == nullptr) {
        if (counted.held && counted.length == length &&
            std::memcmp(counted.units, text, length * sizeof(char16_t)) == 0) {
            if (counted.has_items && counted.count <= capacity) {
                if (counted.count > 0) {
                    std::memcpy(items, counted.items, counted.count * sizeof(UdtItem));
                }
                *fits = true;
                return counted.count;
            }
            counted.pairs = true;
        } else {
            counted.pairs = false;
        }
    }
    // One walk fills the array; only when it stops at the capacity does a
    // second one count what the whole text needs.
    bool stopped = false;
    const std::size_t filled =
        ConvertText(reader.scratch, input, text, end, items, true, capacity, &stopped, positions);
    *fits = !stopped || capacity >= kMostConvertedItems;
    if (*fits) return filled;
    return ConvertText(reader.scratch, input, text, end, nullptr, false);
}

}  // namespace nrv
