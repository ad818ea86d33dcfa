// A reader: the reading settings of one host thread over an engine, and the
// plans it has made of the units it converted.  The plans last across
// conversions until a setting changes.  One thread uses a reader at a time;
// readers of one engine share nothing that either writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/reading_options.h"
#include "convert/reading_settings.h"
#include "convert/text_builder.h"
#include "convert/utf8_conversion.h"

namespace nrv {

struct Engine;

// The last text a reader counted and, once its host is seen to fill what it
// has just counted, that text's items: the fill call of the same text then
// copies them instead of walking the text again.  Held only for texts of up
// to kMostCountedUnits units giving up to kMostCountedItems items, and only
// while the plans they were made with hold.
struct CountedText {
    static constexpr std::size_t kMostCountedUnits = std::size_t{1} << 13;
    static constexpr std::size_t kMostCountedItems = std::size_t{1} << 15;

    char16_t* units = nullptr;
    std::size_t unit_room = 0;
    std::size_t length = 0;  // units[0 .. length) is the text, when held
    UdtItem* items = nullptr;
    std::size_t item_room = 0;
    // The count of the last text counted: its items are items[0 .. count)
    // when has_items.
    std::size_t count = 0;
    bool held = false;
    bool has_items = false;
    // The last fill call was of the text counted before it.
    bool pairs = false;
};

struct Reader {
    const Engine* engine = nullptr;
    ReadingSettings settings;
    ConversionScratch scratch;
    bool plans_valid = false;
    // The reading options (kReadCodePoints and the others), off by default,
    // and the language's texts they read.
    std::uint32_t options = 0;
    std::uint32_t repeat_threshold = kDefaultRepeatThreshold;
    LanguageTexts texts;
    Utf8Room utf8;  // the room of nrv_convert_utf8
    CountedText counted;
};

// A new reader of engine with the default settings; null when memory runs
// out.
Reader* CreateReader(const Engine* engine);
void DestroyReader(Reader* reader);

// The setters of what is not a number (the numeric settings are
// reader_settings.h's): false, with nothing changed, for what the matching
// export rejects (or, for the strings, when memory runs out).
bool SetReaderCustomRow(Reader& reader, const char16_t* row, std::size_t length);
void SetReaderSets(Reader& reader, const char16_t* mark, std::size_t mark_length,
                   const char16_t* blank, std::size_t blank_length, const char16_t* plain,
                   std::size_t plain_length);
// False when memory runs out.
bool SetReaderPrompt(Reader& reader, const char16_t* prompt, std::size_t length);
bool SetReaderReplacement(Reader& reader, const char16_t* replace, std::size_t replace_length,
                          const char16_t* substitute, std::size_t substitute_length);
// Reads the prompt file and the replacement file of folder as Init reads
// those of the module folder, creating nothing.  False when memory runs out
// (the reader then keeps its settings).
bool ReadReaderIni(Reader& reader, const char16_t* folder, std::int32_t language);

// Converts [text, end) as nrv_convert does: the count, and the items whole
// into items[0 .. count) when capacity holds them (*fits says whether),
// and with positions the index of each item's unit into positions[0 .. count).
std::size_t ReaderConvert(Reader& reader, const char16_t* text, const char16_t* end, UdtItem* items,
                          std::size_t capacity, bool* fits, std::uint32_t* positions = nullptr);

}  // namespace nrv
