// What every fuzz harness shares: reading its input, the control byte that
// can switch allocation failures on, checks that stop the run with a
// message, a scratch folder, the accounting of what the library holds, and a
// checked conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "nrv_udt.h"

namespace nrv::fuzz {

// Reads an input front to back; a read past its end gives zeros, so every
// input, however short, is a complete one.
class InputReader {
  public:
    InputReader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }
    std::uint8_t u8() { return at_ < end_ ? *at_++ : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32() { return u16() | (static_cast<std::uint32_t>(u16()) << 16); }
    // Up to n units, little-endian; stops early at the end of the input.
    std::u16string units(std::size_t n);
    // Everything left, as units; an odd last byte is dropped.
    std::u16string rest_as_units() { return units(remaining() / 2); }
    const std::uint8_t* here() const { return at_; }
    void skip(std::size_t n) { at_ += n < remaining() ? n : remaining(); }

  private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// The first byte of every input.  When its low four bits are all set (about
// one input in sixteen) allocation failures are on: allocation k = 1 + the
// next byte, counted from when the harness arms them, fails, and with bit 4
// every later one too.  Bits 5 to 7 are the harness's own.
struct Control {
    std::uint8_t own_bits = 0;  // bits 5..7, shifted down to 0..2
    bool failures = false;
    std::uint64_t k = 0;
    bool persistent = false;
};
Control read_control(InputReader& in);

// Switches the input's allocation failures on (when it asks for them) and
// off again.  Harnesses arm once, around the calls under test.
void arm(const Control& control);
void disarm();
bool armed();
bool armed_persistently();

// Allocations that have failed since the library was loaded.
std::uint64_t failures_so_far();

[[noreturn]] void fail(const char* file, int line, const char* condition, const std::string& note);

#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::nrv::fuzz::fail(__FILE__, __LINE__, #condition, std::string()))
#define FUZZ_CHECK_NOTE(condition, note) \
    ((condition) ? void(0) : ::nrv::fuzz::fail(__FILE__, __LINE__, #condition, (note)))

// A folder of the process's own under the temporary folder, removed at exit.
const std::filesystem::path& scratch_folder();
void write_bytes(const std::filesystem::path& path, const void* data, std::size_t size);
void write_text(const std::filesystem::path& path, const std::string& bytes);

// The number of blocks the library's process-wide state owns as it stands:
// the table set with its folder, array, tables and paths, the character
// sets, the replacement pair and a prompt read from a file.  After any call,
// the allocator's live blocks less those held before the library was used
// must equal this, or something leaked.
std::uint64_t blocks_held_by_state();

// Puts the library back into the state of a fresh load, releasing all it
// holds, and switches failures off.
void reset_state();

// Checks that the library holds exactly what its state accounts for, the
// baseline being the live blocks of a fresh, unused state.
void check_holdings(std::uint64_t baseline);

// Converts text the way a host does, counting first and then filling an
// array of count + 1 items followed by a guard region, and checks the
// result: the two counts agree (or, where an allocation failed in between,
// the failure only took items away), nothing beyond count + 1 items is
// touched, the reserved halves are never written, and no attribute but 0 and
// 2 is written.  Returns the count of the filled call.
std::int32_t convert_and_check(const std::u16string& text, std::int32_t mode);

}  // namespace nrv::fuzz
