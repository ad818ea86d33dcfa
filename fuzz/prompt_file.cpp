// The prompt file: the input's bytes become a prompt file that ReadCapsPrompt
// reads; then CreatePromptFile writes a new file with the prompt now in
// force, and a second read takes it back.  After each step the prompt is
// present, SavedCapsPrompt is held exactly while a prompt from a file is in
// force, and nothing but that prompt is allocated.  A prompt of plain
// printable units, without quote or backslash, survives the round trip.
#include "config/prompt_file.h"
#include "api/exports/library_state.h"
#include "api/exports/start_stop.h"
#include "fuzz_support.h"
#include "platform/allocator.h"

namespace {

std::filesystem::path given_file;
std::filesystem::path created_file;

void check_prompt_state(std::uint64_t baseline) {
    const nrv::LibraryState& s = nrv::library_state;
    FUZZ_CHECK(s.caps_prompt != nullptr);
    FUZZ_CHECK((s.saved_caps_prompt != nullptr) == (s.caps_prompt != nrv::kBuiltInCapsPrompt));
    FUZZ_CHECK(s.saved_caps_prompt == nullptr || s.saved_caps_prompt == nrv::kBuiltInCapsPrompt);
    nrv::fuzz::check_holdings(baseline);
}

bool survives_round_trip(const std::u16string& prompt) {
    for (char16_t unit : prompt) {
        if (unit < 0x20 || unit > 0x7E || unit == u'"' || unit == u'\\') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    given_file = nrv::fuzz::scratch_folder() / "udt01033.ini";
    created_file = nrv::fuzz::scratch_folder() / "udt00007.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    write_bytes(given_file, in.here(), in.remaining());
    std::error_code ignored;
    std::filesystem::remove(created_file, ignored);

    reset_state();
    const std::uint64_t baseline = nrv::allocation_counters().live_blocks;
    const std::u16string given_path = given_file.u16string();
    const std::u16string created_path = created_file.u16string();

    const std::uint64_t failures_before = failures_so_far();
    arm(control);
    nrv::ReadCapsPrompt(given_path.c_str());
    check_prompt_state(baseline);
    const std::u16string written = nrv::library_state.caps_prompt;
    nrv::CreatePromptFile(created_path.c_str(), nrv::library_state.caps_prompt);
    check_prompt_state(baseline);
    nrv::ReadCapsPrompt(created_path.c_str());
    check_prompt_state(baseline);
    const bool failed = failures_so_far() != failures_before;
    disarm();

    if (!failed && survives_round_trip(written)) {
        FUZZ_CHECK(nrv::library_state.caps_prompt == written);
    }
    reset_state();
    return 0;
}
