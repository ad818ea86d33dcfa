/* A host of the NRV_UDT library: starts it over a data folder, lets the
 * punctuation level alone decide what is read by name, converts a text at
 * levels 0 and 4 by counting first and then filling count + 1 items, prints
 * each result as UTF-8, and stops the library.
 *
 *   host DATA_FOLDER [LANGUAGE]
 *
 * It builds as C on Linux and on Windows: u"..." literals are 16-bit units
 * on both, where L"..." would be 32-bit on Linux. */
#include <stdio.h>
#include <stdlib.h>

#include "nrv_udt.h"

/* The plain set that lets the level alone decide: every unit 0x0001..0xFFFF,
 * surrogates included, so that level 0 reads the text as written and other
 * scripts and emoji reach the synthesizer whole. */
static UdtChar* every_unit(void) {
    UdtChar* set = malloc(0x10000 * sizeof *set);
    unsigned unit;
    if (set == NULL) return NULL;
    for (unit = 1; unit <= 0xFFFF; ++unit) set[unit - 1] = (UdtChar)unit;
    set[0xFFFF] = 0;
    return set;
}

/* The items' units as UTF-8; a surrogate pair becomes one character. */
static void print_items(const UdtItem* items, int32_t count) {
    int32_t i;
    for (i = 0; i < count; ++i) {
        unsigned long c = items[i].unit;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && items[i + 1].unit >= 0xDC00 &&
            items[i + 1].unit <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (items[++i].unit - 0xDC00);
        }
        if (c < 0x80) {
            putchar((int)c);
        } else if (c < 0x800) {
            putchar((int)(0xC0 | (c >> 6)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            putchar((int)(0xE0 | (c >> 12)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else {
            putchar((int)(0xF0 | (c >> 18)));
            putchar((int)(0x80 | ((c >> 12) & 0x3F)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        }
    }
    putchar('\n');
}

int main(int argc, char** argv) {
    static const UdtChar text[] =
        u"Hello, world! It is 12:30 \u2013 caf\u00e9 \u4e16\u754c \U0001F600";
    static const int32_t levels[] = {0, 4};
    UdtChar folder[1024];
    UdtChar* plain;
    int32_t language, started;
    size_t i, n;

    if (argc < 2) {
        fprintf(stderr, "usage: host DATA_FOLDER [LANGUAGE]\n");
        return 2;
    }
    /* The folder as UTF-16; this example takes ASCII paths only. */
    for (n = 0; argv[1][n] != 0 && n + 1 < sizeof folder / sizeof folder[0]; ++n) {
        folder[n] = (UdtChar)(unsigned char)argv[1][n];
    }
    folder[n] = 0;
    language = argc > 2 ? (int32_t)atoi(argv[2]) : 1033;

    /* 0: started; 3: the language's data file is missing or not usable;
     * 4: already started. */
    started = Init(folder, language);
    if (started != 0) {
        fprintf(stderr, "Init(%s, %d) answered %d\n", argv[1], (int)language, (int)started);
        return 1;
    }
    /* The library keeps its own copy of each set. */
    plain = every_unit();
    SetCharacterRanges(NULL, NULL, plain);
    free(plain);

    for (i = 0; i < sizeof levels / sizeof levels[0]; ++i) {
        int32_t count;
        UdtItem* items;
        SetPunctuation(levels[i]);
        count = CreateUDTString(text, NULL, 0);           /* count first */
        items = calloc((size_t)count + 1, sizeof *items); /* count + 1 items, cleared */
        if (items == NULL) break;
        if (CreateUDTString(text, items, 0) == count) { /* then convert */
            printf("level %d: ", (int)levels[i]);
            print_items(items, count);
        }
        free(items);
    }
    Close();
    return 0;
}
