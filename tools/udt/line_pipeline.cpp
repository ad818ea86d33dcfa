#include "line_pipeline.h"

#include <utility>

namespace nrv::udt_tool {

LinePipeline::LinePipeline(std::size_t workers, std::size_t jobs_held, Work work, Write write,
                           Flush flush)
    : work_(std::move(work)),
      write_(std::move(write)),
      flush_(std::move(flush)),
      jobs_(jobs_held),
      done_(jobs_held, 0),
      faults_(jobs_held) {
    try {
        for (std::size_t k = 0; k < workers; ++k) {
            workers_.emplace_back([this, k] { work_loop(k); });
        }
        writer_ = std::thread([this] { write_loop(); });
    } catch (...) {
        // A thread that could not be started: the others are ended before
        // the fault goes on, since a joinable thread must not be destroyed.
        stop_threads();
        throw;
    }
}

LinePipeline::~LinePipeline() {
    stop_threads();
}

LinePipeline::Job* LinePipeline::Next() {
    std::unique_lock lock(mutex_);
    job_free_.wait(lock, [&] { return stopped_ || given_ - written_ < jobs_.size(); });
    if (stopped_) return nullptr;
    Job& job = jobs_[given_++ % jobs_.size()];
    lock.unlock();
    // Written and no longer seen by any other thread.
    job.lines.clear();
    job.first_line = 0;
    job.ready_output.clear();
    job.ready_errors.clear();
    job.output.clear();
    job.errors.clear();
    return &job;
}

void LinePipeline::Submit() {
    {
        const std::lock_guard lock(mutex_);
        const std::size_t slot = submitted_++ % jobs_.size();
        done_[slot] = 0;
        faults_[slot] = nullptr;
    }
    work_ready_.notify_one();
}

void LinePipeline::Finish() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    work_ready_.notify_all();
    job_done_.notify_all();
    if (writer_.joinable()) writer_.join();
    // Every job is written by now, or a fault stopped the writer: either
    // way the workers have nothing more to do.
    stop_threads();
    if (fault_) std::rethrow_exception(fault_);
}

void LinePipeline::work_loop(std::size_t worker) {
    for (;;) {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [&] { return stopped_ || ended_ || taken_ < submitted_; });
        if (stopped_ || taken_ == submitted_) return;
        const std::size_t n = taken_++;
        lock.unlock();
        std::exception_ptr fault;
        try {
            work_(worker, jobs_[n % jobs_.size()]);
        } catch (...) {
            fault = std::current_exception();
        }
        lock.lock();
        faults_[n % jobs_.size()] = fault;
        done_[n % jobs_.size()] = 1;
        const bool next_to_write = n == written_;
        lock.unlock();
        if (next_to_write) job_done_.notify_one();
    }
}

void LinePipeline::write_loop() {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return written_ < submitted_ && done_[written_ % jobs_.size()]; };
    const auto stop_on = [&](std::exception_ptr fault) {
        fault_ = std::move(fault);
        stopped_ = true;
        lock.unlock();
        work_ready_.notify_all();
        job_free_.notify_all();
    };
    for (;;) {
        if (!ready() && !stopped_) {
            // Whatever is written goes out before the writer waits, which
            // is where the input may keep the tool waiting.
            lock.unlock();
            std::exception_ptr fault;
            try {
                flush_();
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            if (fault) return stop_on(fault);
            job_done_.wait(
                lock, [&] { return stopped_ || ready() || (ended_ && written_ == submitted_); });
        }
        // Not ready here: every job handed in is written, and no more come.
        if (stopped_ || !ready()) return;
        const std::size_t slot = written_ % jobs_.size();
        std::exception_ptr fault = faults_[slot];
        lock.unlock();
        try {
            write_(jobs_[slot]);
        } catch (...) {
            if (!fault) fault = std::current_exception();
        }
        lock.lock();
        if (fault) {
            // What the lines before the fault gave is written; flushing is
            // left to the end of the program, which reports the fault.
            return stop_on(fault);
        }
        ++written_;
        job_free_.notify_one();
    }
}

void LinePipeline::stop_threads() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    work_ready_.notify_all();
    job_done_.notify_all();
    job_free_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    if (writer_.joinable()) writer_.join();
}

}  // namespace nrv::udt_tool
