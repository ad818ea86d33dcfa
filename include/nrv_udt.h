/*
 * nrv_udt.h - the host's view of the UDT text-preparation library.
 *
 * A host (screen reader, reading aid, speech server) starts the library with
 * Init, sets the reading options, converts each text it is about to speak with
 * CreateUDTString, and stops the library with Close.  The library keeps one
 * process-wide state and serves one call at a time: a host must not call into
 * it from two threads at once.
 *
 * Text is NUL-terminated UTF-16.  On Windows the unit type is wchar_t, so a
 * host passes L"..." literals; elsewhere it is a 16-bit type of its own.
 */
#ifndef NRV_UDT_H
#define NRV_UDT_H

#include <stdint.h>

#if defined(_WIN32)
typedef wchar_t UdtChar;
#define NRV_UDT_CALL __cdecl
#if defined(NRV_UDT_BUILDING)
#define NRV_UDT_API __declspec(dllexport)
#else
#define NRV_UDT_API __declspec(dllimport)
#endif
#else
#if defined(__cplusplus)
typedef char16_t UdtChar;
#else
typedef uint16_t UdtChar;
#endif
#define NRV_UDT_CALL
#define NRV_UDT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * One element of the output array: 8 bytes, little-endian.  `unit` is one
 * UTF-16 unit of the converted text; `attribute` is 0 for an ordinary item and
 * 2 for a unit the host is to treat specially.  The library never writes
 * `reserved`, and writes `attribute` only where the conversion rules say so:
 * items it does not write keep what the host's array held.
 */
typedef struct UdtItem {
    uint16_t unit;
    uint16_t reserved;
    int32_t attribute;
} UdtItem;

#if defined(__cplusplus)
static_assert(sizeof(UdtItem) == 8, "UdtItem must be 8 bytes");
#else
_Static_assert(sizeof(UdtItem) == 8, "UdtItem must be 8 bytes");
#endif

/* Stops the library: the Close that balances the first successful Init
 * unmaps the data file and releases the character sets. */
NRV_UDT_API void NRV_UDT_CALL Close(void);

/* Converts `text`.  With `items` null, only counts; otherwise writes the
 * items, for which the array must hold count + 1 elements.  Returns the
 * number of items produced. */
NRV_UDT_API int32_t NRV_UDT_CALL CreateUDTString(const UdtChar* text, UdtItem* items,
                                                 int32_t mode);

/* The numbers mode in force (0..2). */
NRV_UDT_API int32_t NRV_UDT_CALL GetNumbers(void);

/* The punctuation level in force (0..5). */
NRV_UDT_API int32_t NRV_UDT_CALL GetPunctuation(void);

/* Starts the library over the data folder and language number.  Returns 0
 * when started, 3 when the language's data file is not usable, 4 when the
 * library was already started (the arguments are then ignored). */
NRV_UDT_API int32_t NRV_UDT_CALL Init(const UdtChar* data_folder, int32_t language);

/* Sets the three character sets; each may be null.  Always returns 0. */
NRV_UDT_API int32_t NRV_UDT_CALL SetCharacterRanges(const UdtChar* mark_chars,
                                                    const UdtChar* blank_chars,
                                                    const UdtChar* plain_chars);

/* Sets the row of punctuation level 5: twelve digits, one per character
 * class.  Returns 0 when accepted, 1 when rejected. */
NRV_UDT_API int32_t NRV_UDT_CALL SetCustomPunctuation(const UdtChar* row);

/* Sets the numbers mode (0..2).  Returns 0 when accepted, 1 when rejected. */
NRV_UDT_API int32_t NRV_UDT_CALL SetNumbers(int32_t mode);

/* Sets the punctuation level (0..5).  Returns 0 when accepted, 1 when
 * rejected. */
NRV_UDT_API int32_t NRV_UDT_CALL SetPunctuation(int32_t level);

#ifdef __cplusplus
}
#endif

#endif /* NRV_UDT_H */
