/* A host in C: it includes the public header alone, links the library, and
 * uses the settings the way a host does before it starts the library. */
#include <stdio.h>

#include "nrv_udt.h"

static const UdtChar kSample[] = {'A', ',', ' ', '1', 0};

int main(void) {
    int failures = 0;
    UdtItem items[8];
    if (GetPunctuation() != 0 || GetNumbers() != 0) failures++;
    if (SetPunctuation(4) != 0 || GetPunctuation() != 4) failures++;
    if (SetNumbers(3) != 1 || GetNumbers() != 0) failures++;
    /* Without Init there is no table: nothing comes out. */
    if (CreateUDTString(kSample, items, 0) != 0) failures++;
    Close();
    printf("%d passed, %d failed\n", 4 - failures, failures);
    return failures == 0 ? 0 : 1;
}
