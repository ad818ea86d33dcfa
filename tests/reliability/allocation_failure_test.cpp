// Allocation failures, walked through each operation in turn: for k = 1, 2,
// ... the k-th allocation of the operation fails, once (transient) or with
// every one after it (persistent).  Each time the operation must succeed or
// degrade as documented, the library must hold exactly what its state
// accounts for, and a clean run afterwards must give the normal result.  The
// walk ends at the first k at which no allocation failed, so it has then
// failed every allocation the operation makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/exports/build_text.h"
#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "api/exports/start_stop.h"
#include "convert/reading_settings.h"
#include "convert/text_builder.h"
#include "fixture_table.h"
#include "fuzz_support.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "support/printing.h"
#include "support/temp_folder.h"

namespace nrv::test {
namespace {

namespace fs = std::filesystem;

// Characters at level 4 that are named, marked, replaced, spaced and read.
const std::u16string kProbe = u"A, (x) 12 a5~\u00E9 Z!b";
constexpr char16_t kMarks[] = u"(";
constexpr char16_t kBlanks[] = u" ";
constexpr char16_t kPlains[] = u"Aa12";

std::u16string text_of(const char16_t* s) {
    return s != nullptr ? std::u16string(s) : u"<none>";
}

// A conversion of text, counted first when count is negative.
std::u16string convert(const std::u16string& text, std::int32_t count = -1) {
    if (count < 0) count = BuildText(text.c_str(), nullptr, 0);
    std::vector<UdtItem> items(static_cast<std::size_t>(count) + 1);
    const std::int32_t filled = BuildText(text.c_str(), items.data(), 0);
    return as_text(items.data(), static_cast<std::size_t>(filled));
}

// What an operation left behind, as far as its checks need it.
struct Outcome {
    std::int32_t result = 0;
    std::u16string prompt, replace, substitute;
    std::u16string mark, blank, plain, known;
    // The units of kSetUnits that the classification finds in each set.
    std::u16string mark_members, blank_members, known_members;
    std::u16string output;  // a conversion of kProbe, or what the operation converted

    bool operator==(const Outcome&) const = default;
    std::string describe() const {
        return "result " + std::to_string(result) + ", prompt '" + escaped(prompt) +
               "', replace '" + escaped(replace) + "', substitute '" + escaped(substitute) +
               "', sets '" + escaped(mark) + "' '" + escaped(blank) + "' '" + escaped(plain) +
               "' '" + escaped(known) + "', output '" + escaped(output) + "'";
    }
};

// Every unit the sets of the operations hold, old and new.
const std::u16string kSetUnits = u"Aa12( oldert";

// The units of kSetUnits in s ("<none>" holds none of them).
std::u16string members_in(const std::u16string& s) {
    std::u16string members;
    for (char16_t unit : kSetUnits) {
        if (s != u"<none>" && s.find(unit) != std::u16string::npos) members.push_back(unit);
    }
    return members;
}

Outcome state_outcome(std::int32_t result) {
    const LibraryState& s = library_state;
    Outcome o;
    o.result = result;
    o.prompt = text_of(s.caps_prompt);
    o.replace = text_of(s.replace_chars);
    o.substitute = text_of(s.substitute_chars);
    o.mark = text_of(s.mark_chars);
    o.blank = text_of(s.blank_chars);
    o.plain = text_of(s.plain_chars);
    o.known = text_of(s.known_chars);
    for (char16_t unit : kSetUnits) {
        if (s.mark_set.contains(unit)) o.mark_members.push_back(unit);
        if (s.blank_set.contains(unit)) o.blank_members.push_back(unit);
        if (s.known_set.contains(unit)) o.known_members.push_back(unit);
    }
    return o;
}

class Folders {
  public:
    Folders() {
        module_file_ = fuzz::lay_out_folders(root_.path(), true);
        data_ = (root_ / "data").u16string();
        platform::OverrideModuleFileName(module_file_.c_str());
    }
    ~Folders() { platform::OverrideModuleFileName(nullptr); }
    const char16_t* data() const { return data_.c_str(); }
    fs::path module(const std::string& name) const { return root_ / "module" / name; }

  private:
    TempFolder root_;
    std::u16string module_file_;
    std::u16string data_;
};

// Starts cleanly over the fixture with the level and sets the probe needs.
void start_for_probe(const Folders& folders) {
    ASSERT_EQ(StartLibrary(folders.data(), 1033), NRV_UDT_INIT_STARTED);
    SetPunctuationLevel(4);
    SetCharacterSets(kMarks, kBlanks, kPlains);
}

struct Operation;
using Check = std::function<void(const Operation&, const Outcome& normal, const Outcome& got,
                                 std::uint64_t k, bool persistent)>;

struct Operation {
    const char* name;
    std::function<void(Folders&)> prepare;  // runs with allocation failures off
    std::function<Outcome(Folders&)> run;   // the operation under failures
    std::function<void(Outcome&)> observe;  // adds to the outcome, failures off again
    Check acceptable;
};

// ---- Init ------------------------------------------------------------------------

// The probe's output for each configuration Init may end up with, learnt
// from clean starts without the prompt file, the replacement file, or both.
struct InitReferences {
    std::u16string prompt_read;   // the prompt file's prompt
    std::u16string output[2][2];  // [prompt read][pair read]
};

const InitReferences& init_references() {
    static const InitReferences references = [] {
        InitReferences r;
        for (int with_prompt = 0; with_prompt < 2; ++with_prompt) {
            for (int with_pair = 0; with_pair < 2; ++with_pair) {
                fuzz::reset_state();
                Folders folders;
                if (!with_prompt) {
                    // A prompt file without the key: the built-in prompt.
                    write_file(folders.module("udt01033.ini"), "[prompts]\r\n");
                }
                if (!with_pair) fs::remove(folders.module("udt_replace.ini"));
                EXPECT_EQ(StartLibrary(folders.data(), 1033), NRV_UDT_INIT_STARTED);
                if (with_prompt) r.prompt_read = library_state.caps_prompt;
                SetPunctuationLevel(4);
                SetCharacterSets(kMarks, kBlanks, kPlains);
                r.output[with_prompt][with_pair] = convert(kProbe);
                fuzz::reset_state();
            }
        }
        return r;
    }();
    return references;
}

void observe_init(Outcome& o) {
    if (o.result != NRV_UDT_INIT_STARTED) return;
    SetPunctuationLevel(4);
    SetCharacterSets(kMarks, kBlanks, kPlains);
    o.output = convert(kProbe);
}

// A start may fail (3) only for want of memory for the table set; the
// prompt may stay the built-in one; each value of the pair may be missing,
// and a lone value stays undecoded.  The probe then reads as the references
// for that configuration say.
void init_acceptable(const Operation&, const Outcome& normal, const Outcome& got, std::uint64_t,
                     bool) {
    EXPECT_TRUE(got.result == NRV_UDT_INIT_STARTED || got.result == NRV_UDT_INIT_FAILED);
    EXPECT_TRUE(got.prompt == normal.prompt || got.prompt == kBuiltInCapsPrompt);
    const bool pair = got.replace != u"<none>" && got.substitute != u"<none>";
    if (pair) {
        EXPECT_EQ(got.replace, normal.replace);
        EXPECT_EQ(got.substitute, normal.substitute);
    }
    if (got.result == NRV_UDT_INIT_STARTED) {
        const InitReferences& r = init_references();
        const int prompt_read = got.prompt == r.prompt_read ? 1 : 0;
        EXPECT_EQ(got.output, r.output[prompt_read][pair ? 1 : 0]);
    }
}

// ---- SetCharacterRanges ------------------------------------------------------------

// Each set is what was asked or, without memory for it, absent; KnownChars
// joins the sets that are there or is absent; the classification's
// membership matches the strings.
void sets_acceptable(const Operation&, const Outcome& normal, const Outcome& got, std::uint64_t,
                     bool) {
    EXPECT_EQ(got.result, 0);
    for (auto [held, asked] : {std::pair{got.mark, normal.mark}, std::pair{got.blank, normal.blank},
                               std::pair{got.plain, normal.plain}}) {
        EXPECT_TRUE(held == asked || held == u"<none>") << escaped(held);
    }
    std::u16string joined;
    for (const std::u16string* part : {&got.plain, &got.mark, &got.blank}) {
        if (*part != u"<none>") joined += *part;
    }
    if (got.known != u"<none>") {
        EXPECT_EQ(got.known, joined);
    }
    EXPECT_EQ(got.mark_members, members_in(got.mark));
    EXPECT_EQ(got.blank_members, members_in(got.blank));
    EXPECT_EQ(got.known_members, members_in(got.known));
}

// ---- CreateUDTString ----------------------------------------------------------------

// The allocations each unit of the probe makes when converted, learnt by
// converting it alone.
std::vector<std::uint64_t> allocations_per_unit() {
    std::vector<std::uint64_t> per_unit;
    for (char16_t unit : kProbe) {
        const std::u16string one(1, unit);
        const std::uint64_t before = allocation_counters().allocations;
        convert(one, BuildText(one.c_str(), nullptr, 0));
        per_unit.push_back(allocation_counters().allocations - before);
    }
    return per_unit;
}

std::vector<std::uint64_t>& unit_allocations() {
    static std::vector<std::uint64_t> per_unit;
    return per_unit;
}

// A unit whose allocation fails is dropped, as if the text did not hold it:
// with a transient failure the unit of the k-th allocation, with a
// persistent one that unit and every later unit that allocates.
void conversion_acceptable(const Operation&, const Outcome& normal, const Outcome& got,
                           std::uint64_t k, bool persistent) {
    static_cast<void>(normal);
    const std::vector<std::uint64_t>& per_unit = unit_allocations();
    std::u16string kept;
    std::uint64_t seen = 0;
    bool dropping = false;
    for (std::size_t i = 0; i < kProbe.size(); ++i) {
        const bool hit = per_unit[i] > 0 && seen < k && seen + per_unit[i] >= k;
        seen += per_unit[i];
        if (hit) dropping = true;
        if (hit || (dropping && persistent && per_unit[i] > 0)) continue;
        kept.push_back(kProbe[i]);
    }
    EXPECT_EQ(got.output, convert(kept))
        << "the probe without its dropped units: " << escaped(kept);
}

// ---- the walk -------------------------------------------------------------------------

std::vector<Operation> operations() {
    return {
        {"Init", [](Folders&) {},
         [](Folders& f) { return state_outcome(StartLibrary(f.data(), 1033)); }, observe_init,
         init_acceptable},
        {"InitCreatingThePromptFile", [](Folders& f) { fs::remove(f.module("udt01033.ini")); },
         [](Folders& f) { return state_outcome(StartLibrary(f.data(), 1033)); }, observe_init,
         init_acceptable},
        {"SetCharacterRanges", [](Folders&) { SetCharacterSets(u"old", u"older", u"oldest"); },
         [](Folders&) { return state_outcome(SetCharacterSets(kMarks, kBlanks, kPlains)); },
         [](Outcome&) {}, sets_acceptable},
        {"CreateUDTString",
         [](Folders& f) {
             start_for_probe(f);
             if (unit_allocations().empty()) unit_allocations() = allocations_per_unit();
         },
         [](Folders&) {
             // Room for far more than the probe gives: a failure only takes items away.
             std::vector<UdtItem> items(kProbe.size() * 64);
             Outcome o;
             o.result = BuildText(kProbe.c_str(), items.data(), 0);
             o.output = as_text(items.data(), static_cast<std::size_t>(o.result));
             return o;
         },
         [](Outcome&) {}, conversion_acceptable},
        {"StartConvertClose", [](Folders&) {},
         [](Folders& f) {
             Outcome o;
             o.result = StartLibrary(f.data(), 1033);
             if (o.result == NRV_UDT_INIT_STARTED) {
                 SetPunctuationLevel(4);
                 SetCharacterSets(kMarks, kBlanks, kPlains);
                 fuzz::convert_and_check(kProbe, 0);
             }
             StopLibrary();
             o.output = convert(kProbe);
             return o;
         },
         [](Outcome&) {},
         [](const Operation&, const Outcome& normal, const Outcome& got, std::uint64_t, bool) {
             EXPECT_TRUE(got.result == normal.result || got.result == NRV_UDT_INIT_FAILED);
             EXPECT_EQ(got.output, u"") << "stopped: nothing to convert through";
         }},
    };
}

void PrintTo(const Operation& op, std::ostream* os) {
    *os << op.name;
}

class AllocationFailures : public ::testing::TestWithParam<Operation> {
  protected:
    void SetUp() override { fuzz::reset_state(); }
    void TearDown() override { fuzz::reset_state(); }

    // One run of the operation: prepared cleanly, run with allocation k
    // failing (none for k = 0), observed cleanly.  Returns the outcome and
    // whether an allocation failed.
    Outcome run_once(std::uint64_t k, bool persistent, bool* failed) {
        fuzz::reset_state();
        const std::uint64_t baseline = allocation_counters().live_blocks;
        Folders folders;
        const Operation& op = GetParam();
        op.prepare(folders);
        const std::uint64_t failures = allocation_counters().failures;
        fail_allocation(k, persistent);
        Outcome outcome = op.run(folders);
        fail_allocation(0, false);
        *failed = allocation_counters().failures != failures;
        // Whatever the operation did, the library holds only what its state
        // accounts for.
        EXPECT_EQ(allocation_counters().live_blocks - baseline, fuzz::blocks_held_by_state())
            << op.name << ", k = " << k << (persistent ? " and later" : "");
        op.observe(outcome);
        fuzz::reset_state();
        EXPECT_EQ(allocation_counters().live_blocks, baseline) << "released everything";
        return outcome;
    }
};

TEST_P(AllocationFailures, EveryAllocationFailsCleanly) {
    const Operation& op = GetParam();
    bool failed = false;
    const Outcome normal = run_once(0, false, &failed);
    ASSERT_FALSE(failed);

    std::uint64_t highest = 0;
    for (bool persistent : {false, true}) {
        for (std::uint64_t k = 1;; ++k) {
            ASSERT_LT(k, 100000u) << "the walk does not end";
            const Outcome got = run_once(k, persistent, &failed);
            if (!failed) break;
            highest = std::max(highest, k);
            op.acceptable(op, normal, got, k, persistent);
            const Outcome again = run_once(0, false, &failed);
            EXPECT_EQ(again, normal)
                << op.name << " after a failure of allocation " << k << ":\n  normal "
                << normal.describe() << "\n  again  " << again.describe();
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << op.name << ": allocation " << k << (persistent ? " and later" : "")
                              << " failing gave " << got.describe() << "\n  normal "
                              << normal.describe();
                return;
            }
        }
    }
    std::printf("[ alloc    ] %s: highest k %llu%s\n", op.name,
                static_cast<unsigned long long>(highest),
                highest == 0 ? " (it allocates nothing)" : ", each failed once and from then on");
    RecordProperty("highest_k", static_cast<int>(highest));
}

INSTANTIATE_TEST_SUITE_P(, AllocationFailures, ::testing::ValuesIn(operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace nrv::test
