// The benchmarks: conversion throughput against the least work a conversion
// must do, Init against mapping and summing its file, allocations per
// converted unit and the heap held after Init.  bench/run turns the results
// into the table of figures and ratios.
//
// Everything goes through the exported functions, linked from the library's
// internals so that the allocator's counters can be read in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "nrv_udt.h"
#include "nrv_udt_engine.h"
#include "platform/allocator.h"
#include "platform/platform.h"
#include "udt/byte_access.h"

namespace nrv::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kKorean = 1042;      // the largest bundled file
constexpr std::int32_t kGenerated = 60000;  // the generated file's number
constexpr std::size_t kGeneratedRecords = 60000;
constexpr std::size_t kCorpusUnits = 128 * 1024;  // 256 KiB of UTF-16 per text

// A corpus text and the language a host reading it would start.
struct Corpus {
    const char* name;
    const char* file;
    std::int32_t language;
    std::u16string text;
    std::u16string plain;  // the language's letters and digits
};

struct Workspace {
    fs::path data;     // the bundled data files, as the build compiles them
    fs::path scratch;  // this run's own folder: the generated file, the INI files
    std::u16string module_file;
    std::vector<Corpus> corpus;
};

Workspace workspace;

const UdtChar* udt(const std::u16string& s) {
    return s.c_str();
}

// The least work any conversion must do: read each unit up to the NUL and
// write its item with the unit and an attribute.  Kept out of line so that
// it is measured as a call like CreateUDTString.
[[gnu::noinline]] std::int32_t LimitWalk(const char16_t* text, UdtItem* items) {
    std::int32_t count = 0;
    for (const char16_t* p = text; *p != 0; ++p, ++count) {
        items[count].unit = *p;
        items[count].attribute = 0;
    }
    return count;
}

// ---- reading settings ---------------------------------------------------------

struct Setting {
    const char* name;
    std::int32_t level;
    std::int32_t mode;
};

constexpr Setting kSettings[] = {
    {"level0", 0, 0}, {"level2", 2, 0}, {"level4", 4, 0}, {"level5", 5, 0}, {"mode4", 2, 4},
};

// A custom row unlike the fixed ones: letters and digits plain, classes 1
// and 9 by their second name, the others named or marked.
constexpr char16_t kCustomRow[] = u"031122222311";

// Starts the library over the text's language with the setting in force and
// the language's letters and digits as plain characters.
bool start(benchmark::State& state, const Corpus& corpus, const Setting& setting) {
    if (Init(udt(workspace.data.u16string()), corpus.language) != 0) {
        state.SkipWithError("Init failed");
        return false;
    }
    SetPunctuation(setting.level);
    SetCustomPunctuation(kCustomRow);
    SetNumbers(0);
    SetCharacterRanges(nullptr, nullptr, udt(corpus.plain));
    return true;
}

// ---- conversion -------------------------------------------------------------------

void Limit(benchmark::State& state, const std::u16string* text) {
    std::vector<UdtItem> items(text->size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LimitWalk(text->c_str(), items.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// Converts the text again and again under the setting, counting only or
// filling an array of the size a count gave.  Afterwards one more
// conversion, now in steady state, gives the allocations per unit.
void Convert(benchmark::State& state, const Corpus* corpus, const std::u16string* text,
             Setting setting, bool fill) {
    if (!start(state, *corpus, setting)) return;
    const std::int32_t count = CreateUDTString(udt(*text), nullptr, setting.mode);
    std::vector<UdtItem> items(static_cast<std::size_t>(count) + 1);
    UdtItem* out = fill ? items.data() : nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CreateUDTString(udt(*text), out, setting.mode));
        benchmark::ClobberMemory();
    }
    const std::uint64_t before = allocation_counters().allocations;
    const std::int32_t again = CreateUDTString(udt(*text), out, setting.mode);
    const std::uint64_t allocations = allocation_counters().allocations - before;
    Close();
    if (again != count) state.SkipWithError("count and conversion differ");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
    state.counters["items_per_unit"] =
        static_cast<double>(count) / static_cast<double>(text->size());
    state.counters["allocs_per_unit"] =
        static_cast<double>(allocations) / static_cast<double>(text->size());
}

// ---- as a host converts: count, then fill, text after text -----------------

// A host's texts: the corpus files as they are (1 to 3 KB each), and a
// 100-unit utterance, the first 100 units of the English prose.
struct HostText {
    const Corpus* corpus;
    std::u16string text;
};
std::vector<HostText> host_texts;

constexpr std::int32_t kHostLevel = 2;

// The limit on the text: one walk that writes each unit's item.
void HostLimit(benchmark::State& state, const HostText* t) {
    std::vector<UdtItem> items(t->text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LimitWalk(t->text.c_str(), items.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t->text.size()));
}

// Through the nine exports: a count call and a fill call per text, into an
// array of count + 1 items.
void HostExports(benchmark::State& state, const HostText* t) {
    const Setting setting{"level2", kHostLevel, 0};
    if (!start(state, *t->corpus, setting)) return;
    std::vector<UdtItem> items(16 * t->text.size() + 1);
    for (auto _ : state) {
        const std::int32_t count = CreateUDTString(udt(t->text), nullptr, 0);
        benchmark::DoNotOptimize(CreateUDTString(udt(t->text), items.data(), 0));
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    Close();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t->text.size()));
}

// An engine and a reader set as start() sets the nine exports.
struct EngineReader {
    nrv_engine* engine = nullptr;
    nrv_reader* reader = nullptr;
    ~EngineReader() {
        nrv_reader_destroy(reader);
        nrv_engine_close(engine);
    }
};

nrv_reader* new_reader(const nrv_engine* engine, const Corpus& corpus) {
    nrv_reader* reader = nullptr;
    if (nrv_reader_create(engine, &reader) != NRV_OK) return nullptr;
    nrv_reader_set_level(reader, kHostLevel);
    nrv_reader_set_custom_row(reader, kCustomRow, 12);
    nrv_reader_set_sets(reader, nullptr, 0, nullptr, 0, corpus.plain.data(), corpus.plain.size());
    return reader;
}

nrv_engine* open_engine(const Corpus& corpus) {
    nrv_engine* engine = nullptr;
    const std::string folder = workspace.data.string();
    nrv_engine_open(folder.c_str(), corpus.language, &engine, nullptr, 0);
    return engine;
}

// A count and a fill per text through nrv_convert, into an array of
// exactly the count.
[[gnu::always_inline]] inline void count_and_fill(nrv_reader* reader, const std::u16string& text,
                                                  std::vector<nrv_item>& items) {
    std::size_t count = 0;
    nrv_convert(reader, text.data(), text.size(), 0, nullptr, 0, &count);
    nrv_convert(reader, text.data(), text.size(), 0, items.data(), count, &count);
    benchmark::DoNotOptimize(count);
    benchmark::ClobberMemory();
}

void HostEngine(benchmark::State& state, const HostText* t) {
    EngineReader e;
    const std::uint64_t before = allocation_counters().live_bytes;
    e.engine = open_engine(*t->corpus);
    const std::uint64_t opened = allocation_counters().live_bytes;
    e.reader = e.engine != nullptr ? new_reader(e.engine, *t->corpus) : nullptr;
    // The heap each holds, beyond the engine's copy or mapping of its file.
    state.counters["engine_heap_bytes"] = static_cast<double>(opened - before);
    state.counters["reader_heap_bytes"] =
        static_cast<double>(allocation_counters().live_bytes - opened);
    if (e.reader == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    std::vector<nrv_item> items(16 * t->text.size() + 1);
    for (auto _ : state) count_and_fill(e.reader, t->text, items);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t->text.size()));
}

// The reading options: the English prose, count and fill, with every
// option on or every one off, at a level that reads letters as themselves
// (2) and one that names the punctuation (4).
void HostOptions(benchmark::State& state, std::int32_t level, bool on) {
    const HostText& t = host_texts[0];
    EngineReader e;
    e.engine = open_engine(*t.corpus);
    e.reader = e.engine != nullptr ? new_reader(e.engine, *t.corpus) : nullptr;
    if (e.reader == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    nrv_reader_set_level(e.reader, level);
    const std::uint32_t every_option = NRV_READ_CODE_POINTS | NRV_READ_REPEATS | NRV_READ_NUMBERS;
    if (nrv_reader_set_options(e.reader, on ? every_option : 0) != NRV_OK) {
        state.SkipWithError("options refused");
        return;
    }
    std::vector<nrv_item> items(16 * t.text.size() + 1);
    for (auto _ : state) count_and_fill(e.reader, t.text, items);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

// Thread scaling: every thread has its own reader on one shared engine and
// converts the English prose, count and fill, again and again.
nrv_engine* shared_engine = nullptr;

void Threads(benchmark::State& state) {
    const HostText& t = host_texts[0];
    nrv_reader* reader = shared_engine != nullptr ? new_reader(shared_engine, *t.corpus) : nullptr;
    if (reader == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    std::vector<nrv_item> items(16 * t.text.size() + 1);
    for (auto _ : state) count_and_fill(reader, t.text, items);
    nrv_reader_destroy(reader);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

// The same threads running the limit loop on the same text, each into an
// array of its own: how far the machine itself scales with no conversion.
void ThreadsLimit(benchmark::State& state) {
    const HostText& t = host_texts[0];
    std::vector<UdtItem> items(t.text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LimitWalk(t.text.c_str(), items.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

// ---- Init -----------------------------------------------------------------------------

const fs::path& folder_of(std::int32_t language) {
    return language == kGenerated ? workspace.scratch : workspace.data;
}

// Init and Close on the language's file, with the library stopped before.
// The heap that the library holds while started is measured once.
void InitClose(benchmark::State& state, std::int32_t language) {
    const std::u16string folder = folder_of(language).u16string();
    const std::uint64_t before = allocation_counters().live_bytes;
    if (Init(udt(folder), language) != 0) {
        state.SkipWithError("Init failed");
        return;
    }
    const std::uint64_t held = allocation_counters().live_bytes - before;
    Close();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Init(udt(folder), language));
        Close();
    }
    state.counters["heap_bytes"] = static_cast<double>(held);
}

// Init, one conversion of a short text, and Close: what a host that starts
// the library for a single text pays, the record index built by the first
// lookup included.
void InitFirstClose(benchmark::State& state, std::int32_t language) {
    const std::u16string folder = folder_of(language).u16string();
    const std::u16string text = Repeat(workspace.corpus[0].text, 512);
    std::vector<UdtItem> items(16 * text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Init(udt(folder), language));
        benchmark::DoNotOptimize(CreateUDTString(udt(text), items.data(), 0));
        Close();
    }
}

// The least a start can do with a file: open it, map it, add up its 16-bit
// words and give everything back, through the same platform services.
void MapAndSum(benchmark::State& state, std::int32_t language) {
    const std::u16string path = DataFilePath(folder_of(language), language).u16string();
    std::uint64_t size = 0;
    std::uint32_t records = 0;
    for (auto _ : state) {
        platform::Handle file = platform::OpenFileForRead(path.c_str());
        platform::FileSize(file, &size);
        platform::Handle mapping = platform::CreateReadOnlyMapping(file);
        std::size_t length = 0;
        const std::uint8_t* view = platform::MapReadOnlyView(mapping, size, &length);
        if (view == nullptr || size < 16) {
            state.SkipWithError("cannot map the file");
            return;
        }
        const auto words = static_cast<std::size_t>((size - 16) / 2);
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < words; ++i) {
            std::uint16_t word;
            std::memcpy(&word, view + 2 * i, 2);
            sum = static_cast<std::uint16_t>(sum + word);
        }
        benchmark::DoNotOptimize(sum);
        records = (read_u32(view + 20) - 16) / 14;
        platform::UnmapView(view, length);
        platform::CloseMapping(mapping);
        platform::CloseFile(file);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["records"] = static_cast<double>(records);
}

// ---- set-up -------------------------------------------------------------------------------

void prepare() {
    workspace.data = NRV_BENCH_DATA;
    workspace.scratch =
        fs::temp_directory_path() / ("udt_bench-" + std::to_string(static_cast<long>(::getpid())));
    fs::create_directories(workspace.scratch);
    // The library makes and reads its INI files beside its own file, which
    // for a program linked with the library is the program: they go to the
    // scratch folder instead.
    workspace.module_file = (workspace.scratch / "udt_bench").u16string();
    platform::OverrideModuleFileName(workspace.module_file.c_str());
    WriteDataFileFor(workspace.scratch, kGenerated, GeneratedSource(kGeneratedRecords));

    workspace.corpus = {{"english", "english.txt", kEnglish, {}, {}},
                        {"code", "code.txt", kEnglish, {}, {}},
                        {"digits", "digits.txt", kEnglish, {}, {}},
                        {"mixed", "mixed.txt", kKorean, {}, {}}};
    for (Corpus& c : workspace.corpus) {
        c.text = Repeat(Utf16Of(ReadBytes(fs::path(NRV_BENCH_CORPUS) / c.file)), kCorpusUnits);
        c.plain = LettersAndDigits(DataFilePath(workspace.data, c.language));
    }
}

void register_all() {
    using benchmark::RegisterBenchmark;
    host_texts = {
        {&workspace.corpus[0], Utf16Of(ReadBytes(fs::path(NRV_BENCH_CORPUS) / "english.txt"))},
        {&workspace.corpus[1], Utf16Of(ReadBytes(fs::path(NRV_BENCH_CORPUS) / "code.txt"))},
        {&workspace.corpus[0], {}}};
    host_texts[2].text = host_texts[0].text.substr(0, 100);
    const char* host_names[] = {"english", "code", "utterance"};
    for (std::size_t i = 0; i < host_texts.size(); ++i) {
        const std::string n = host_names[i];
        RegisterBenchmark(("host/limit/" + n).c_str(), HostLimit, &host_texts[i]);
        RegisterBenchmark(("host/exports/" + n).c_str(), HostExports, &host_texts[i]);
        RegisterBenchmark(("host/engine/" + n).c_str(), HostEngine, &host_texts[i]);
    }
    for (std::int32_t level : {2, 4}) {
        for (bool on : {false, true}) {
            const std::string name =
                "options/" + std::string(on ? "on" : "off") + "/level" + std::to_string(level);
            RegisterBenchmark(name.c_str(), HostOptions, level, on);
        }
    }
    shared_engine = open_engine(workspace.corpus[0]);
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    std::vector<int> counts;
    for (unsigned n = 1; n < cpus; n *= 2) counts.push_back(static_cast<int>(n));
    counts.push_back(static_cast<int>(cpus));
    for (int n : counts) {
        RegisterBenchmark("threads", Threads)->Threads(n)->UseRealTime();
        RegisterBenchmark("threads_limit", ThreadsLimit)->Threads(n)->UseRealTime();
    }
    for (const Corpus& c : workspace.corpus) {
        const std::string text = c.name;
        RegisterBenchmark(("limit/" + text).c_str(), Limit, &c.text);
        for (const Setting& s : kSettings) {
            for (bool fill : {false, true}) {
                const std::string name =
                    "convert/" + text + "/" + s.name + "/" + (fill ? "fill" : "count");
                RegisterBenchmark(name.c_str(), Convert, &c, &c.text, s, fill);
            }
        }
    }

    // Cost against length: the English text at 1 KiB, 100 KiB and 10 MiB of
    // UTF-16, converted and filled at level 2, beside the limit.
    static std::u16string sizes[3];
    const char* size_names[3] = {"1KiB", "100KiB", "10MiB"};
    const std::size_t size_units[3] = {512, 50 * 1024, 5 * 1024 * 1024};
    for (int i = 0; i < 3; ++i) {
        sizes[i] = Repeat(workspace.corpus[0].text, size_units[i]);
        const std::string n = size_names[i];
        RegisterBenchmark(("scale/limit/" + n).c_str(), Limit, &sizes[i]);
        RegisterBenchmark(("scale/convert/" + n).c_str(), Convert, &workspace.corpus[0], &sizes[i],
                          kSettings[1], true);
    }

    for (std::int32_t language : {kKorean, kGenerated}) {
        const std::string n = std::to_string(language);
        RegisterBenchmark(("init/" + n).c_str(), InitClose, language)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("mapsum/" + n).c_str(), MapAndSum, language)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("first/" + n).c_str(), InitFirstClose, language)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace
}  // namespace nrv::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    nrv::bench::prepare();
    nrv::bench::register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    nrv_engine_close(nrv::bench::shared_engine);
    nrv::platform::OverrideModuleFileName(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(nrv::bench::workspace.scratch, ignored);
    return 0;
}
