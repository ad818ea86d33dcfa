// A character data file from the input, validated in a heap block of exactly
// its size.  When bit 7 of the control byte is set (half the inputs) the
// harness first writes the right content length and check word, so that
// mutations get past validation to the regions, records and names.  A table
// that validates must keep its positions inside the content in file order;
// every record code, its neighbours, the pseudo-codes and codes from the
// trailer are looked up; both names of every record are decoded; and a short
// text of the file's own codes is converted through the table, with the
// level and mode taken from the trailer's uninterpreted bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "convert/reading_settings.h"
#include "fuzz_support.h"
#include "platform/allocator.h"
#include "udt/record_lookup.h"
#include "udt/table_set.h"
#include "udt/udt_format.h"
#include "udt/udt_table.h"

namespace {

using nrv::read_u16;
using nrv::read_u32;

using nrv::udt_format::kPseudoCodes;
constexpr std::int32_t kModes[] = {0, 4, 5, 1, -1};

void make_valid_frame(std::uint8_t* bytes, std::size_t size) {
    namespace format = nrv::udt_format;
    if (size < format::kTrailerLength || size - format::kTrailerLength > format::kLargestFile)
        return;
    const auto content = static_cast<std::uint32_t>(size - format::kTrailerLength);
    for (int i = 0; i < 4; ++i) {
        bytes[format::kContentLengthOffset + i] = static_cast<std::uint8_t>(content >> (8 * i));
    }
    const std::uint16_t sum = format::CheckWordSum(bytes, content);
    bytes[content + format::kCheckWordOffset] = static_cast<std::uint8_t>(sum);
    bytes[content + format::kCheckWordOffset + 1] = static_cast<std::uint8_t>(sum >> 8);
}

void check_positions(const nrv::UdtTable& table, const std::uint8_t* bytes, std::size_t size) {
    const auto* records_begin = reinterpret_cast<const std::uint8_t*>(table.records_begin);
    const auto* records_end = reinterpret_cast<const std::uint8_t*>(table.records_end);
    FUZZ_CHECK(records_begin == bytes + 32);
    FUZZ_CHECK(records_begin <= records_end);
    FUZZ_CHECK(records_end <= table.dictionary);
    FUZZ_CHECK(table.dictionary + 8 <= table.name_pool);
    FUZZ_CHECK(table.name_pool <= table.content_end);
    FUZZ_CHECK(table.content_end + 16 == bytes + size);
}

// A name is decoded whole when it is of a size to hold; a longer one (a
// legal word list can name two thousand million units) is measured, and its
// copy must hand over exactly the units asked for.
void decode_and_release(const nrv::UdtTable& table, std::uint32_t offset) {
    constexpr std::uint32_t kMostDecodedUnits = 1u << 20;
    nrv::NameShape shape;
    if (nrv::MeasureName(table, offset, &shape) && shape.units > kMostDecodedUnits) {
        std::uint32_t handed = 0;
        const std::uint32_t copied =
            nrv::CopyName(table, offset, kMostDecodedUnits, [&handed](char16_t) { ++handed; });
        FUZZ_CHECK(copied == kMostDecodedUnits && handed == copied);
        return;
    }
    char16_t* name = nrv::DecodeName(table, offset);
    FUZZ_CHECK(name != nullptr || nrv::fuzz::armed());
    nrv::release(name);
}

void look_up(nrv::UdtTable& table, std::uint32_t code, bool must_find) {
    const nrv::CharRecord* found = nrv::FindRecord(table, code);
    if (found == nullptr) {
        FUZZ_CHECK_NOTE(!must_find, "a code of a sorted table was not found");
        return;
    }
    FUZZ_CHECK(found >= table.records_begin && found < table.records_end);
    FUZZ_CHECK(nrv::record_code(*found) == code);
    decode_and_release(table, nrv::record_first_name(*found));
    decode_and_release(table, nrv::record_second_name(*found));
}

// Converts through the table as the current table of a set that lives on
// the stack for the conversion's time.
void convert_through(nrv::UdtTable& table, const std::u16string& text, std::int32_t level,
                     std::int32_t mode) {
    nrv::UdtTable* tables[] = {&table};
    nrv::UdtTableSet set{};
    set.table_count = 1;
    set.tables = tables;
    set.current = &table;
    nrv::library_state.table_set = &set;
    nrv::BuildActionMatrix();
    nrv::library_state.punctuation_level = level;
    nrv::fuzz::convert_and_check(text, mode);
    nrv::library_state.table_set = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    const std::size_t file_size = in.remaining();
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(file_size == 0 ? 1 : file_size));
    FUZZ_CHECK(bytes != nullptr);
    if (file_size > 0) std::memcpy(bytes, in.here(), file_size);
    if ((control.own_bits & 4) != 0) make_valid_frame(bytes, file_size);

    reset_state();
    const std::uint64_t baseline = nrv::allocation_counters().live_blocks;
    arm(control);

    nrv::UdtTable table;
    table.status = nrv::ValidateTable(table, bytes, file_size);
    if (table.status == nrv::TableReady) {
        check_positions(table, bytes, file_size);
        const nrv::CharRecord* begin = table.records_begin;
        const nrv::CharRecord* end = table.records_end;

        bool sorted = true;
        for (const nrv::CharRecord* r = begin; r + 1 < end; ++r) {
            sorted = sorted && nrv::record_code(*r) < nrv::record_code(r[1]);
        }
        std::u16string text;
        for (const nrv::CharRecord* r = begin; r < end; ++r) {
            const std::uint32_t code = nrv::record_code(*r);
            look_up(table, code, sorted);
            look_up(table, code - 1, false);
            look_up(table, code + 1, false);
            decode_and_release(table, nrv::record_first_name(*r));
            decode_and_release(table, nrv::record_second_name(*r));
            if (text.size() < 24) text.push_back(static_cast<char16_t>(code));
        }
        for (std::uint32_t code : kPseudoCodes) look_up(table, code, false);
        for (std::uint32_t code : {0u, 0xFFFFu, 0xFFFFFFFFu}) look_up(table, code, false);

        // The trailer's bytes 4 to 15 are not interpreted: they steer the rest.
        const std::uint8_t* trailer = table.content_end;
        look_up(table, read_u32(trailer + 8), false);
        look_up(table, read_u32(trailer + 12), false);
        text += u"Aa1 ,\u3400\uAC00\uE000\uFA2E";
        text += static_cast<char16_t>(0xD800);
        convert_through(table, text, trailer[4] % 6,
                        kModes[trailer[5] % (sizeof kModes / sizeof kModes[0])]);
    }
    disarm();
    nrv::DestroyTable(table);
    check_holdings(baseline);
    reset_state();
    std::free(bytes);
    return 0;
}
