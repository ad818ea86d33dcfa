// Eight threads share one engine, each with a reader of its own that it
// creates, sets and destroys itself; together they convert the corpus at
// every setting of the table for a few seconds, and every result must equal
// the single-threaded one.  ThreadSanitizer runs this test in the tsan
// configuration.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine_support.h"

namespace nrv::test {
namespace {

constexpr int kThreads = 8;

double seconds_to_run() {
    const char* given = std::getenv("NRV_THREAD_SECONDS");
    return given != nullptr ? std::atof(given) : 2.0;
}

TEST(EngineThreads, EightReadersOnOneEngineMatchTheSingleThreadedResults) {
    const std::vector<std::u16string> texts = corpus_texts();
    const std::vector<ReadingCase> cases = reading_cases();
    nrv_engine* engine = open_engine(NRV_TEST_DATA_DIR, 1033);
    ASSERT_NE(engine, nullptr);

    // expected[c][t]: case c, text t, on one thread.
    std::vector<std::vector<std::u16string>> expected(cases.size());
    {
        nrv_reader* reader = nullptr;
        ASSERT_EQ(nrv_reader_create(engine, &reader), NRV_OK);
        for (std::size_t c = 0; c < cases.size(); ++c) {
            apply(reader, cases[c]);
            for (const std::u16string& text : texts) {
                expected[c].push_back(engine_result(reader, text));
            }
        }
        nrv_reader_destroy(reader);
    }

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_to_run());
    const std::u16string all_units = every_unit();
    std::atomic<std::size_t> mismatches{0};
    std::atomic<std::size_t> conversions{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the cases from its own start, and the texts
            // from its own offset, so that the threads' plans differ.
            for (std::size_t round = 0;; ++round) {
                const std::size_t c = (static_cast<std::size_t>(t) + round) % cases.size();
                nrv_reader* reader = nullptr;
                if (nrv_reader_create(engine, &reader) != NRV_OK) {
                    ++mismatches;
                    return;
                }
                if (!apply_case(reader, cases[c], all_units)) ++mismatches;
                for (std::size_t k = 0; k < texts.size(); ++k) {
                    const std::size_t i = (k + 7 * static_cast<std::size_t>(t)) % texts.size();
                    bool ok = false;
                    if (plain_engine_result(reader, texts[i], &ok) != expected[c][i] || !ok) {
                        ++mismatches;
                    }
                    ++conversions;
                }
                nrv_reader_destroy(reader);
                // At least two rounds each, then until the deadline.
                if (round >= 1 && std::chrono::steady_clock::now() >= deadline) return;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    nrv_engine_close(engine);
    EXPECT_EQ(mismatches.load(), 0u) << "of " << conversions.load() << " conversions";
    EXPECT_GE(conversions.load(), 2 * kThreads * texts.size());
}

}  // namespace
}  // namespace nrv::test
