// The threads of udt convert -j N: jobs done by any worker come out in the
// order they went in, within the jobs held; what is done goes out before
// the writer waits; a fault stops it all, leaves out nothing before it and
// is given by Finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "line_pipeline.h"

namespace nrv::udt_tool {
namespace {

using Job = LinePipeline::Job;

// A job's work that takes a little while, longer for some jobs than for
// others, so that later jobs are often done first.
void busy_work(Job& job) {
    const auto n = std::stoul(job.lines);
    std::this_thread::sleep_for(std::chrono::microseconds(n * 7919 % 13 * 50));
    job.output = "out " + job.lines + "\n";
    job.errors = n % 5 == 0 ? "error " + job.lines + "\n" : "";
}

// Hands in jobs numbered 0..count-1 until the pipeline stops; each says
// its number in its lines and in its ready output.
std::size_t hand_in(LinePipeline& pipeline, std::size_t count) {
    std::size_t n = 0;
    for (; n < count; ++n) {
        Job* job = pipeline.Next();
        if (job == nullptr) break;
        job->lines = std::to_string(n);
        job->first_line = n;
        job->ready_output = "ready " + std::to_string(n) + "\n";
        pipeline.Submit();
    }
    return n;
}

std::string written_by_jobs(std::size_t count) {
    std::string expected;
    for (std::size_t n = 0; n < count; ++n) {
        const std::string number = std::to_string(n);
        expected += "ready " + number + "\n" + (n % 5 == 0 ? "error " + number + "\n" : "") +
                    "out " + number + "\n";
    }
    return expected;
}

TEST(LinePipeline, JobsComeOutInTheirOrderWithinTheJobsHeld) {
    static const struct {
        const char* description;
        std::size_t workers, jobs_held, jobs;
    } kCases[] = {
        {"one worker, one job held at a time", 1, 1, 40},
        {"more workers than jobs held", 8, 3, 300},
        {"two jobs held per worker", 4, 8, 500},
        {"no job at all", 3, 6, 0},
    };
    for (const auto& c : kCases) {
        std::string written;
        std::atomic<std::size_t> given{0}, done_written{0};
        std::atomic<bool> over_held{false}, worker_twice{false};
        std::vector<std::atomic<bool>> busy(c.workers);
        LinePipeline pipeline(
            c.workers, c.jobs_held,
            [&](std::size_t worker, Job& job) {
                if (busy[worker].exchange(true)) worker_twice = true;
                busy_work(job);
                busy[worker] = false;
            },
            [&](const Job& job) {
                written += job.ready_output + job.errors + job.output;
                ++done_written;
            },
            [] {});
        for (std::size_t n = 0; n < c.jobs; ++n) {
            Job* job = pipeline.Next();
            ASSERT_NE(job, nullptr) << c.description;
            if (++given - done_written > c.jobs_held) over_held = true;
            EXPECT_TRUE(job->lines.empty() && job->output.empty() && job->errors.empty())
                << c.description << ": job " << n << " was not emptied";
            job->lines = std::to_string(n);
            job->ready_output = "ready " + std::to_string(n) + "\n";
            pipeline.Submit();
        }
        pipeline.Finish();
        EXPECT_EQ(written, written_by_jobs(c.jobs)) << c.description;
        EXPECT_FALSE(over_held) << c.description;
        EXPECT_FALSE(worker_twice) << c.description;
    }
}

// The input may keep the reading thread waiting at any point: what has
// been done by then must be written and flushed without more jobs coming.
TEST(LinePipeline, WhatIsDoneIsFlushedBeforeTheWriterWaits) {
    std::mutex mutex;
    std::condition_variable flushed;
    std::string written, out;
    LinePipeline pipeline(
        2, 4, [](std::size_t, Job& job) { busy_work(job); },
        [&](const Job& job) {
            const std::lock_guard lock(mutex);
            written += job.output;
        },
        [&] {
            const std::lock_guard lock(mutex);
            out += written;
            written.clear();
            flushed.notify_all();
        });
    std::string expected;
    for (std::size_t n = 0; n < 3; ++n) {
        Job* job = pipeline.Next();
        ASSERT_NE(job, nullptr);
        job->lines = std::to_string(n);
        pipeline.Submit();
        expected += "out " + std::to_string(n) + "\n";
        std::unique_lock lock(mutex);
        flushed.wait_for(lock, std::chrono::seconds(20), [&] { return out == expected; });
        EXPECT_EQ(out, expected) << "after job " << n;
    }
    pipeline.Finish();
}

TEST(LinePipeline, AFaultStopsItAndFinishGivesIt) {
    constexpr std::size_t kFaulty = 37;
    static const struct {
        const char* description;
        bool in_work;  // else in writing
        std::size_t workers, jobs_held;
    } kCases[] = {
        {"a worker fails, with the part of its job done", true, 4, 8},
        {"a worker fails, one worker", true, 1, 2},
        {"writing fails", false, 4, 8},
        {"writing fails, one job held", false, 3, 1},
    };
    for (const auto& c : kCases) {
        std::string written;
        LinePipeline pipeline(
            c.workers, c.jobs_held,
            [&](std::size_t, Job& job) {
                busy_work(job);
                if (c.in_work && std::stoul(job.lines) == kFaulty) {
                    job.output = "part of " + job.lines + "\n";
                    job.errors.clear();
                    throw std::runtime_error("the work failed");
                }
            },
            [&](const Job& job) {
                if (!c.in_work && std::stoul(job.lines) == kFaulty) {
                    throw std::runtime_error("writing failed");
                }
                written += job.ready_output + job.errors + job.output;
            },
            [] {});
        // The reading thread learns of the fault by being given no job.
        const std::size_t handed_in = hand_in(pipeline, 100000);
        EXPECT_LT(handed_in, 100000u) << c.description;
        try {
            pipeline.Finish();
            ADD_FAILURE() << c.description << ": Finish gave no fault";
        } catch (const std::runtime_error& fault) {
            EXPECT_STREQ(fault.what(), c.in_work ? "the work failed" : "writing failed")
                << c.description;
        }
        const std::string before = written_by_jobs(kFaulty);
        EXPECT_EQ(written, c.in_work ? before + "ready 37\npart of 37\n" : before) << c.description;
    }
}

// A fault of the reading thread's own leaves without Finish: the threads
// must end though jobs are under way and more are waiting, where a thread
// left waiting would hang the test and one left running would end it.
TEST(LinePipeline, LeavingWithoutFinishEndsTheThreads) {
    LinePipeline pipeline(
        3, 6, [](std::size_t, Job& job) { busy_work(job); }, [](const Job&) {}, [] {});
    EXPECT_EQ(hand_in(pipeline, 6), 6u);
}

}  // namespace
}  // namespace nrv::udt_tool
