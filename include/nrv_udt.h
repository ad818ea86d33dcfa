/*
 * nrv_udt.h - the host's view of the UDT text-preparation library.
 *
 * A host (screen reader, reading aid, speech server) starts the library with
 * Init, sets the reading options, converts each text it is about to speak with
 * CreateUDTString, and stops the library with Close.  The library keeps one
 * process-wide state and serves one call at a time: a host must not call into
 * it from two threads at once.
 *
 * Text is NUL-terminated UTF-16.  UdtChar is wchar_t on Windows and a 16-bit
 * type elsewhere (char16_t in C++, uint16_t in C), so a host writes u"..."
 * literals, which are 16-bit units on every platform; L"..." is 32-bit on
 * Linux.  In C++ on Windows a u"..." literal needs a cast to const UdtChar*.
 *
 * A typical session (examples/host.c is a whole program):
 *
 *     if (Init(data_folder, 1033) != 0) ...;          // 0: started
 *     SetCharacterRanges(NULL, NULL, every_unit);     // see SetCharacterRanges
 *     SetPunctuation(4);
 *     int32_t count = CreateUDTString(text, NULL, 0); // count first
 *     UdtItem* items = calloc(count + 1, sizeof *items);
 *     CreateUDTString(text, items, 0);                // then fill
 *     ...
 *     Close();
 */
#ifndef NRV_UDT_H
#define NRV_UDT_H

#include <stdint.h>

#if defined(_WIN32)
typedef wchar_t UdtChar;
#define NRV_UDT_CALL __cdecl
/* The library's own sources export the functions; a program linked to a
 * static copy of the library defines NRV_UDT_STATIC; every other host
 * imports them from NRV_UDT.dll. */
#if defined(NRV_UDT_BUILDING)
#define NRV_UDT_API __declspec(dllexport)
#elif defined(NRV_UDT_STATIC)
#define NRV_UDT_API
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

/* The attribute of a marked item; every other item the library writes has
 * attribute 0. */
#define NRV_UDT_ATTRIBUTE_MARKED 2

/* What Init returns. */
#define NRV_UDT_INIT_STARTED 0         /* started: the language's data file is loaded */
#define NRV_UDT_INIT_FAILED 3          /* not started: the data file is missing or not valid */
#define NRV_UDT_INIT_ALREADY_STARTED 4 /* already started: counted, arguments ignored */

#if defined(__cplusplus)
static_assert(sizeof(UdtItem) == 8, "UdtItem must be 8 bytes");
#else
_Static_assert(sizeof(UdtItem) == 8, "UdtItem must be 8 bytes");
#endif

/* Stops the library.  Init and Close are counted: the Close that balances
 * the first successful Init unmaps the data file and releases the character
 * sets, which SetCharacterRanges must then give again after the next Init.
 * The punctuation level and the numbers mode are kept.  A Close without an
 * Init to balance does nothing. */
NRV_UDT_API void NRV_UDT_CALL Close(void);

/* Converts `text`, read up to its first NUL unit, into items, and returns
 * the number of items produced (never negative; there is no error result).
 *
 * Count, then fill: with `items` null the call only counts.  The host then
 * provides an array of at least count + 1 items (the library may set the
 * attribute of the item just past the last one) and calls again with the
 * same text, mode and settings, which returns the same count.  Clear the
 * array first: the library writes the attribute of only some items and
 * leaves the others as the array held them, and it never writes
 * `reserved`.
 *
 * `mode` is the conversion mode:
 *   0  the reading settings decide: the punctuation level (SetPunctuation,
 *      SetCustomPunctuation), the character sets (SetCharacterRanges) and
 *      the numbers mode (SetNumbers);
 *   4  every character with a name is read by name, except that a
 *      character whose record is not flagged as named and that is in the
 *      mark set is passed through marked (attribute 2); the level plays no
 *      part, and the replacement file is not applied;
 *   5  every character is read by its second name;
 *   any other value converts as 0 does.
 *
 * Before Init, and after the Close that stopped the library, no data file is
 * loaded: every unit is dropped and the call returns 0. */
NRV_UDT_API int32_t NRV_UDT_CALL CreateUDTString(const UdtChar* text, UdtItem* items, int32_t mode);

/* The numbers mode in force (0..2); 0 before any SetNumbers. */
NRV_UDT_API int32_t NRV_UDT_CALL GetNumbers(void);

/* The punctuation level in force (0..5); 0 before any SetPunctuation. */
NRV_UDT_API int32_t NRV_UDT_CALL GetPunctuation(void);

/* Starts the library over `data_folder`, the folder of the data files, for
 * the language number `language` (a Windows LCID; the library loads
 * data_folder/ChrNNNNN.udt, and Chr00044.udt for a number outside
 * 0..99999).  It also reads the two INI files beside the library's own file:
 * udtNNNNN.ini (the prompt before a capital's name, "Caps " by default),
 * which it creates there when missing and it may write there, and
 * udt_replace.ini (units to replace before conversion).  Answers:
 *   0  started; the punctuation rows are built afresh (a custom row set
 *      before is gone);
 *   3  the language's data file is missing, cannot be mapped or is not a
 *      valid data file; the library stays stopped (it converts nothing,
 *      and needs no Close), and a later Init tries again;
 *   4  the library was already started: both arguments are ignored, the
 *      first language stays in force, and one more Close is needed. */
NRV_UDT_API int32_t NRV_UDT_CALL Init(const UdtChar* data_folder, int32_t language);

/* Sets the three character sets, each a string of UTF-16 units (no ranges,
 * no case folding; order and repetition do not matter); each may be null or
 * empty for none.  The library keeps its own copies.  Always returns 0.
 *
 * The plain set decides which characters are read as themselves.  Where a
 * level reads a character as itself, the library does so only when the
 * character is in one of the three sets, and reads it by name otherwise;
 * with no sets at all, even letters and digits are read by name.  A host
 * that wants the levels alone to decide passes every unit from 0x0001 to
 * 0xFFFF, surrogates included, as the plain set:
 *
 *     UdtChar* every_unit = malloc(0x10000 * sizeof *every_unit);
 *     for (unsigned u = 1; u <= 0xFFFF; ++u) every_unit[u - 1] = (UdtChar)u;
 *     every_unit[0xFFFF] = 0;
 *     SetCharacterRanges(NULL, NULL, every_unit);
 *     free(every_unit);
 *
 * Then level 0 reads the text as written; other scripts, rare ideographs
 * and emoji reach the synthesizer whole; and each level names exactly the
 * classes its row names.
 *
 * `blank_chars`: characters read as a blank where their level reads them as
 * themselves.  `mark_chars`: in conversion mode 4, characters passed through
 * marked rather than named (only for records not flagged as named).  The
 * sets are released by the Close that stops the library. */
NRV_UDT_API int32_t NRV_UDT_CALL SetCharacterRanges(const UdtChar* mark_chars,
                                                    const UdtChar* blank_chars,
                                                    const UdtChar* plain_chars);

/* Sets the row of punctuation level 5: twelve UTF-16 units, one per
 * character class 0..11.  '0' reads the class as a blank, '1' as itself,
 * '2' by name (marked, for a record not flagged as named), and '3' or any
 * other unit by its second name.  Returns 0 when accepted, 1 for a null row
 * or one of any other length (the row is then unchanged).  Until a row is
 * set, level 5 reads every character as a blank; Init sets it back to that.
 * The level itself is set with SetPunctuation(5). */
NRV_UDT_API int32_t NRV_UDT_CALL SetCustomPunctuation(const UdtChar* row);

/* Sets the numbers mode: 0 digits as they stand, 1 each digit after a
 * blank, 2 digits in pairs, each pair followed by a blank.  Returns 0 when
 * accepted, 1 for any other value (the mode is then unchanged). */
NRV_UDT_API int32_t NRV_UDT_CALL SetNumbers(int32_t mode);

/* Sets the punctuation level, which decides the characters read by name:
 * 0 none; 1 symbols (@ # & % and the like); 2 also brackets, quotes and
 * math signs; 3 also * / \ _ ^ ~ and the like; 4 also , . ; : ! ? - ';
 * 5 the row of SetCustomPunctuation.  Returns 0 when accepted, 1 for any
 * other value (the level is then unchanged).  Kept across Close and Init. */
NRV_UDT_API int32_t NRV_UDT_CALL SetPunctuation(int32_t level);

#ifdef __cplusplus
}
#endif

#endif /* NRV_UDT_H */
