#include "udt/engine.h"

#include <new>

#include "platform/allocator.h"
#include "udt/record_lookup.h"
#include "udt/table_set.h"

namespace nrv {
namespace {

constexpr std::size_t kNameLength = 12;  // ChrNNNNN.udt

// The companion file's path: the table's, whose name ends in ChrNNNNN.udt,
// with Seq for Chr, so that it follows the table's number rule; null when
// memory runs out.
char16_t* companion_path(const UdtTable& table) {
    static constexpr char16_t kPrefix[] = u"Seq";
    const std::size_t n = string_length(table.path);
    char16_t* path = copy_string(table.path);
    if (path == nullptr) return nullptr;
    for (std::size_t i = 0; i < 3; ++i) path[n - kNameLength + i] = kPrefix[i];
    return path;
}

// Opens the companion file into *companion (null where there is none);
// false, with opening telling why, when the engine cannot open.
bool open_companion(const UdtTable& table, EngineOpening& opening, CompanionFile** companion) {
    if (table.path == nullptr || string_length(table.path) < kNameLength) return true;
    char16_t* path = companion_path(table);
    if (path == nullptr) {
        opening.no_memory = true;
        return false;
    }
    const CompanionOpening found = OpenCompanionFile(path);
    release(path);
    switch (found.outcome) {
        case CompanionOpening::Ready:
            *companion = found.file;
            return true;
        case CompanionOpening::Missing:
            return true;
        case CompanionOpening::NoMemory:
            opening.no_memory = true;
            return false;
        default:
            opening.status = TableReady;
            opening.companion = found.outcome;
            opening.companion_fault = found.fault;
            return false;
    }
}

}  // namespace

EngineOpening OpenEngine(const char16_t* folder, std::int32_t language) {
    EngineOpening opening;
    UdtTableSet* set = CreateTableSet(folder);
    if (set == nullptr) {
        opening.no_memory = true;
        return opening;
    }
    LoadLanguage(*set, language);
    UdtTable* table = set->current;
    if (table == nullptr) {
        DestroyTableSet(set);
        opening.no_memory = true;
        return opening;
    }
    if (table->status != TableReady) {
        opening.status = table->status;
        opening.fault = table->fault;
        opening.file_size = table->file_size;
        DestroyTableSet(set);
        return opening;
    }
    // Built now, so that no lookup ever writes to the table.
    BuildRecordIndex(*table);

    CompanionFile* companion = nullptr;
    if (!open_companion(*table, opening, &companion)) {
        DestroyTableSet(set);
        return opening;
    }
    void* block = allocate(sizeof(Engine));
    if (block == nullptr) {
        DestroyCompanionFile(companion);
        DestroyTableSet(set);
        opening.no_memory = true;
        return opening;
    }
    opening.engine = new (block) Engine{set, table, companion};
    opening.status = TableReady;
    return opening;
}

void CloseEngine(Engine* engine) {
    if (engine == nullptr) return;
    DestroyCompanionFile(engine->companion);
    DestroyTableSet(engine->set);
    engine->~Engine();
    release(engine);
}

}  // namespace nrv
