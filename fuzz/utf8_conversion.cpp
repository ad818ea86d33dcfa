// nrv_convert_utf8 over a fixed valid table: the input chooses the level,
// the numbers mode, the conversion mode, the stop flag, the reading options
// and a capacity, and the rest of it is the text, as bytes that are often
// not UTF-8.  Checked:
// - ill-formed text gives NRV_E_BAD_UTF8 at the offset a plain reference
//   check finds, sizing and filling alike, and the filling call writes
//   nothing;
// - otherwise the sizing and the filling call give one size, the output is
//   well-formed UTF-8 and is what nrv_convert gives for the same text in
//   UTF-16, the attributes are 0 or 2, the positions never fall and lie
//   within the text;
// - a capacity below the size gives NRV_E_TOO_SMALL with that size, and
//   nothing is written at or past the capacity;
// - with allocation failures the call succeeds or says NRV_E_NO_MEMORY, and
//   the reader, once destroyed, holds nothing.
#include <cstring>
#include <string>
#include <vector>

#include "fixture_table.h"
#include "fuzz_support.h"
#include "nrv_udt_engine.h"
#include "platform/allocator.h"
#include "platform/utf8.h"

namespace {

constexpr std::int32_t kModes[] = {0, 4, 5, 1};
constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::size_t kGuard = 16;

nrv_engine* engine = nullptr;
std::u16string every_unit;

// The length of the longest well-formed prefix of s, by the table of
// well-formed byte sequences: the reference the library's decoder must
// agree with.
std::size_t well_formed_prefix(const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = s[i];
        std::size_t follow = 0;
        std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            follow = 1;
        } else if (b == 0xE0) {
            follow = 2, low = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            follow = 2;
        } else if (b == 0xED) {
            follow = 2, high = 0x9F;
        } else if (b == 0xF0) {
            follow = 3, low = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            follow = 3;
        } else if (b == 0xF4) {
            follow = 3, high = 0x8F;
        } else {
            return i;
        }
        if (n - i <= follow) return i;
        if (s[i + 1] < low || s[i + 1] > high) return i;
        for (std::size_t k = 2; k <= follow; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
        }
        i += follow + 1;
    }
    return n;
}

// The items' units as the header says they are written: a pair of one
// attribute as one character, any other surrogate as U+FFFD; attributes
// gets each byte's item's attribute.
std::string utf8_of_items(const std::vector<nrv_item>& items, std::string* attributes) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        char16_t units[2] = {items[i].unit, 0};
        std::size_t n = 1;
        const bool pair = units[0] >= 0xD800 && units[0] <= 0xDBFF && i + 1 < items.size() &&
                          items[i + 1].unit >= 0xDC00 && items[i + 1].unit <= 0xDFFF &&
                          items[i + 1].attribute == items[i].attribute;
        const auto attribute = static_cast<char>(items[i].attribute);
        if (pair) units[n++] = items[++i].unit;
        nrv::platform::utf8::Encode(units, n, nrv::platform::utf8::LoneSurrogate::Replace,
                                    [&](std::uint8_t b) {
                                        out.push_back(static_cast<char>(b));
                                        attributes->push_back(attribute);
                                        return true;
                                    });
    }
    return out;
}

bool untouched(const void* block, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(block);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (p[i] != kUntouched) return false;
    }
    return true;
}

struct Buffers {
    std::vector<char> out;
    std::vector<std::uint8_t> attributes;
    std::vector<std::uint32_t> positions;
    explicit Buffers(std::size_t n)
        : out(n + kGuard), attributes(n + kGuard), positions(n + kGuard) {
        std::memset(out.data(), kUntouched, out.size());
        std::memset(attributes.data(), kUntouched, attributes.size());
        std::memset(positions.data(), kUntouched, positions.size() * sizeof(std::uint32_t));
    }
    // Nothing written from from on.
    bool untouched_from(std::size_t from) const {
        return untouched(out.data() + from, out.size() - from) &&
               untouched(attributes.data() + from, attributes.size() - from) &&
               untouched(positions.data() + from,
                         (positions.size() - from) * sizeof(std::uint32_t));
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    nrv::fuzz::lay_out_folders(nrv::fuzz::scratch_folder(), false);
    const std::string data = (nrv::fuzz::scratch_folder() / "data").string();
    FUZZ_CHECK(nrv_engine_open(data.c_str(), 1033, &engine, nullptr, 0) == NRV_OK);
    for (unsigned u = 1; u <= 0xFFFF; ++u) every_unit.push_back(static_cast<char16_t>(u));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    const std::int32_t level = in.u8() % 6;
    const std::int32_t numbers = in.u8() % 3;
    const std::uint8_t choice = in.u8();
    const std::int32_t mode = kModes[choice & 3];
    const std::uint32_t flags = (choice & 4) != 0 ? NRV_CONVERT_STOP_AT_NUL : 0;
    const bool with_positions = (choice & 8) == 0;
    const std::uint32_t options = (choice >> 4) & 7;  // the reading options
    const std::uint16_t short_by = in.u16();
    const std::uint8_t* text = in.here();
    const std::size_t length = in.remaining();
    const char* bytes = reinterpret_cast<const char*>(text);

    const std::uint64_t live_before = nrv::allocation_counters().live_blocks;
    nrv_reader* reader = nullptr;
    FUZZ_CHECK(nrv_reader_create(engine, &reader) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_sets(reader, u",.", 2, nullptr, 0, every_unit.data(),
                                   every_unit.size()) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_level(reader, level) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_numbers(reader, numbers) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_mode(reader, mode) == NRV_OK);
    FUZZ_CHECK(nrv_reader_set_options(reader, options) == NRV_OK);

    std::size_t end = length;
    if ((flags & NRV_CONVERT_STOP_AT_NUL) != 0) {
        const void* nul = std::memchr(text, 0, length);
        if (nul != nullptr)
            end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - text);
    }
    const std::size_t good = well_formed_prefix(text, end);

    arm(control);
    std::size_t needed = 0, bad = 0;
    nrv_status status =
        nrv_convert_utf8(reader, bytes, length, flags, nullptr, nullptr, nullptr, 0, &needed, &bad);
    if (status == NRV_E_NO_MEMORY) {
        FUZZ_CHECK(armed());
        disarm();
        nrv_reader_destroy(reader);
        FUZZ_CHECK(nrv::allocation_counters().live_blocks == live_before);
        return 0;
    }
    if (good < end) {
        FUZZ_CHECK(status == NRV_E_BAD_UTF8 && bad == good && needed == 0);
        Buffers buffers(64);
        bad = 0;
        status = nrv_convert_utf8(reader, bytes, length, flags, buffers.out.data(),
                                  buffers.attributes.data(), buffers.positions.data(), 64, &needed,
                                  &bad);
        FUZZ_CHECK(status == NRV_E_BAD_UTF8 || (status == NRV_E_NO_MEMORY && armed()));
        if (status == NRV_E_BAD_UTF8) FUZZ_CHECK(bad == good);
        FUZZ_CHECK(buffers.untouched_from(0));
    } else if (needed <= (std::size_t{1} << 24)) {
        FUZZ_CHECK(status == NRV_OK);
        Buffers buffers(needed);
        std::size_t filled = 0;
        status = nrv_convert_utf8(
            reader, bytes, length, flags, buffers.out.data(), buffers.attributes.data(),
            with_positions ? buffers.positions.data() : nullptr, needed, &filled, nullptr);
        FUZZ_CHECK(buffers.untouched_from(needed));
        if (status == NRV_OK) {
            FUZZ_CHECK_NOTE(filled == needed,
                            std::to_string(filled) + " vs " + std::to_string(needed));
            const std::string out(buffers.out.data(), needed);
            std::size_t out_bad = 0;
            FUZZ_CHECK(nrv::platform::utf8::DecodeWellFormed(
                reinterpret_cast<const std::uint8_t*>(out.data()), out.size(), &out_bad,
                [](char16_t, std::size_t) {}));
            for (std::size_t i = 0; i < needed; ++i) {
                FUZZ_CHECK(buffers.attributes[i] == 0 ||
                           buffers.attributes[i] == NRV_ATTRIBUTE_MARKED);
                if (!with_positions) continue;
                FUZZ_CHECK(buffers.positions[i] < end);
                if (i > 0) FUZZ_CHECK(buffers.positions[i - 1] <= buffers.positions[i]);
            }
            // The UTF-16 conversion of the same text gives the same output.
            disarm();
            std::u16string units;
            std::size_t unused = 0;
            FUZZ_CHECK(nrv::platform::utf8::DecodeWellFormed(
                text, end, &unused, [&](char16_t unit, std::size_t) { units.push_back(unit); }));
            std::size_t count = 0;
            FUZZ_CHECK(nrv_convert(reader, units.data(), units.size(), 0, nullptr, 0, &count) ==
                       NRV_OK);
            std::vector<nrv_item> items(count);
            FUZZ_CHECK(nrv_convert(reader, units.data(), units.size(), 0, items.data(), count,
                                   &count) == NRV_OK);
            std::string attributes;
            FUZZ_CHECK(utf8_of_items(items, &attributes) == out);
            FUZZ_CHECK(std::memcmp(attributes.data(), buffers.attributes.data(), needed) == 0);
        } else {
            FUZZ_CHECK(status == NRV_E_NO_MEMORY && armed());
        }
        // A capacity below the size.
        if (needed > 0 && status == NRV_OK) {
            arm(control);
            const std::size_t capacity = needed - 1 - short_by % needed;
            Buffers small(capacity);
            std::size_t told = 0;
            status = nrv_convert_utf8(reader, bytes, length, flags, small.out.data(),
                                      small.attributes.data(), small.positions.data(), capacity,
                                      &told, nullptr);
            FUZZ_CHECK(status == NRV_E_TOO_SMALL || (status == NRV_E_NO_MEMORY && armed()));
            if (status == NRV_E_TOO_SMALL) FUZZ_CHECK(told == needed);
            FUZZ_CHECK(small.untouched_from(capacity));
        }
    }
    disarm();
    nrv_reader_destroy(reader);
    FUZZ_CHECK(nrv::allocation_counters().live_blocks == live_before);
    return 0;
}
