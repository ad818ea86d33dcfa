// The UdtTableSet: the data folder and the tables loaded from it.
#pragma once

#include <cstdint>

#include "udt/udt_table.h"

namespace nrv {

struct UdtTableSet {
    char16_t* folder = nullptr;  // owned copy, unchanged
    std::int32_t table_count = 0;
    UdtTable** tables = nullptr;  // owned array of owned tables
    UdtTable* current = nullptr;  // one of tables, or none
};

// Creates a set over folder with no tables; null when folder is null or
// memory runs out.  (Tables are classified by their readers' settings, so a
// set carries no classification of its own.)
UdtTableSet* CreateTableSet(const char16_t* folder);

// Creates, loads and appends the table of the language and makes it current
// whatever its status; on running out of memory the set keeps its tables
// and has no current table.
void LoadLanguage(UdtTableSet& set, std::int32_t language);

// Destroys every table in order, then the array, the folder copy and the set.
void DestroyTableSet(UdtTableSet* set);

}  // namespace nrv
