// Sequences of calls to the nine exports, chosen by the input: starts over
// usable and unusable tables, missing and absent folders, further starts
// that only count, stops, restarts, settings in and out of range, and
// conversions.  A model of the reference count and the settings follows
// along: every result must be one the model allows, the library is started
// exactly while the model says so, and once the last Close has run, nothing
// but a prompt read from a file may stay allocated.
#include <filesystem>
#include <system_error>

#include "api/exports/library_state.h"
#include "fixture_table.h"
#include "fuzz_support.h"
#include "nrv_udt.h"
#include "platform/allocator.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using nrv::library_state;

// Eight entries, matching the % 8 in start(). Five of them are usable, 1033 being listed twice, so
// that many sequences get past Init.
constexpr std::int32_t kLanguages[] = {1033, 44, 7, 0, 100000, -1, 99999, 1033};
constexpr std::int32_t kModes[] = {0, 4, 5, 1, 2, 3, 6, -1};
// Covers both sides of the two accepted ranges, 0 to 2 for SetNumbers and 0 to 5 for
// SetPunctuation, and the extremes of the type.
constexpr std::int32_t kValues[] = {0, 1, 2, 3, 4, 5, 6, -1, INT32_MIN, INT32_MAX};
constexpr int kMostCalls = 64;
// A UTF-16LE prompt file whose prompt is ">".
constexpr char kPromptFile[] = "\xFF\xFE[\0p\0]\0\r\0\n\0C\0A\0P\0I\0T\0A\0L\0=\0\"\0>\0\"\0";

// The paths and the baseline are set once in LLVMFuzzerInitialize and shared by all inputs. host()
// hands out pointers into these strings, so they must not change while a call uses them.
std::u16string module_file;
fs::path module_folder;
std::u16string data_folder;
std::u16string data_folder_with_separator;
std::u16string missing_folder;
std::uint64_t baseline = 0;

const UdtChar* host(const std::u16string& s) {
    return reinterpret_cast<const UdtChar*>(s.c_str());
}
const UdtChar* host(const char16_t* s) {
    return reinterpret_cast<const UdtChar*>(s);
}

// Whether Init over the fixture's data folder starts for the language.
bool usable(std::int32_t language) {
    // Must agree with the tables that the fixture lays out, because start() derives the expected
    // result of Init from it.
    return language == 1033 || language == 44 || language == 100000 || language == -1;
}

// What the library should hold after the calls so far. The initial zeros must match the state that
// reset_state() leaves. Starts and stops change only references: the level and the numbers mode
// outlive a Close and can be set while the library is stopped.
struct Model {
    int references = 0;
    std::int32_t level = 0;
    std::int32_t numbers = 0;
};

void check_model(const Model& model) {
    FUZZ_CHECK(library_state.reference_count == model.references);
    // The table set exists exactly while someone holds a reference: the first start brings it and
    // the last Close drops it.
    FUZZ_CHECK((library_state.table_set != nullptr) == (model.references > 0));
    FUZZ_CHECK(library_state.punctuation_level == model.level);
    FUZZ_CHECK(library_state.numbers_mode == model.numbers);
}

// A string argument: absent (0xFF) or up to 15 units.
struct Argument {
    bool present = false;
    std::u16string units;
    // Keeps an absent argument (null) apart from a present but empty one. The pointer is valid as
    // long as this Argument lives unchanged.
    const UdtChar* get() const { return present ? host(units) : nullptr; }
};

Argument read_argument(nrv::fuzz::InputReader& in) {
    Argument argument;
    const std::uint8_t n = in.u8();
    if (n == 0xFF) return argument;
    argument.present = true;
    argument.units = in.units(n % 16);
    // Cuts at the first NUL, where the library stops reading too, so that units.size() is the
    // length it sees. Twelve units with a NUL at index 5 count as a row of 5 and must be refused.
    argument.units = argument.units.substr(0, argument.units.find(u'\0'));
    return argument;
}

std::int32_t read_value(nrv::fuzz::InputReader& in) {
    const std::uint8_t b = in.u8();
    // Bytes below 0xF0 pick from the table, evenly since 240 is a multiple of its ten entries; the
    // other 16 take any 32-bit value from the input.
    return b < 0xF0 ? kValues[b % (sizeof kValues / sizeof kValues[0])]
                    : static_cast<std::int32_t>(in.u32());
}

void start(nrv::fuzz::InputReader& in, Model& model) {
    const std::uint8_t choice = in.u8();
    const std::int32_t language = kLanguages[in.u8() % 8];
    const UdtChar* folder = nullptr;
    bool good_folder = false;
    switch (choice % 5) {
        case 0:
            folder = host(data_folder);
            good_folder = true;
            break;
        case 1:
            folder = host(missing_folder);
            break;
        case 2:
            folder = nullptr;
            break;
        case 3:
            folder = host(u"");
            break;
        default:
            folder = host(data_folder_with_separator);
            good_folder = true;
            break;
    }
    // Comparing the failure count around Init tells whether a failure struck during this very
    // call, which widens the results allowed below.
    const std::uint64_t failures_before = nrv::fuzz::failures_so_far();
    const std::int32_t result = Init(folder, language);
    const bool failed = nrv::fuzz::failures_so_far() != failures_before;
    // While started, Init must ignore folder and language and only count: even a missing folder
    // answers ALREADY_STARTED, and that start needs a Close of its own.
    if (model.references > 0) {
        FUZZ_CHECK(result == NRV_UDT_INIT_ALREADY_STARTED);
        ++model.references;
        return;
    }
    if (failed) {
        // After a failure Init may still have managed to start or may have given up; the model
        // then follows the answer it gave.
        FUZZ_CHECK(result == NRV_UDT_INIT_STARTED || result == NRV_UDT_INIT_FAILED);
    } else {
        // With no failure the answer is fixed: language 44 over the data folder starts, 7 over it
        // fails, and so does 1033 over the missing folder.
        FUZZ_CHECK(result ==
                   (good_folder && usable(language) ? NRV_UDT_INIT_STARTED : NRV_UDT_INIT_FAILED));
    }
    if (result == NRV_UDT_INIT_STARTED) model.references = 1;
}

// Close is also called with no reference held, and must then leave the count at zero.
void stop(Model& model) {
    Close();
    if (model.references > 0) --model.references;
}

// Removes entries whose names begin with "udt", except udt_replace.ini, so that prompts left by
// one input cannot affect the next. File errors are ignored.
void forget_prompt_files() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(module_folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("udt", 0) == 0 && name != "udt_replace.ini") {
            fs::remove(entry.path(), error);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path& scratch = nrv::fuzz::scratch_folder();
    module_file = nrv::fuzz::lay_out_folders(scratch, false);
    module_folder = scratch / "module";
    nrv::platform::OverrideModuleFileName(module_file.c_str());
    data_folder = (scratch / "data").u16string();
    data_folder_with_separator = data_folder + nrv::platform::kPathSeparator;
    missing_folder = (scratch / "nowhere").u16string();
    nrv::fuzz::reset_state();
    // Taken after reset_state(), so that the check at the end of each input compares against the
    // blocks live before any call.
    baseline = nrv::allocation_counters().live_blocks;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::fuzz;
    InputReader in(data, size);
    const Control control = read_control(in);
    forget_prompt_files();
    if ((control.own_bits & 1) != 0) {
        // The length is explicit because the bytes contain zeros. Taking 1 off drops only the
        // literal's own terminator and keeps the high byte of the last unit.
        write_text(module_folder / "udt01033.ini",
                   std::string(kPromptFile, sizeof kPromptFile - 1));
    }
    reset_state();

    Model model;
    // Armed only once files and state are ready, so that failures fall on the calls under test and
    // not on the preparation.
    arm(control);
    for (int call = 0; call < kMostCalls && in.remaining() > 0; ++call) {
        switch (in.u8() % 10) {
            case 0:
                start(in, model);
                break;
            case 1:
                stop(model);
                break;
            case 2: {
                const std::uint8_t how = in.u8();
                const std::u16string text = in.units(how % 32);
                // One byte gives both choices: the low five bits the length, the top three the
                // mode. 0x25 means up to 5 units and index 1, mode 4.
                const std::int32_t mode = kModes[(how >> 5) % 8];
                const std::int32_t count = convert_and_check(text, mode);
                if (model.references == 0) FUZZ_CHECK(count == 0);
                FUZZ_CHECK(CreateUDTString(nullptr, nullptr, mode) == 0);
                break;
            }
            case 3:
                FUZZ_CHECK(GetNumbers() == model.numbers);
                break;
            case 4:
                FUZZ_CHECK(GetPunctuation() == model.level);
                break;
            case 5: {
                // Separate statements fix the order in which the three arguments consume the
                // input.
                const Argument mark = read_argument(in);
                const Argument blank = read_argument(in);
                const Argument plain = read_argument(in);
                FUZZ_CHECK(SetCharacterRanges(mark.get(), blank.get(), plain.get()) == 0);
                break;
            }
            case 6: {
                const Argument row = read_argument(in);
                // Acceptance depends on the length alone, whatever the units are and whether or
                // not the library is started.
                const bool accepted = row.present && row.units.size() == 12;
                FUZZ_CHECK(SetCustomPunctuation(row.get()) == (accepted ? 0 : 1));
                break;
            }
            case 7: {
                const std::int32_t value = read_value(in);
                const bool accepted = value >= 0 && value <= 2;
                FUZZ_CHECK(SetNumbers(value) == (accepted ? 0 : 1));
                // A refused value leaves the model alone, so check_model() also proves that the
                // library kept its old setting.
                if (accepted) model.numbers = value;
                break;
            }
            case 8: {
                const std::int32_t value = read_value(in);
                const bool accepted = value >= 0 && value <= 5;
                FUZZ_CHECK(SetPunctuation(value) == (accepted ? 0 : 1));
                if (accepted) model.level = value;
                break;
            }
            default:
                while (model.references > 0) stop(model);
                // All references are gone here, so this is a true restart and not one more counted
                // start.
                start(in, model);
                break;
        }
        check_model(model);
    }
    // Disarmed before the remaining Closes and the final checks, which must run without failures.
    disarm();
    while (model.references > 0) stop(model);
    check_model(model);
    // Must come before reset_state(), which could otherwise hide blocks that the last Close left
    // behind.
    check_holdings(baseline);
    reset_state();
    return 0;
}
