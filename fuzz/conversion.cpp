// Conversion over a fixed valid table, with a prompt file and a replacement
// file in place: the input chooses the punctuation level, the numbers mode,
// a custom row, the three character sets, the conversion mode and the text.
// Every setting is made afresh for each input, so that an input means the
// same whatever ran before it.  The setting functions must accept exactly
// the values in range, the sets must hold what was given (or, where memory
// ran out, nothing), and the conversion is checked by convert_and_check.
#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "api/exports/start_stop.h"
#include "convert/char_info.h"
#include "convert/reading_settings.h"
#include "fixture_table.h"
#include "fuzz_support.h"
#include "platform/allocator.h"
#include "platform/platform.h"

namespace {

using nrv::library_state;

constexpr std::int32_t kModes[] = {0, 4, 5, 1, 2, 3, 6, -1};

std::u16string module_file;
std::uint64_t baseline = 0;

// A set argument: absent (0xFF), or up to seven units.
struct SetArgument {
    bool present = false;
    std::u16string units;
    const char16_t* get() const { return present ? units.c_str() : nullptr; }
};

SetArgument read_set(nrv::fuzz::InputReader& in) {
    SetArgument set;
    const std::uint8_t n = in.u8();
    if (n == 0xFF) return set;
    set.present = true;
    set.units = in.units(n % 8);
    set.units = set.units.substr(0, set.units.find(u'\0'));
    return set;
}

// What a set holds after SetCharacterRanges: its argument when that was
// present and not empty, or nothing; nothing may also mean memory ran out.
void check_set(const char16_t* held, const SetArgument& given, bool may_be_missing) {
    if (held == nullptr) {
        FUZZ_CHECK(!given.present || given.units.empty() || may_be_missing);
    } else {
        FUZZ_CHECK(given.present && given.units == held);
    }
}

void check_sets(const SetArgument& mark, const SetArgument& blank, const SetArgument& plain,
                bool failures) {
    check_set(library_state.mark_chars, mark, failures);
    check_set(library_state.blank_chars, blank, failures);
    check_set(library_state.plain_chars, plain, failures);
    std::u16string joined;
    for (const char16_t* part :
         {library_state.plain_chars, library_state.mark_chars, library_state.blank_chars}) {
        if (part != nullptr) joined += part;
    }
    if (library_state.known_chars == nullptr) {
        FUZZ_CHECK(joined.empty() || failures);
    } else {
        FUZZ_CHECK(joined == library_state.known_chars);
    }
    for (char16_t unit : joined) {
        FUZZ_CHECK(library_state.known_set.contains(unit) ==
                   (library_state.known_chars != nullptr));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    module_file = nrv::fuzz::lay_out_folders(nrv::fuzz::scratch_folder(), true);
    nrv::platform::OverrideModuleFileName(module_file.c_str());
    const std::u16string data = (nrv::fuzz::scratch_folder() / "data").u16string();
    const std::uint64_t live = nrv::allocation_counters().live_blocks;
    FUZZ_CHECK(nrv::StartLibrary(data.c_str(), 1033) == NRV_UDT_INIT_STARTED);
    FUZZ_CHECK(library_state.caps_prompt == std::u16string(u"Upper !"));
    baseline = live;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    const std::int32_t level = in.u8() % 8;
    const std::int32_t numbers = in.u8() % 4;
    const std::int32_t mode = kModes[in.u8() % 8];
    const std::uint8_t row_length = in.u8();
    std::u16string row;
    for (std::size_t i = 0; i < row_length % 16u; ++i) {
        const std::uint8_t b = in.u8();
        row.push_back(b == 0xFF ? u'x' : static_cast<char16_t>(u'0' + b % 5));
    }
    const SetArgument mark = read_set(in);
    const SetArgument blank = read_set(in);
    const SetArgument plain = read_set(in);
    const std::u16string text = in.rest_as_units();

    nrv::BuildActionMatrix();
    library_state.punctuation_level = 0;
    library_state.numbers_mode = 0;
    const std::int32_t old_level = 0;
    const std::int32_t old_numbers = 0;
    FUZZ_CHECK(nrv::SetPunctuationLevel(level) == (level <= 5 ? 0 : 1));
    FUZZ_CHECK(library_state.punctuation_level == (level <= 5 ? level : old_level));
    FUZZ_CHECK(nrv::SetNumbersMode(numbers) == (numbers <= 2 ? 0 : 1));
    FUZZ_CHECK(library_state.numbers_mode == (numbers <= 2 ? numbers : old_numbers));
    if ((row_length & 0x80) == 0) {
        FUZZ_CHECK(nrv::SetCustomRow(row.c_str()) == (row.size() == 12 ? 0 : 1));
    }

    const std::uint64_t failures_before = failures_so_far();
    arm(control);
    FUZZ_CHECK(nrv::SetCharacterSets(mark.get(), blank.get(), plain.get()) == 0);
    check_sets(mark, blank, plain, failures_so_far() != failures_before);
    convert_and_check(text, mode);
    disarm();
    check_holdings(baseline);
    FUZZ_CHECK(library_state.conversion_mode == mode);
    return 0;
}
