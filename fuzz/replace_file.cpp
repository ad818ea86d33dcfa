// The replacement file: the input's bytes become udt_replace.ini, which is
// read for both keys and decoded as Init does it.  Each value read is at most
// 511 units, and nothing but the two values may stay allocated.
#include "config/replace_file.h"
#include "config/escapes.h"
#include "fuzz_support.h"
#include "platform/allocator.h"

namespace {

std::u16string replace_path;

std::size_t length_of(const char16_t* s) {
    std::size_t n = 0;
    while (s != nullptr && s[n] != 0) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    replace_path = (nrv::fuzz::scratch_folder() / "udt_replace.ini").u16string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    write_bytes(std::filesystem::path(replace_path), in.here(), in.remaining());

    const std::uint64_t live = nrv::allocation_counters().live_blocks;
    char16_t* replace = nullptr;
    char16_t* substitute = nullptr;
    arm(control);
    nrv::ReadSetting(u"Replace", replace_path.c_str(), replace);
    nrv::ReadSetting(u"Substitute", replace_path.c_str(), substitute);
    if (replace != nullptr && substitute != nullptr) {
        nrv::DecodeEscapes(replace);
        nrv::DecodeEscapes(substitute);
    }
    disarm();

    FUZZ_CHECK(length_of(replace) <= 511);
    FUZZ_CHECK(length_of(substitute) <= 511);
    FUZZ_CHECK(nrv::allocation_counters().live_blocks ==
               live + (replace != nullptr) + (substitute != nullptr));
    nrv::release(replace);
    nrv::release(substitute);
    return 0;
}
