// LoadTable: opens and maps a character data file and decides, once, whether
// the rest of the library may read it.
#include "udt/udt_table.h"

#include <atomic>

#include "platform/allocator.h"
#include "udt/file_head.h"
#include "udt/udt_check.h"
#include "udt/udt_format.h"

namespace nrv {
namespace {

using namespace udt_format;

constinit std::atomic<std::uint64_t> next_serial{1};

void clear_positions(UdtTable& table) {
    table.serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    table.records_begin = nullptr;
    table.records_end = nullptr;
    table.dictionary = nullptr;
    table.name_pool = nullptr;
    table.content_end = nullptr;
    table.index.state = RecordIndex::NotBuilt;
    table.fault = TableFault{};
}

}  // namespace

TableStatus ValidateTable(UdtTable& table, const std::uint8_t* bytes, std::size_t readable,
                          std::uint64_t file_size) {
    clear_positions(table);
    udt_check::Layout layout;
    if (!udt_check::Validate(bytes, readable, file_size, &layout, &table.fault)) {
        return TableInvalid;
    }
    table.records_begin = reinterpret_cast<const CharRecord*>(bytes + kRecordsOffset);
    table.records_end = table.records_begin + layout.record_count;
    table.dictionary = bytes + layout.dictionary;
    table.name_pool = bytes + layout.name_pool;
    table.content_end = bytes + layout.content_length;
    return TableReady;
}

void LoadTable(UdtTable& table) {
    clear_positions(table);
    table.status = TableOpenFailed;
    if (table.path == nullptr) return;

    table.file = platform::OpenFileForRead(table.path);
    if (table.file == platform::kNoHandle) return;

    // A size that cannot be taken vouches for no byte of the view, so the
    // file is then judged as if it were empty: invalid.
    std::uint64_t size = 0;
    if (!platform::FileSize(table.file, &size)) size = 0;
    table.file_size = size;
    const std::uint64_t wanted = BytesToView(table.file, size, kFileHeadLength,
                                             kContentLengthOffset, kTrailerLength, kLargestFile);

    table.mapping = platform::CreateReadOnlyMapping(table.file);
    if (table.mapping == platform::kNoHandle) {
        table.status = TableMappingFailed;
        return;
    }

    table.view = platform::MapReadOnlyView(table.mapping, wanted, &table.view_length);
    if (table.view == nullptr) {
        table.status = TableViewFailed;
        return;
    }

    // The size vouches for no byte beyond the view, nor the view for bytes
    // beyond the size: a view shorter than wanted (the file shrank) is
    // judged as the whole file.
    const std::size_t readable =
        wanted < table.view_length ? static_cast<std::size_t>(wanted) : table.view_length;
    table.status = ValidateTable(table, table.view, readable, readable < wanted ? readable : size);
}

void DestroyTable(UdtTable& table) {
    if (table.view != nullptr) platform::UnmapView(table.view, table.view_length);
    if (table.mapping != platform::kNoHandle) platform::CloseMapping(table.mapping);
    if (table.file != platform::kNoHandle) platform::CloseFile(table.file);
    release(table.path);

    table.view = nullptr;
    table.view_length = 0;
    table.mapping = platform::kNoHandle;
    table.file = platform::kNoHandle;
    table.path = nullptr;
    clear_positions(table);
}

}  // namespace nrv
