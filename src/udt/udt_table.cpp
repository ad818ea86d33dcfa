// LoadTable: opens and maps a character data file and decides, once, whether
// the rest of the library may read it.
#include "udt/udt_table.h"

#include <atomic>

#include "platform/allocator.h"
#include "udt/file_head.h"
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
    table.last_found = nullptr;
    table.index.state = RecordIndex::NotBuilt;
    table.fault = TableFault{};
}

TableStatus invalid(UdtTable& table, TableFault::Check check, std::uint64_t found,
                    std::uint64_t expected = 0, std::uint64_t content_length = 0) {
    table.fault = {check, found, expected, content_length};
    return TableInvalid;
}

}  // namespace

// Every length below comes from the file and is compared in 64 bits, so no
// value near 2^32 can wrap into a small one and pass.
TableStatus ValidateTable(UdtTable& table, const std::uint8_t* bytes, std::size_t readable,
                          std::uint64_t file_size) {
    clear_positions(table);

    // Size: the file is exactly its content and the trailer.  Anything
    // shorter than a trailer cannot be, and its content length is not read;
    // nor is anything of a file larger than a data file can be.
    if (bytes == nullptr || file_size < kTrailerLength || readable < kFileHeadLength) {
        return invalid(table, TableFault::SizeUnderTrailer, file_size);
    }
    if (file_size > kLargestFile) {
        return invalid(table, TableFault::SizeOverLargest, file_size, kLargestFile);
    }
    const std::uint64_t content_length = read_u32(bytes + kContentLengthOffset);
    if (content_length + kTrailerLength != file_size) {
        return invalid(table, TableFault::Size, file_size, content_length + kTrailerLength,
                       content_length);
    }
    // Only the head was read, and it has changed since: the file is judged
    // by what was read of it.
    if (readable < file_size) {
        return invalid(table, TableFault::Size, readable, content_length + kTrailerLength,
                       content_length);
    }

    const std::uint16_t version = read_u16(bytes + kVersionOffset);
    if (version != kOlderVersion && version != kVersion) {
        return invalid(table, TableFault::Version, version);
    }

    const std::uint16_t sum = CheckWordSum(bytes, content_length);
    const std::uint16_t stored = read_u16(bytes + content_length + kCheckWordOffset);
    if (sum != stored) return invalid(table, TableFault::CheckWord, stored, sum);

    // Regions: the records section holds at least its head, the dictionary's
    // head lies in the content after it, and the dictionary ends inside the
    // content.  The name pool is what remains up to the content's end.
    if (content_length < kFileHeadLength + kRecordsHeadLength) {
        return invalid(table, TableFault::ContentUnderHeads, content_length);
    }
    const std::uint64_t records_length = read_u32(bytes + kRecordsLengthOffset);
    if (records_length < kRecordsHeadLength) {
        return invalid(table, TableFault::RecordsUnderHead, records_length);
    }
    const std::uint64_t dictionary_at = kFileHeadLength + records_length;
    if (dictionary_at + kDictionaryHeadLength > content_length) {
        return invalid(table, TableFault::RecordsPastRoom, records_length,
                       content_length - kFileHeadLength - kDictionaryHeadLength);
    }
    const std::uint64_t dictionary_length =
        read_u32(bytes + dictionary_at + kDictionaryLengthOffset);
    if (dictionary_length < kDictionaryHeadLength ||
        dictionary_at + dictionary_length > content_length) {
        return invalid(table, TableFault::DictionaryLength, dictionary_length,
                       content_length - dictionary_at);
    }

    const auto record_count =
        static_cast<std::size_t>((records_length - kRecordsHeadLength) / kRecordLength);
    table.records_begin = reinterpret_cast<const CharRecord*>(bytes + kRecordsOffset);
    table.records_end = table.records_begin + record_count;
    table.dictionary = bytes + dictionary_at;
    table.name_pool = table.dictionary + dictionary_length;
    table.content_end = bytes + content_length;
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
