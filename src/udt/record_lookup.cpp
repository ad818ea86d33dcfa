// FindRecord and DecodeName: reading records and names in place in the view.
#include "udt/record_lookup.h"

#include "api/allocator.h"

namespace nrv {
namespace {

constexpr char16_t kBlank = u' ';
constexpr std::uint16_t kLiteralBit = 0x8000;
constexpr std::uint16_t kCountMask = 0x7FFF;
// Word entries follow the dictionary's 8-byte head; an index into the head
// names no word.
constexpr std::uint64_t kFirstWordIndex = 4;

// Counts the units of a name and, when it has somewhere to put them, writes
// them too, never past its capacity.
class NameSink {
public:
    NameSink(char16_t* out, std::uint64_t capacity) : out_(out), capacity_(capacity) {}

    void put(char16_t unit) {
        if (out_ != nullptr && count_ < capacity_) out_[count_] = unit;
        ++count_;
    }
    void put_units(const std::uint8_t* at, std::uint64_t units) {
        for (std::uint64_t i = 0; i < units; ++i) put(static_cast<char16_t>(read_u16(at + 2 * i)));
    }
    std::uint64_t count() const { return count_; }

private:
    char16_t* out_;
    std::uint64_t capacity_;
    std::uint64_t count_ = 0;
};

// Walks the name entry at name_offset into sink.  The sizing pass and the
// copying pass both run this one walk, so they agree unit for unit, and the
// sink's capacity keeps the copy inside the allocation even if the file
// changed between them.  Returns false when the entry, its word indices or a
// word reach outside their region, or a count is 0.
bool walk_name(const UdtTable& table, std::uint32_t name_offset, NameSink& sink) {
    const auto pool_bytes = static_cast<std::uint64_t>(table.content_end - table.name_pool);
    const auto dictionary_bytes = static_cast<std::uint64_t>(table.name_pool - table.dictionary);

    const std::uint64_t entry_at = 2 * static_cast<std::uint64_t>(name_offset);
    if (entry_at + 2 > pool_bytes) return false;
    const std::uint8_t* entry = table.name_pool + entry_at;
    const std::uint16_t head = read_u16(entry);

    if ((head & kLiteralBit) != 0) {
        const std::uint64_t units = head & kCountMask;
        if (units == 0 || entry_at + 2 * units > pool_bytes) return false;
        sink.put_units(entry + 2, units - 1);
        return true;
    }

    if (head == 0 || entry_at + 2 * static_cast<std::uint64_t>(head) > pool_bytes) return false;
    const std::uint64_t words = head - 1u;
    for (std::uint64_t i = 0; i < words; ++i) {
        const std::uint64_t index = read_u16(entry + 2 + 2 * i);
        const std::uint64_t word_at = 2 * index;
        if (index < kFirstWordIndex || word_at + 2 > dictionary_bytes) return false;
        const std::uint8_t* word = table.dictionary + word_at;
        const std::uint64_t count = read_u16(word);
        if (count == 0 || word_at + 2 * count > dictionary_bytes) return false;
        if (i > 0) sink.put(kBlank);
        sink.put_units(word + 2, count - 1);
    }
    return true;
}

}  // namespace

const CharRecord* FindRecord(UdtTable& table, std::uint32_t code) {
    if (table.status != TableReady) return nullptr;
    const std::int64_t n = table.records_end - table.records_begin;
    std::int64_t low = 0;
    std::int64_t high = n - 1;
    std::int64_t middle = high / 2;
    while (low <= high) {
        const CharRecord& record = table.records_begin[middle];
        const std::uint32_t record_at_middle = record_code(record);
        if (record_at_middle == code) {
            table.last_found = &record;
            return &record;
        }
        if (code < record_at_middle) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
        middle = (low + high) / 2;
    }
    return nullptr;
}

char16_t* DecodeName(const UdtTable& table, std::uint32_t name_offset) {
    NameSink sizing(nullptr, 0);
    // A malformed entry cannot be trusted for any of its units, so it is the
    // empty name: the character then says nothing rather than whatever other
    // bytes of the file the entry points at.
    if (table.status != TableReady || !walk_name(table, name_offset, sizing)) return new_string(0);

    const auto units = static_cast<std::size_t>(sizing.count());
    char16_t* name = new_string(units);
    if (name == nullptr) return nullptr;
    NameSink copying(name, units);
    walk_name(table, name_offset, copying);
    return name;
}

}  // namespace nrv
