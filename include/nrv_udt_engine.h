/*
 * nrv_udt_engine.h - the reentrant interface of the UDT text-preparation
 * library, for hosts that convert on many threads or in many languages at
 * once.  It is the library nrv_udt_engine (libnrv_udt_engine.so,
 * nrv_udt_engine.dll); docs/engine.md describes it in full.
 *
 * An engine is one loaded language: opened from a data folder and a
 * language number, it never changes afterwards, so any number of threads
 * may convert with it at once.  A reader holds the reading settings and the
 * plans it made of the units it has converted; it is used by one thread at
 * a time, and different readers need no lock.  Every call that can fail
 * returns an nrv_status; there is no last-error variable.
 *
 *     nrv_engine* engine;
 *     nrv_reader* reader;
 *     char message[512];
 *     if (nrv_engine_open("data", 1033, &engine, message, sizeof message) != NRV_OK) ...;
 *     nrv_reader_create(engine, &reader);
 *     nrv_reader_set_level(reader, 4);
 *     nrv_convert(reader, text, length, 0, NULL, 0, &count);     // count first
 *     nrv_convert(reader, text, length, 0, items, count, &count); // then fill
 *     nrv_reader_destroy(reader);
 *     nrv_engine_close(engine);
 *
 * Text is UTF-16 with an explicit length; nrv_char16 is char16_t in C++
 * and uint16_t in C, 16 bits on every platform.  nrv_convert_utf8 takes
 * and gives UTF-8 instead.
 */
#ifndef NRV_UDT_ENGINE_H
#define NRV_UDT_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define NRV_CALL __cdecl
#if defined(NRV_UDT_BUILDING)
#define NRV_API __declspec(dllexport)
#elif defined(NRV_UDT_STATIC)
#define NRV_API
#else
#define NRV_API __declspec(dllimport)
#endif
#else
#define NRV_CALL
#define NRV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
typedef char16_t nrv_char16;
#else
typedef uint16_t nrv_char16;
#endif

/* What every call that can fail returns.  New values are only ever added
 * at the end. */
typedef enum nrv_status {
    NRV_OK = 0,
    NRV_E_ARGUMENT,       /* an argument the call does not accept; nothing changed */
    NRV_E_NO_MEMORY,      /* memory ran out; nothing changed */
    NRV_E_OPEN_FAILED,    /* the data file cannot be opened */
    NRV_E_MAPPING_FAILED, /* the data file cannot be mapped into memory */
    NRV_E_INVALID_FILE,   /* the data file fails a check (size, version, check word, regions) */
    NRV_E_TOO_SMALL,      /* the item array is too small; the count says how many are needed */
    NRV_E_TOO_LONG,       /* the text or a value is longer than the call accepts */
    NRV_E_BAD_UTF8        /* the text is not well-formed UTF-8; nothing was written */
} nrv_status;

/* A static English phrase for the status; a value this library does not
 * know gives "unknown status". */
NRV_API const char* NRV_CALL nrv_status_name(nrv_status status);

/* One item of converted text: the same 8 bytes as UdtItem of nrv_udt.h.
 * attribute is 0, or NRV_ATTRIBUTE_MARKED for a unit the host is to treat
 * specially; reserved is 0. */
typedef struct nrv_item {
    uint16_t unit;
    uint16_t reserved;
    int32_t attribute;
} nrv_item;

#define NRV_ATTRIBUTE_MARKED 2

typedef struct nrv_engine nrv_engine;
typedef struct nrv_reader nrv_reader;

/* Opens the data file of language in the folder (UTF-8): ChrNNNNN.udt with
 * the language's number, or Chr00044.udt for a number outside 0..99999.
 * It is read, validated and indexed now.  On failure *engine is NULL and,
 * when message_size > 0, message receives (NUL-terminated, cut to fit)
 * the file and the check that failed.  message may be NULL when
 * message_size is 0. */
NRV_API nrv_status NRV_CALL nrv_engine_open(const char* data_folder_utf8, int32_t language,
                                            nrv_engine** engine, char* message,
                                            size_t message_size);

/* Releases everything the engine holds.  Every reader of it must have been
 * destroyed first.  NULL is ignored. */
NRV_API void NRV_CALL nrv_engine_close(nrv_engine* engine);

/* A reader of the engine with the default settings: level 0, numbers mode
 * 0, no custom row (level 5 reads every character as a blank), no character
 * sets, conversion mode 0, the prompt "Caps " and no replacement pair. */
NRV_API nrv_status NRV_CALL nrv_reader_create(const nrv_engine* engine, nrv_reader** reader);

/* NULL is ignored. */
NRV_API void NRV_CALL nrv_reader_destroy(nrv_reader* reader);

/* The numeric settings by number, each with its bounds and default, which
 * nrv_setting_bounds gives: nrv_reader_set and nrv_reader_get take any of
 * them, and the setters below are each one of these.  NRV_E_ARGUMENT, with
 * nothing changed, for a number that names no setting or a value outside
 * its bounds. */
#define NRV_SETTING_LEVEL 1            /* the punctuation level, 0..5 */
#define NRV_SETTING_NUMBERS 2          /* the numbers mode, 0..2 */
#define NRV_SETTING_MODE 3             /* the conversion mode, any 32-bit value */
#define NRV_SETTING_OPTIONS 4          /* the reading options' bits */
#define NRV_SETTING_REPEAT_THRESHOLD 5 /* the shortest counted run, 2..65535 */
NRV_API nrv_status NRV_CALL nrv_reader_set(nrv_reader* reader, int32_t setting, int64_t value);
NRV_API nrv_status NRV_CALL nrv_reader_get(const nrv_reader* reader, int32_t setting,
                                           int64_t* value);
/* The least and the most value of a setting and its default (any pointer
 * may be NULL). */
NRV_API nrv_status NRV_CALL nrv_setting_bounds(int32_t setting, int64_t* least, int64_t* most,
                                               int64_t* default_value);

/* The setters.  Each returns NRV_E_ARGUMENT, changing nothing, for a value
 * that the matching export of nrv_udt.h rejects.  A change makes the reader
 * forget its plans. */

/* The punctuation level, 0..5 (SetPunctuation). */
NRV_API nrv_status NRV_CALL nrv_reader_set_level(nrv_reader* reader, int32_t level);
/* Digits as they stand (0), one by one (1) or in pairs (2) (SetNumbers). */
NRV_API nrv_status NRV_CALL nrv_reader_set_numbers(nrv_reader* reader, int32_t mode);
/* The row of level 5: exactly 12 units, none of them 0 (SetCustomPunctuation). */
NRV_API nrv_status NRV_CALL nrv_reader_set_custom_row(nrv_reader* reader, const nrv_char16* row,
                                                      size_t length);
/* The three character sets (SetCharacterRanges): a NULL or empty set is
 * none; a 0 unit in a set is no member.  The reader keeps its own copy. */
NRV_API nrv_status NRV_CALL nrv_reader_set_sets(nrv_reader* reader, const nrv_char16* mark,
                                                size_t mark_length, const nrv_char16* blank,
                                                size_t blank_length, const nrv_char16* plain,
                                                size_t plain_length);
/* The conversion mode: 4 names every character with a name, 5 reads every
 * character by its second name, any other value lets the settings decide
 * (the mode argument of CreateUDTString). */
NRV_API nrv_status NRV_CALL nrv_reader_set_mode(nrv_reader* reader, int32_t conversion_mode);
/* The prompt spoken before a capital's name: at most 511 units, none of
 * them 0; it may be empty.  A prompt file's longer value is cut to its
 * first 511 units. */
NRV_API nrv_status NRV_CALL nrv_reader_set_prompt(nrv_reader* reader, const nrv_char16* prompt,
                                                  size_t length);
/* The replacement pair, escapes already decoded: the n-th unit of
 * substitute stands for the n-th unit of replace (the first position
 * wins; a shorter substitute has no unit there).  Both empty: none.  Each
 * holds no 0 unit. */
NRV_API nrv_status NRV_CALL nrv_reader_set_replacement(nrv_reader* reader,
                                                       const nrv_char16* replace,
                                                       size_t replace_length,
                                                       const nrv_char16* substitute,
                                                       size_t substitute_length);
/* Reading options: each off by default; nrv_reader_set_options takes any
 * combination and rejects an unknown bit with NRV_E_ARGUMENT.  Without
 * them a conversion gives exactly what the nine exports of nrv_udt.h give.
 *   NRV_READ_CODE_POINTS: a well-formed surrogate pair is one code point,
 *     read by its own record, else by the high surrogate's record with one
 *     name for the pair; the emoji sequences of the language's companion
 *     file (SeqNNNNN.udt) are read by name, the longest first.
 *   NRV_READ_REPEATS: a run of at least the threshold of one named unit
 *     (code point, sequence) is read once, as the language's template with
 *     the count and the name ("{count} {name}" without one).
 *   NRV_READ_NUMBERS: the language's decimal separator between two digits
 *     is read as its decimal word; its group separator between digit groups
 *     of its grouping sizes is dropped.  Nothing changes without its texts.
 * docs/engine.md gives the details. */
#define NRV_READ_CODE_POINTS 0x1u
#define NRV_READ_REPEATS 0x2u
#define NRV_READ_NUMBERS 0x4u
NRV_API nrv_status NRV_CALL nrv_reader_set_options(nrv_reader* reader, uint32_t options);
/* The shortest run that NRV_READ_REPEATS counts: 2..65535, default 4. */
NRV_API nrv_status NRV_CALL nrv_reader_set_repeat_threshold(nrv_reader* reader, uint32_t threshold);

/* Reads the prompt from folder/udtNNNNN.ini (NNNNN the language) and the
 * replacement pair from folder/udt_replace.ini, as Init reads them from the
 * library's own folder: a prompt file that cannot be read leaves the
 * prompt; one that can gives its CAPITAL value, or "Caps " without one; the
 * pair is replaced by the file's (none without a file).  No file is
 * created. */
NRV_API nrv_status NRV_CALL nrv_reader_read_ini(nrv_reader* reader, const char* folder_utf8,
                                                int32_t language);

/* Flags of nrv_convert. */
#define NRV_CONVERT_STOP_AT_NUL                                       \
    0x1u /* the text ends at its first 0 unit, as for CreateUDTString \
          */

/* Converts length units of text.  An embedded 0 is a unit like any other
 * unless flags has NRV_CONVERT_STOP_AT_NUL.  With items NULL and capacity
 * 0 it only counts.  Otherwise it writes the items, each whole, into
 * items[0 .. *count) and nothing beyond.  When they do not fit it returns
 * NRV_E_TOO_SMALL, having written nothing at or beyond capacity (the items
 * below it are then unspecified).  *count is the number of items the text
 * needs, in every case.
 *
 * A reader whose host fills each text just after counting it keeps the
 * counted text and its items (for texts of up to 8,192 units and 32,768
 * items: at most 16 KiB and 256 KiB), and the fill of the same text copies
 * them; the result is the same either way. */
NRV_API nrv_status NRV_CALL nrv_convert(nrv_reader* reader, const nrv_char16* text, size_t length,
                                        uint32_t flags, nrv_item* items, size_t capacity,
                                        size_t* count);

/* Converts as nrv_convert does, and also writes positions[i], for each item
 * i written, the index in text of the unit that produced it: every item of
 * a name (its prompt and blanks among them) has the index of the named
 * unit, a blank that stands for a run of blanks that of the unit that wrote
 * it.  The positions never fall and are below length.  positions may be NULL (no
 * positions); with items NULL it must be NULL.  Same capacity rule as
 * nrv_convert: positions holds capacity values, and nothing is written at or
 * beyond the count.  NRV_E_TOO_LONG: positions wanted and length above
 * 4294967295. */
NRV_API nrv_status NRV_CALL nrv_convert_positions(nrv_reader* reader, const nrv_char16* text,
                                                  size_t length, uint32_t flags, nrv_item* items,
                                                  uint32_t* positions, size_t capacity,
                                                  size_t* count);

/* Converts length bytes of UTF-8 text as nrv_convert converts the same
 * text in UTF-16, with the reader's settings and the same flags, and writes
 * the items' units as UTF-8: a surrogate pair of two items with the same
 * attribute as one four-byte character, any other surrogate (one the data,
 * the prompt or the replacement pair put out alone) as U+FFFD.  A marked
 * item is written as its unit, like any other.
 *
 * With out NULL and capacity 0 it only sizes: *size is the number of bytes
 * the output needs.  Otherwise it writes them into out[0 .. *size); when
 * they do not fit it returns NRV_E_TOO_SMALL, having written nothing at or
 * beyond capacity (the bytes below it are then unspecified), and *size is
 * still the number needed.  attributes and positions may be NULL; each that
 * is given holds capacity values and follows the same rule, with one value
 * for each output byte: attributes[i] is the attribute of the item that
 * byte i belongs to (0 or NRV_ATTRIBUTE_MARKED), and positions[i] the byte
 * offset in text of the first byte of the character that produced it
 * (positions follow nrv_convert_positions and never fall).  With out NULL
 * both must be NULL.
 *
 * Text that is not well-formed UTF-8 (a stray continuation byte, a byte
 * that leads nothing, an overlong form, a surrogate, a value above
 * U+10FFFF, a sequence cut short) gives NRV_E_BAD_UTF8 with nothing
 * written, *size 0 and, when bad_offset is not NULL, *bad_offset the offset
 * of the first byte of the first such sequence: the bytes before it are
 * well-formed.  With NRV_CONVERT_STOP_AT_NUL the text ends at its first 0
 * byte, and nothing after it is looked at.  NRV_E_TOO_LONG: length above
 * 4294967295.  NRV_E_NO_MEMORY: the reader could not grow the room it
 * converts in; nothing was written. */
NRV_API nrv_status NRV_CALL nrv_convert_utf8(nrv_reader* reader, const char* text, size_t length,
                                             uint32_t flags, char* out, uint8_t* attributes,
                                             uint32_t* positions, size_t capacity, size_t* size,
                                             size_t* bad_offset);

#ifdef __cplusplus
}
#endif

#endif
