/*
 * Supports the harnesses around the calls under test: it plans allocation failures from the input,
 * accounts for the blocks the library's state owns, and compares a counting conversion with a
 * filling one. The control read from the input goes through arm to the allocator and into two
 * file-wide flags, which convert_and_check consults to decide whether counting again is
 * worthwhile. A harness resets the state before it takes its baseline of live blocks, and
 * check_holdings later measures against that baseline. A check that does not hold prints its
 * message and aborts the process.
 */
#include "fuzz_support.h"
#include "api/exports/build_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <system_error>
#include <vector>

#include "api/exports/library_state.h"
#include "convert/text_builder.h"
#include "platform/allocator.h"
#include "support/core_state.h"
#include "udt/table_set.h"

namespace nrv::fuzz {
namespace {

// These flags record what was asked of the allocator, not what has happened: after a single
// failure is spent, failures_armed stays true until disarm.
bool failures_armed = false;
bool failures_persistent = false;

// Items of the caller's array that the library must never write carry this
// pattern in every byte, so that any write shows.
constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::size_t kGuardItems = 16;
// The largest count whose array a check fills: 64 MiB of items.
constexpr std::size_t kMostFilledItems = std::size_t{1} << 24;

std::uint16_t untouched_u16() {
    return kUntouched | (kUntouched << 8);
}

// Copied from bytes because 0xA5A5A5A5 does not fit a positive int32. The result is negative,
// -1515870811, so it cannot be taken for an attribute of 0.
std::int32_t untouched_i32() {
    std::int32_t value;
    const std::uint8_t bytes[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::random_device entropy;
        auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            auto candidate = base / ("nrv-udt-fuzz-" + std::to_string(entropy()));
            // create_directory returns false for a folder that already exists, so a name in use is
            // passed over and only a folder made here is later removed.
            if (std::filesystem::create_directory(candidate)) path = candidate;
        }
        if (path.empty()) {
            std::fprintf(stderr, "fuzz: cannot create a scratch folder under %s\n",
                         base.string().c_str());
            std::abort();
        }
    }
    // The error_code form keeps a failed removal from throwing out of the destructor. After
    // std::abort no destructor runs, so a failed check leaves the folder and its files behind.
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

// Asking for two remaining bytes keeps a lone last byte from being padded with a zero: three bytes
// give one unit and leave the third unread.
std::u16string InputReader::units(std::size_t n) {
    std::u16string out;
    while (n-- > 0 && remaining() >= 2) out.push_back(static_cast<char16_t>(u16()));
    return out;
}

// For the bytes 0xBF 0x02, own_bits is 5, the low four bits switch failures on, k is 3 and bit 4
// makes them persistent. The second byte is consumed only when failures are on; otherwise it stays
// part of the harness's data.
Control read_control(InputReader& in) {
    const std::uint8_t byte = in.u8();
    Control control;
    control.own_bits = static_cast<std::uint8_t>(byte >> 5);
    control.failures = (byte & 0x0F) == 0x0F;
    if (control.failures) {
        control.k = 1 + std::uint64_t{in.u8()};
        control.persistent = (byte & 0x10) != 0;
    }
    return control;
}

void arm(const Control& control) {
    if (!control.failures) return;
    fail_allocation(control.k, control.persistent);
    failures_armed = true;
    failures_persistent = control.persistent;
}

void disarm() {
    // Zero is never a planned k, as read_control starts at 1.
    fail_allocation(0, false);
    failures_armed = false;
    failures_persistent = false;
}

bool armed() {
    return failures_armed;
}
bool armed_persistently() {
    return failures_armed && failures_persistent;
}

std::uint64_t failures_so_far() {
    return allocation_counters().failures;
}

void fail(const char* file, int line, const char* condition, const std::string& note) {
    std::fprintf(stderr, "%s:%d: check failed: %s%s%s\n", file, line, condition,
                 note.empty() ? "" : ": ", note.c_str());
    std::fflush(stderr);
    std::abort();
}

const std::filesystem::path& scratch_folder() {
    // Created on the first call, so a harness that never asks for the folder makes none.
    static Scratch scratch;
    return scratch.path;
}

void write_bytes(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also sees a write that fails only at that
    // point.
    out.close();
    FUZZ_CHECK_NOTE(out.good(), "cannot write " + path.string());
}

void write_text(const std::filesystem::path& path, const std::string& bytes) {
    write_bytes(path, bytes.data(), bytes.size());
}

std::uint64_t blocks_held_by_state() {
    const LibraryState& s = library_state;
    std::uint64_t blocks = 0;
    if (const UdtTableSet* set = s.table_set) {
        // Each comparison adds 0 or 1. A set with a folder, an array and two tables with paths
        // comes to 1 + 1 + 1 + 2 * 2 = 7 blocks.
        blocks += 1 + (set->folder != nullptr) + (set->tables != nullptr);
        for (std::int32_t i = 0; i < set->table_count; ++i) {
            blocks += 1 + (set->tables[i]->path != nullptr);
        }
    }
    for (const char16_t* owned : {s.blank_chars, s.mark_chars, s.plain_chars, s.known_chars,
                                  s.replace_chars, s.substitute_chars}) {
        blocks += owned != nullptr;
    }
    // This compares addresses, not text: the built-in prompt is not an allocated block, even when
    // a file's prompt reads the same.
    blocks += s.caps_prompt != kBuiltInCapsPrompt;
    return blocks;
}

void reset_state() {
    test::reset_library_state();
    disarm();
}

void check_holdings(std::uint64_t baseline) {
    const std::uint64_t live = allocation_counters().live_blocks;
    const std::uint64_t held = blocks_held_by_state();
    // The subtraction in the note is unsigned, so fewer live blocks than the baseline show as a
    // huge number.
    FUZZ_CHECK_NOTE(live == baseline + held, std::to_string(live - baseline) +
                                                 " blocks live, the state accounts for " +
                                                 std::to_string(held));
}

std::int32_t convert_and_check(const std::u16string& text, std::int32_t mode) {
    std::uint64_t before = failures_so_far();
    std::int32_t count = BuildText(text.c_str(), nullptr, mode);
    // A transient failure spent on the count is not repeated: count again, so
    // that the array is sized for what the filling call will produce.
    if (failures_so_far() != before && !armed_persistently()) {
        // Taking the mark anew makes failed_in_count speak of the second count alone, the one that
        // sizes the array.
        before = failures_so_far();
        count = BuildText(text.c_str(), nullptr, mode);
    }
    const bool failed_in_count = failures_so_far() != before;
    FUZZ_CHECK(count >= 0);
    // A legal word list can name some two thousand million units: an array
    // for such a count is not filled, and the count is only checked to be
    // the same again.
    if (static_cast<std::size_t>(count) > kMostFilledItems) {
        before = failures_so_far();
        const std::int32_t again = BuildText(text.c_str(), nullptr, mode);
        // The counts are compared only when neither call met a failure, since a dropped name
        // changes the count.
        if (!failed_in_count && failures_so_far() == before) FUZZ_CHECK(again == count);
        return count;
    }

    // The extra item has room for an attribute after the last unit. A count of 3 gives 4 items and
    // 16 guards: items 0 to 2 may be filled, item 3 may get an attribute only, and items 4 to 19
    // must keep the pattern.
    const std::size_t needed = static_cast<std::size_t>(count) + 1;
    std::vector<UdtItem> items(needed + kGuardItems);
    std::memset(items.data(), kUntouched, items.size() * sizeof(UdtItem));
    before = failures_so_far();
    const std::int32_t filled = BuildText(text.c_str(), items.data(), mode);
    const bool failed_in_fill = failures_so_far() != before;

    if (!failed_in_count && !failed_in_fill) {
        FUZZ_CHECK_NOTE(filled == count,
                        "counted " + std::to_string(count) + ", filled " + std::to_string(filled));
    } else {
        // A unit whose name cannot be had is dropped, which never adds items.
        FUZZ_CHECK_NOTE(filled <= count, "counted " + std::to_string(count) + ", filled " +
                                             std::to_string(filled) + " under failures");
    }
    // An empty text touches no item, not even an attribute.
    const bool empty = text.empty() || text[0] == 0;
    if (empty) FUZZ_CHECK(filled == 0);

    const std::uint16_t unit_pattern = untouched_u16();
    const std::int32_t attribute_pattern = untouched_i32();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UdtItem& item = items[i];
        FUZZ_CHECK_NOTE(item.reserved == unit_pattern,
                        "reserved half of item " + std::to_string(i));
        // The limits follow filled, not count. If failures cut 5 items to 3, item 3 may still take
        // an attribute, but its unit and everything from item 4 on must be untouched.
        const bool produced = i < static_cast<std::size_t>(filled);
        const bool next = i == static_cast<std::size_t>(filled);
        if (!produced) {
            FUZZ_CHECK_NOTE(item.unit == unit_pattern, "unit of item " + std::to_string(i) +
                                                           " beyond the count " +
                                                           std::to_string(filled));
        }
        if (!produced && (!next || empty)) {
            FUZZ_CHECK_NOTE(item.attribute == attribute_pattern,
                            "attribute of item " + std::to_string(i) + " beyond count + 1");
        }
        // The pattern is accepted on produced items too, so a unit may be written without its
        // attribute.
        FUZZ_CHECK_NOTE(
            item.attribute == attribute_pattern || item.attribute == 0 ||
                item.attribute == NRV_UDT_ATTRIBUTE_MARKED,
            "attribute " + std::to_string(item.attribute) + " of item " + std::to_string(i));
    }
    return filled;
}

}  // namespace nrv::fuzz
