// The threads of udt convert -j N: jobs of whole lines, handed in one after
// another by the thread that reads the input, done by any of N workers at
// once, and written by one writer strictly in the order they came in.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nrv::udt_tool {

class LinePipeline {
  public:
    struct Job {
        std::string lines;           // the input: whole lines, or the last line of the input
        std::size_t first_line = 0;  // the lines of the input before them
        std::string ready_output;    // results known when the job is handed in, which go
        std::string ready_errors;    // out before the job's own
        std::string output;          // the results of the lines, filled by a worker
        std::string errors;
    };
    // Does a job on the worker numbered worker (0..workers-1), which never
    // does two jobs at once; a fault it throws stops the pipeline.
    using Work = std::function<void(std::size_t worker, Job& job)>;
    // Writes a job's results; flush before the writer waits for the next
    // job, so that nothing done stays unwritten while the input is awaited.
    using Write = std::function<void(const Job& job)>;
    using Flush = std::function<void()>;

    // Starts the workers and the writer.  At most jobs_held jobs are held at
    // once, from the moment Next gives one until it is written.
    LinePipeline(std::size_t workers, std::size_t jobs_held, Work work, Write write, Flush flush);
    // Stops the threads without writing what is left: for leaving on a
    // fault of the caller's own, when Finish is not called.
    ~LinePipeline();
    LinePipeline(const LinePipeline&) = delete;
    LinePipeline& operator=(const LinePipeline&) = delete;

    // The next job to fill, emptied, its buffers kept from an earlier job;
    // waits while jobs_held are held.  Null once a fault has stopped the
    // pipeline: Finish then gives the fault.
    Job* Next();
    // Hands in the job Next gave.
    void Submit();
    // Waits until every job handed in is done and written, or the pipeline
    // has stopped on a fault, and ends the threads; rethrows that fault.
    // The results of the jobs before the one that failed are written, and
    // so are those that one had when it failed.
    void Finish();

  private:
    void work_loop(std::size_t worker);
    void write_loop();
    void stop_threads();

    Work work_;
    Write write_;
    Flush flush_;
    std::vector<Job> jobs_;   // job n is jobs_[n % size]
    std::vector<char> done_;  // the same, whether it is done
    std::vector<std::exception_ptr> faults_;
    std::mutex mutex_;
    std::condition_variable work_ready_, job_done_, job_free_;
    std::size_t given_ = 0, submitted_ = 0, taken_ = 0, written_ = 0;
    bool ended_ = false;    // no more jobs will be handed in
    bool stopped_ = false;  // a fault stopped the pipeline, or it is being torn down
    std::exception_ptr fault_;
    std::vector<std::thread> workers_;
    std::thread writer_;
};

}  // namespace nrv::udt_tool
