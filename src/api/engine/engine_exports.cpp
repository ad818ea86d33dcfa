// The entry points of nrv_udt_engine: the C interface over engines and
// readers.  No C++ type and no exception crosses it; every status is an
// nrv_status and every failure leaves the caller's objects as they were.
#include "nrv_udt_engine.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "config/prompt_file.h"
#include "convert/reader.h"
#include "convert/reader_settings.h"
#include "convert/reading_options.h"
#include "nrv_udt.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "udt/engine.h"

// Turns the C calls into calls on the C++ engine and reader: a typical entry point checks its
// pointers and lengths, unwraps the handle, calls one nrv function and maps its outcome to a
// status. A host opens an engine, creates readers from it, sets them up, converts, then destroys
// the readers before it closes the engine. Numeric setters meet in nrv_reader_set, and nrv_convert
// is nrv_convert_positions without positions. No state is kept here between calls; it lives in the
// objects behind the two handles. The assertions that follow hold the casts and constants together
// at compile time.
static_assert(sizeof(nrv_char16) == sizeof(char16_t), "text units are 16 bits");
// nrv_reader_set_options hands the caller's bits on untranslated, so the public option bits must
// equal the internal ones.
static_assert(NRV_READ_CODE_POINTS == nrv::kReadCodePoints &&
              NRV_READ_REPEATS == nrv::kReadRepeats && NRV_READ_NUMBERS == nrv::kReadNumbers);
// nrv_convert_positions casts the caller's nrv_item array to UdtItem and has the items written
// straight into it, without a copy. Equal size and alignment make items[i] the same address under
// both types, and the offsets checked next make the fields coincide.
static_assert(sizeof(nrv_item) == sizeof(UdtItem) && alignof(nrv_item) == alignof(UdtItem));
static_assert(offsetof(nrv_item, unit) == offsetof(UdtItem, unit) &&
              offsetof(nrv_item, reserved) == offsetof(UdtItem, reserved) &&
              offsetof(nrv_item, attribute) == offsetof(UdtItem, attribute));

// The handle a C host holds: a separately allocated box around the C++ engine, which keeps the C++
// type out of the public header. It has no destructor, so nrv_engine_close must free the engine
// and then the box.
struct nrv_engine {
    nrv::Engine* engine;
};
// The same kind of box for a reader. It records no link to its engine, so nothing here can detect
// an engine closed while readers of it remain.
struct nrv_reader {
    nrv::Reader* reader;
};

namespace {

// Changes the pointer type alone: nothing is copied, and null stays null, so callers check null
// against the length themselves.
const char16_t* units(const nrv_char16* s) {
    return reinterpret_cast<const char16_t*>(s);
}

// Converts NUL-terminated UTF-8 into a new UTF-16 string; null for
// malformed UTF-8 (*malformed set) or when memory runs out.
char16_t* utf16_of(const char* utf8, bool* malformed) {
    *malformed = false;
    // The byte count bounds the unit count: an ASCII byte gives one unit, the three bytes of
    // U+20AC give one, and the four bytes of U+1F600 give two. One allocation therefore suffices
    // and the lambda needs no bounds check.
    const std::size_t n = std::strlen(utf8);
    char16_t* out = nrv::new_string(n);  // never more units than bytes
    if (out == nullptr) return nullptr;
    std::size_t k = 0;
    // Strict decoding makes malformed input fail instead of becoming replacement characters, which
    // would name a different folder. On success the caller owns the string and must give it to
    // nrv::release.
    if (nrv::platform::utf8::Decode(reinterpret_cast<const std::uint8_t*>(utf8), n,
                                    nrv::platform::utf8::Decoding::Strict,
                                    [&](char16_t unit) { out[k++] = unit; })) {
        return out;
    }
    // Units decoded before the bad sequence may already be in the buffer; the partial string is
    // dropped. The flag is what lets the callers tell NRV_E_ARGUMENT from NRV_E_NO_MEMORY, since
    // both cases return null.
    nrv::release(out);
    *malformed = true;
    return nullptr;
}

// The data file's name as udt convert shows it: the folder as given, the
// platform's separator and ChrNNNNN.udt.
void write_message(char* message, std::size_t size, const char* folder, std::int32_t language,
                   const nrv::EngineOpening& opening) {
    // A host that wants no message passes null and 0, and all the formatting is skipped.
    if (message == nullptr || size == 0) return;
    // The number is padded to five digits below: with folder "data", language 1033 and a slash as
    // separator, the message starts with "data/Chr01033.udt: cannot open the engine".
    const int number = nrv::udt_format::FileNumberOf(language);
    const char separator = static_cast<char>(nrv::platform::kPathSeparator);
    char file[64];
    // The companion is tested before the table status, because in this case the status does not
    // describe the failure. nrv_engine_open tests in the same order, so message and status code
    // agree.
    if (opening.companion != nrv::CompanionOpening::Ready) {
        // The character data file passed; its companion file did not.
        std::snprintf(file, sizeof file, "%cSeq%05d.udt", separator, number);
        char test[320];
        if (opening.companion == nrv::CompanionOpening::Invalid) {
            nrv::companion_check::Describe(opening.companion_fault, test, sizeof test);
        } else {
            std::snprintf(test, sizeof test, "the file cannot be opened or read");
        }
        std::snprintf(message, size,
                      "%s%s: cannot open the engine: companion file: %s; rebuild it with udt "
                      "build, or remove it",
                      folder, file, test);
        return;
    }
    std::snprintf(file, sizeof file, "%cChr%05d.udt", separator, number);
    char why[400];
    switch (opening.status) {
        case nrv::TableOpenFailed:
            std::snprintf(why, sizeof why,
                          "TableOpenFailed (1): the file cannot be opened for reading; give the "
                          "data folder and a language it has a file for");
            break;
        case nrv::TableMappingFailed:
        case nrv::TableViewFailed:
            // An empty file gets this text for either of the two statuses, view failure included.
            // For other sizes the text names which of the two steps failed.
            if (opening.file_size == 0) {
                std::snprintf(why, sizeof why,
                              "TableMappingFailed (2): the file is empty, and an empty file "
                              "cannot be mapped");
            } else {
                std::snprintf(why, sizeof why, "%s: the file cannot be mapped into memory",
                              opening.status == nrv::TableViewFailed ? "TableViewFailed (3)"
                                                                     : "TableMappingFailed (2)");
            }
            break;
        // Any status not named above is reported as a failed check on the contents. The buffers
        // are sized to nest: at most 319 characters of test plus 45 of fixed text make 364, which
        // fits the 400 of why.
        default: {
            char test[320];
            nrv::udt_check::Describe(opening.fault, test, sizeof test);
            std::snprintf(why, sizeof why, "TableInvalid (4): %s; rebuild it with udt build", test);
            break;
        }
    }
    // snprintf cuts the result to size - 1 characters and terminates it, so a long folder name can
    // push the reason out of a small buffer.
    std::snprintf(message, size, "%s%s: cannot open the engine: table status %s", folder, file,
                  why);
}

// Tolerates a null message, so nrv_engine_open can call it even when the null message is the very
// argument it rejects.
void write_text(char* message, std::size_t size, const char* text) {
    if (message != nullptr && size > 0) std::snprintf(message, size, "%s", text);
}

// Finds an embedded 0 in text of explicit length. A null pointer is fine with length 0, as the
// loop does not run; with a greater length the caller must have ruled null out first.
bool holds_zero(const nrv_char16* s, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (s[i] == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" {

// The switch has no default, so a compiler can warn when a new enumerator lacks a phrase. A number
// outside the enum, which a C host can pass, reaches the return at the end.
NRV_API const char* NRV_CALL nrv_status_name(nrv_status status) {
    switch (status) {
        case NRV_OK:
            return "success";
        case NRV_E_ARGUMENT:
            return "an argument is not accepted";
        case NRV_E_NO_MEMORY:
            return "out of memory";
        case NRV_E_OPEN_FAILED:
            return "the data file cannot be opened";
        case NRV_E_MAPPING_FAILED:
            return "the data file cannot be mapped";
        case NRV_E_INVALID_FILE:
            return "the data file is not valid";
        case NRV_E_TOO_SMALL:
            return "the item array is too small";
        case NRV_E_TOO_LONG:
            return "too long";
        case NRV_E_BAD_UTF8:
            return "the text is not well-formed UTF-8";
    }
    return "unknown status";
}

NRV_API nrv_status NRV_CALL nrv_engine_open(const char* data_folder_utf8, int32_t language,
                                            nrv_engine** engine, char* message,
                                            size_t message_size) {
    // Both outputs are reset before any check, so a failed open leaves a null handle that
    // nrv_engine_close accepts, and a successful one leaves an empty message.
    if (engine != nullptr) *engine = nullptr;
    if (message != nullptr && message_size > 0) message[0] = 0;
    if (data_folder_utf8 == nullptr || engine == nullptr ||
        (message == nullptr && message_size > 0)) {
        write_text(message, message_size, "nrv_engine_open: a required argument is null");
        return NRV_E_ARGUMENT;
    }
    bool malformed = false;
    char16_t* folder = utf16_of(data_folder_utf8, &malformed);
    if (folder == nullptr) {
        write_text(message, message_size,
                   malformed ? "nrv_engine_open: the data folder is not UTF-8"
                             : "nrv_engine_open: out of memory");
        return malformed ? NRV_E_ARGUMENT : NRV_E_NO_MEMORY;
    }
    // The UTF-16 folder is needed just for this call and is released before the outcome is
    // examined, so no return below has to free it. The messages use the caller's UTF-8 spelling
    // instead.
    const nrv::EngineOpening opening = nrv::OpenEngine(folder, language);
    nrv::release(folder);
    // Memory is tested before the null engine; otherwise running out of it would be reported as a
    // fault of the data file.
    if (opening.no_memory) {
        write_text(message, message_size, "nrv_engine_open: out of memory");
        return NRV_E_NO_MEMORY;
    }
    if (opening.engine == nullptr) {
        write_message(message, message_size, data_folder_utf8, language, opening);
        // A companion that cannot be opened also gives NRV_E_INVALID_FILE, not NRV_E_OPEN_FAILED,
        // which is kept for the character data file. The message tells the two companion cases
        // apart.
        if (opening.companion != nrv::CompanionOpening::Ready) return NRV_E_INVALID_FILE;
        switch (opening.status) {
            case nrv::TableOpenFailed:
                return NRV_E_OPEN_FAILED;
            case nrv::TableMappingFailed:
            case nrv::TableViewFailed:
                return NRV_E_MAPPING_FAILED;
            default:
                return NRV_E_INVALID_FILE;
        }
    }
    // The box is allocated last, when the engine already exists, so a failure here must close that
    // engine or it would leak. *engine is assigned only once both exist.
    void* block = nrv::allocate(sizeof(nrv_engine));
    if (block == nullptr) {
        nrv::CloseEngine(opening.engine);
        write_text(message, message_size, "nrv_engine_open: out of memory");
        return NRV_E_NO_MEMORY;
    }
    *engine = new (block) nrv_engine{opening.engine};
    return NRV_OK;
}

NRV_API void NRV_CALL nrv_engine_close(nrv_engine* engine) {
    if (engine == nullptr) return;
    // The inner engine goes first, because its pointer is stored in the box released next. The box
    // holds a plain pointer, so releasing its memory without a destructor call is enough.
    nrv::CloseEngine(engine->engine);
    nrv::release(engine);
}

NRV_API nrv_status NRV_CALL nrv_reader_create(const nrv_engine* engine, nrv_reader** reader) {
    if (reader != nullptr) *reader = nullptr;
    if (engine == nullptr || reader == nullptr) return NRV_E_ARGUMENT;
    // Made in two steps like the engine: the reader, then its box, with the reader destroyed again
    // if the box cannot be had. *reader stays null on failure.
    nrv::Reader* made = nrv::CreateReader(engine->engine);
    if (made == nullptr) return NRV_E_NO_MEMORY;
    void* block = nrv::allocate(sizeof(nrv_reader));
    if (block == nullptr) {
        nrv::DestroyReader(made);
        return NRV_E_NO_MEMORY;
    }
    *reader = new (block) nrv_reader{made};
    return NRV_OK;
}

NRV_API void NRV_CALL nrv_reader_destroy(nrv_reader* reader) {
    if (reader == nullptr) return;
    nrv::DestroyReader(reader->reader);
    nrv::release(reader);
}

// The common path of the numeric setters. The bounds are checked behind SetReaderSetting, so the
// wrappers below neither test the value nor the reader pointer; both are covered here.
NRV_API nrv_status NRV_CALL nrv_reader_set(nrv_reader* reader, int32_t setting, int64_t value) {
    if (reader == nullptr) return NRV_E_ARGUMENT;
    return nrv::SetReaderSetting(*reader->reader, setting, value) ? NRV_OK : NRV_E_ARGUMENT;
}

NRV_API nrv_status NRV_CALL nrv_reader_get(const nrv_reader* reader, int32_t setting,
                                           int64_t* value) {
    if (reader == nullptr || value == nullptr) return NRV_E_ARGUMENT;
    return nrv::ReaderSetting(*reader->reader, setting, value) ? NRV_OK : NRV_E_ARGUMENT;
}

// Needs no reader. For an unknown setting it returns before writing, so the caller's variables
// keep their values.
NRV_API nrv_status NRV_CALL nrv_setting_bounds(int32_t setting, int64_t* least, int64_t* most,
                                               int64_t* default_value) {
    nrv::SettingBounds bounds;
    if (!nrv::ReaderSettingBounds(setting, &bounds)) return NRV_E_ARGUMENT;
    if (least != nullptr) *least = bounds.least;
    if (most != nullptr) *most = bounds.most;
    if (default_value != nullptr) *default_value = bounds.default_value;
    return NRV_OK;
}

NRV_API nrv_status NRV_CALL nrv_reader_set_level(nrv_reader* reader, int32_t level) {
    return nrv_reader_set(reader, NRV_SETTING_LEVEL, level);
}

NRV_API nrv_status NRV_CALL nrv_reader_set_numbers(nrv_reader* reader, int32_t mode) {
    return nrv_reader_set(reader, NRV_SETTING_NUMBERS, mode);
}

NRV_API nrv_status NRV_CALL nrv_reader_set_custom_row(nrv_reader* reader, const nrv_char16* row,
                                                      size_t length) {
    if (reader == nullptr) return NRV_E_ARGUMENT;
    return nrv::SetReaderCustomRow(*reader->reader, units(row), length) ? NRV_OK : NRV_E_ARGUMENT;
}

NRV_API nrv_status NRV_CALL nrv_reader_set_sets(nrv_reader* reader, const nrv_char16* mark,
                                                size_t mark_length, const nrv_char16* blank,
                                                size_t blank_length, const nrv_char16* plain,
                                                size_t plain_length) {
    // A null set is accepted only with length 0. This is the sole failure reported here, as
    // SetReaderSets returns no result.
    if (reader == nullptr || (mark == nullptr && mark_length > 0) ||
        (blank == nullptr && blank_length > 0) || (plain == nullptr && plain_length > 0)) {
        return NRV_E_ARGUMENT;
    }
    nrv::SetReaderSets(*reader->reader, units(mark), mark_length, units(blank), blank_length,
                       units(plain), plain_length);
    return NRV_OK;
}

NRV_API nrv_status NRV_CALL nrv_reader_set_options(nrv_reader* reader, uint32_t options) {
    // The unsigned value widens to 64 bits without changing sign: 0xFFFFFFFF arrives as
    // 4294967295, not -1, and is judged as that number. The repeat threshold relies on the same
    // widening.
    return nrv_reader_set(reader, NRV_SETTING_OPTIONS, options);
}

NRV_API nrv_status NRV_CALL nrv_reader_set_repeat_threshold(nrv_reader* reader,
                                                            uint32_t threshold) {
    return nrv_reader_set(reader, NRV_SETTING_REPEAT_THRESHOLD, threshold);
}

NRV_API nrv_status NRV_CALL nrv_reader_set_mode(nrv_reader* reader, int32_t conversion_mode) {
    return nrv_reader_set(reader, NRV_SETTING_MODE, conversion_mode);
}

NRV_API nrv_status NRV_CALL nrv_reader_set_prompt(nrv_reader* reader, const nrv_char16* prompt,
                                                  size_t length) {
    // The order matters: null and length are tested before holds_zero reads the units, so the scan
    // never follows a null pointer or runs past the prompt limit. An overlong prompt gives
    // NRV_E_ARGUMENT, not NRV_E_TOO_LONG.
    if (reader == nullptr || (prompt == nullptr && length > 0) || length > nrv::kMostPromptUnits ||
        holds_zero(prompt, length)) {
        return NRV_E_ARGUMENT;
    }
    // Since the arguments have passed by now, a false result is reported as lack of memory.
    return nrv::SetReaderPrompt(*reader->reader, units(prompt), length) ? NRV_OK : NRV_E_NO_MEMORY;
}

NRV_API nrv_status NRV_CALL nrv_reader_set_replacement(nrv_reader* reader,
                                                       const nrv_char16* replace,
                                                       size_t replace_length,
                                                       const nrv_char16* substitute,
                                                       size_t substitute_length) {
    // Both null tests come before either scan for zeros. The two lengths are not compared, because
    // a shorter substitute is allowed.
    if (reader == nullptr || (replace == nullptr && replace_length > 0) ||
        (substitute == nullptr && substitute_length > 0) || holds_zero(replace, replace_length) ||
        holds_zero(substitute, substitute_length)) {
        return NRV_E_ARGUMENT;
    }
    return nrv::SetReaderReplacement(*reader->reader, units(replace), replace_length,
                                     units(substitute), substitute_length)
               ? NRV_OK
               : NRV_E_NO_MEMORY;
}

NRV_API nrv_status NRV_CALL nrv_reader_read_ini(nrv_reader* reader, const char* folder_utf8,
                                                int32_t language) {
    if (reader == nullptr || folder_utf8 == nullptr) return NRV_E_ARGUMENT;
    bool malformed = false;
    char16_t* folder = utf16_of(folder_utf8, &malformed);
    if (folder == nullptr) return malformed ? NRV_E_ARGUMENT : NRV_E_NO_MEMORY;
    // The folder is released before the result is returned, on success and failure alike. A false
    // result is mapped to lack of memory alone.
    const bool read = nrv::ReadReaderIni(*reader->reader, folder, language);
    nrv::release(folder);
    return read ? NRV_OK : NRV_E_NO_MEMORY;
}

NRV_API nrv_status NRV_CALL nrv_convert(nrv_reader* reader, const nrv_char16* text, size_t length,
                                        uint32_t flags, nrv_item* items, size_t capacity,
                                        size_t* count) {
    return nrv_convert_positions(reader, text, length, flags, items, nullptr, capacity, count);
}

NRV_API nrv_status NRV_CALL nrv_convert_positions(nrv_reader* reader, const nrv_char16* text,
                                                  size_t length, uint32_t flags, nrv_item* items,
                                                  uint32_t* positions, size_t capacity,
                                                  size_t* count) {
    // Null items go with capacity 0 and no positions: that is the counting call. Non-null items
    // with capacity 0 are accepted too, but count as a fill and can give NRV_E_TOO_SMALL.
    if (reader == nullptr || count == nullptr || (text == nullptr && length > 0) ||
        (items == nullptr && capacity > 0) || (items == nullptr && positions != nullptr)) {
        return NRV_E_ARGUMENT;
    }
    // Every position is a 32-bit index into the text.
    if (positions != nullptr && length > UINT32_MAX) return NRV_E_TOO_LONG;
    const char16_t* begin = units(text);
    const char16_t* end = begin + length;
    // Moves the end back to the first 0 unit, which is itself left out: for the five units a, b,
    // 0, c, d the converted text is a, b. The length limit above was applied to the full length,
    // before this cut.
    if ((flags & NRV_CONVERT_STOP_AT_NUL) != 0) {
        for (const char16_t* p = begin; p != end; ++p) {
            if (*p == 0) {
                end = p;
                break;
            }
        }
    }
    bool fits = false;
    *count = nrv::ReaderConvert(*reader->reader, begin, end, reinterpret_cast<UdtItem*>(items),
                                capacity, &fits, positions);
    // A counting call has no room for items, so fits says nothing useful and is ignored. *count is
    // already set at this point, so a host that gets NRV_E_TOO_SMALL can allocate that many items
    // and call again.
    if (items == nullptr) return NRV_OK;
    return fits ? NRV_OK : NRV_E_TOO_SMALL;
}

NRV_API nrv_status NRV_CALL nrv_convert_utf8(nrv_reader* reader, const char* text, size_t length,
                                             uint32_t flags, char* out, uint8_t* attributes,
                                             uint32_t* positions, size_t capacity, size_t* size,
                                             size_t* bad_offset) {
    // Stricter than it looks: without out, neither attributes nor positions may be given, so a
    // sizing call has nothing to write but the size. A rejected call returns before *size is
    // touched.
    if (reader == nullptr || size == nullptr || (text == nullptr && length > 0) ||
        (out == nullptr && (capacity > 0 || attributes != nullptr || positions != nullptr))) {
        return NRV_E_ARGUMENT;
    }
    // Every offset is a 32-bit index into the text.
    if (length > UINT32_MAX) return NRV_E_TOO_LONG;
    std::size_t bad = 0;
    const nrv::Utf8Outcome outcome = nrv::ReaderConvertUtf8(
        *reader->reader, reinterpret_cast<const std::uint8_t*>(text), length,
        (flags & NRV_CONVERT_STOP_AT_NUL) != 0, reinterpret_cast<std::uint8_t*>(out), attributes,
        positions, capacity, size, &bad);
    // Unlike in nrv_convert_positions, a sizing call has no branch of its own here, so
    // ReaderConvertUtf8 must answer Done for it. *size is passed straight through and set there.
    switch (outcome) {
        case nrv::Utf8Outcome::Done:
            return NRV_OK;
        case nrv::Utf8Outcome::TooSmall:
            return NRV_E_TOO_SMALL;
        case nrv::Utf8Outcome::BadUtf8:
            // The offset goes through a local because the caller may pass null. The caller's
            // variable is written for malformed text alone and keeps its old value on success, so
            // test the status before reading it.
            if (bad_offset != nullptr) *bad_offset = bad;
            return NRV_E_BAD_UTF8;
        case nrv::Utf8Outcome::NoMemory:
            break;
    }
    return NRV_E_NO_MEMORY;
}

}  // extern "C"
