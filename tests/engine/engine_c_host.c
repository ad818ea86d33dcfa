/* A host of the engine library in C11: opens an engine, gives a reader the
 * plain set of every unit, converts a text at levels 0 and 4 (counting
 * first, then filling an array of exactly the count), prints each result
 * and releases everything.
 *
 *   engine_c_host DATA_FOLDER [LANGUAGE] */
#include <stdio.h>
#include <stdlib.h>

#include "nrv_udt_engine.h"

static const nrv_char16 kText[] = u"Hello, world! It is 12:30";

int main(int argc, char** argv) {
    static const int32_t levels[] = {0, 4};
    char message[512];
    nrv_engine* engine = NULL;
    nrv_reader* reader = NULL;
    nrv_char16* plain;
    nrv_status status;
    size_t i, k, length = sizeof kText / sizeof kText[0] - 1;
    int result = 0;

    if (argc < 2) {
        fprintf(stderr, "usage: engine_c_host DATA_FOLDER [LANGUAGE]\n");
        return 2;
    }
    status = nrv_engine_open(argv[1], argc > 2 ? (int32_t)atoi(argv[2]) : 1033, &engine, message,
                             sizeof message);
    if (status != NRV_OK) {
        fprintf(stderr, "%s: %s\n", nrv_status_name(status), message);
        return 1;
    }
    status = nrv_reader_create(engine, &reader);
    plain = malloc(0xFFFF * sizeof *plain);
    if (status != NRV_OK || plain == NULL) {
        fprintf(stderr, "no reader: %s\n", nrv_status_name(status));
        free(plain);
        nrv_engine_close(engine);
        return 1;
    }
    for (k = 0; k < 0xFFFF; ++k) plain[k] = (nrv_char16)(k + 1);
    nrv_reader_set_sets(reader, NULL, 0, NULL, 0, plain, 0xFFFF);
    free(plain);

    for (i = 0; i < sizeof levels / sizeof levels[0] && result == 0; ++i) {
        size_t count = 0;
        nrv_item* items;
        nrv_reader_set_level(reader, levels[i]);
        nrv_convert(reader, kText, length, 0, NULL, 0, &count);
        items = malloc((count > 0 ? count : 1) * sizeof *items);
        if (items == NULL) {
            result = 1;
            break;
        }
        status = nrv_convert(reader, kText, length, 0, items, count, &count);
        if (status != NRV_OK) {
            fprintf(stderr, "%s\n", nrv_status_name(status));
            result = 1;
        } else {
            printf("level %d: ", (int)levels[i]);
            for (k = 0; k < count; ++k) putchar(items[k].unit < 0x80 ? (int)items[k].unit : '?');
            putchar('\n');
        }
        free(items);
    }
    nrv_reader_destroy(reader);
    nrv_engine_close(engine);
    return result;
}
