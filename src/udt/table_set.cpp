// The UdtTableSet: creation over a data folder, LoadLanguage, destruction.
#include "udt/table_set.h"

#include <cstring>
#include <new>

#include "platform/allocator.h"
#include "udt/udt_format.h"

namespace nrv {
namespace {

// The units the path adds to the folder: the separator, "Chr", five digits
// and ".udt".
constexpr std::size_t kFileNameUnits = 1 + 3 + 5 + 4;

// Makes room for one more table; on failure the array stays as it was.
bool grow_tables(UdtTableSet& set) {
    if (set.table_count == INT32_MAX) return false;
    const auto count = static_cast<std::size_t>(set.table_count);
    auto* grown = static_cast<UdtTable**>(allocate((count + 1) * sizeof(UdtTable*)));
    if (grown == nullptr) return false;
    if (count > 0) std::memcpy(grown, set.tables, count * sizeof(UdtTable*));
    release(set.tables);
    set.tables = grown;
    return true;
}

// A new, unloaded table for the file of the language; null when memory runs
// out.  A folder too long for the platform to form a path leaves the table
// without a path, which then cannot be opened.
UdtTable* create_table(const UdtTableSet& set, std::int32_t language) {
    void* block = allocate(sizeof(UdtTable));
    if (block == nullptr) return nullptr;
    auto* table = new (block) UdtTable{};

    const std::size_t capacity = string_length(set.folder) + kFileNameUnits + 1;
    table->path = new_string(capacity - 1);
    if (table->path == nullptr) {
        table->~UdtTable();
        release(table);
        return nullptr;
    }
    if (!platform::FormatDataFilePath(table->path, capacity, set.folder,
                                      udt_format::FileNumberOf(language))) {
        release(table->path);
        table->path = nullptr;
    }
    return table;
}

}  // namespace

UdtTableSet* CreateTableSet(const char16_t* folder) {
    if (folder == nullptr) return nullptr;
    void* block = allocate(sizeof(UdtTableSet));
    if (block == nullptr) return nullptr;
    auto* set = new (block) UdtTableSet{};
    set->folder = copy_string(folder);
    if (set->folder == nullptr) {
        set->~UdtTableSet();
        release(set);
        return nullptr;
    }
    return set;
}

void LoadLanguage(UdtTableSet& set, std::int32_t language) {
    if (!grow_tables(set)) {
        set.current = nullptr;
        return;
    }
    UdtTable* table = create_table(set, language);
    if (table == nullptr) {
        set.current = nullptr;
        return;
    }
    LoadTable(*table);
    set.tables[set.table_count] = table;
    ++set.table_count;
    set.current = table;
}

void DestroyTableSet(UdtTableSet* set) {
    if (set == nullptr) return;
    for (std::int32_t i = 0; i < set->table_count; ++i) {
        UdtTable* table = set->tables[i];
        DestroyTable(*table);
        table->~UdtTable();
        release(table);
    }
    release(set->tables);
    release(set->folder);
    set->~UdtTableSet();
    release(set);
}

}  // namespace nrv
