#include "udt/engine.h"

#include <new>

#include "convert/reading_settings.h"
#include "platform/allocator.h"
#include "udt/record_lookup.h"
#include "udt/table_set.h"

namespace nrv {

EngineOpening OpenEngine(const char16_t* folder, std::int32_t language) {
    EngineOpening opening;
    // The table's own classification is not used by engine readers, which
    // classify under their own settings; ClassifyChar is what every table
    // carries.
    UdtTableSet* set = CreateTableSet(folder, ClassifyChar);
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

    void* block = allocate(sizeof(Engine));
    if (block == nullptr) {
        DestroyTableSet(set);
        opening.no_memory = true;
        return opening;
    }
    opening.engine = new (block) Engine{set, table};
    opening.status = TableReady;
    return opening;
}

void CloseEngine(Engine* engine) {
    if (engine == nullptr) return;
    DestroyTableSet(engine->set);
    engine->~Engine();
    release(engine);
}

}  // namespace nrv
