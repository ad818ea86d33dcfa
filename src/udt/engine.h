// An engine: one loaded language.  Opened from a data folder and a language
// number with the file rules of Init, validated as Init validates, and
// indexed at once; after that it is only read, so any number of threads may
// convert with it at the same time.
#pragma once

#include <cstdint>

#include "udt/companion_file.h"
#include "udt/udt_table.h"

namespace nrv {

struct UdtTableSet;

struct Engine {
    UdtTableSet* set = nullptr;  // owned, holding the one table
    UdtTable* table = nullptr;   // the set's table, TableReady
    // The language's companion file (companion_file.h), owned; null when
    // the folder has none.
    CompanionFile* companion = nullptr;
};

// What OpenEngine gives: the engine, or the status of the table that could
// not be used (its fault and size say why), or the companion file that
// could not be used (companion says how, its fault why), or out of memory.
struct EngineOpening {
    Engine* engine = nullptr;
    bool no_memory = false;
    TableStatus status = TableOpenFailed;
    TableFault fault;
    std::uint64_t file_size = 0;
    // Ready unless the companion file failed; then status is TableReady.
    CompanionOpening::Outcome companion = CompanionOpening::Ready;
    companion_check::Fault companion_fault;
};

// Opens the engine of language over folder (UTF-16, native separators),
// with the companion file SeqNNNNN.udt beside ChrNNNNN.udt where there is one.
EngineOpening OpenEngine(const char16_t* folder, std::int32_t language);

// Releases the engine and everything it holds; null is ignored.
void CloseEngine(Engine* engine);

}  // namespace nrv
