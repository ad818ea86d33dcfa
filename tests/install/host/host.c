/* A host built against the installed library, found with find_package or
 * with pkg-config: it starts the library on the installed data and checks
 * that level 4 names the comma that level 0 reads as itself. */
#include <stdio.h>
#include <string.h>

#include "nrv_udt.h"

#define MAX_UNITS 4096

/* ASCII text (a build-tree path, the sample) as UTF-16 units. */
static void to_units(const char* text, UdtChar* out) {
    size_t i = 0;
    for (; text[i] != 0 && i + 1 < MAX_UNITS; ++i) out[i] = (UdtChar)(unsigned char)text[i];
    out[i] = 0;
}

/* Converts the sample and returns its items as ASCII, '?' for any other unit. */
static int convert(const UdtChar* text, char* out) {
    static UdtItem items[MAX_UNITS];
    int32_t count = CreateUDTString(text, NULL, 0);
    int32_t i;
    if (count < 0 || count + 1 > MAX_UNITS) return -1;
    if (CreateUDTString(text, items, 0) != count) return -1;
    for (i = 0; i < count; ++i) out[i] = items[i].unit < 128 ? (char)items[i].unit : '?';
    out[count] = 0;
    return count;
}

int main(int argc, char** argv) {
    static const char sample[] = "Hello,world";
    const char* data = argc > 1 ? argv[1] : NRV_UDT_DATA_DIR;
    UdtChar folder[MAX_UNITS], text[MAX_UNITS], plain[MAX_UNITS];
    char level0[MAX_UNITS], level4[MAX_UNITS];
    int32_t started;

    to_units(data, folder);
    to_units(sample, text);
    to_units("Helo,wrd", plain);
    started = Init(folder, 1033);
    if (started != 0) {
        printf("Init(%s, 1033) answered %d\n", data, (int)started);
        return 1;
    }
    SetCharacterRanges(NULL, NULL, plain);
    SetPunctuation(0);
    convert(text, level0);
    SetPunctuation(4);
    convert(text, level4);
    Close();
    printf("level 0: \"%s\"\nlevel 4: \"%s\"\n", level0, level4);
    if (strcmp(level0, sample) != 0 || strchr(level4, ',') != NULL ||
        strlen(level4) <= strlen(sample)) {
        printf("expected level 0 to read the sample as it stands and level 4 to name its comma\n");
        return 1;
    }
    return 0;
}
