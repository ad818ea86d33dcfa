// udt convert -j N: the input cut into jobs of whole lines, converted on N
// threads, each with a reader of its own, and printed in their order, so
// that the output and the reports are those of one thread.
#include "threaded_conversion.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "command_line.h"
#include "tool_io.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// Each block read is a job of whole lines for one thread; the formats that
// give tens of bytes for each unit read smaller blocks, so that the jobs
// held give out about a MiB each at most.
constexpr std::size_t kParallelTextBlock = 1 << 16;
constexpr std::size_t kParallelItemsBlock = 1 << 14;

}  // namespace

ThreadedConversion::ThreadedConversion(const EngineSession& engine, std::size_t jobs,
                                       OutputFormat format, bool colour, std::size_t piece_units,
                                       const std::string& input_name)
    : own_(engine, format, colour, piece_units, input_name),
      block_size_(format == OutputFormat::Text ? kParallelTextBlock : kParallelItemsBlock),
      most_waiting_(std::min(piece_units, block_size_)) {
    for (std::size_t k = 0; k < jobs; ++k) {
        workers_.push_back(
            std::make_unique<Worker>(engine, format, colour, piece_units, input_name));
    }
}

void ThreadedConversion::Run(ConvertInput& input) {
    LinePipeline pipeline(
        workers_.size(), 2 * workers_.size(),
        [this](std::size_t k, LinePipeline::Job& job) { convert(*workers_[k], job); },
        [](const LinePipeline::Job& job) {
            if (!job.ready_errors.empty()) WriteError(job.ready_errors);
            WriteOut(job.ready_output);
            if (!job.errors.empty()) WriteError(job.errors);
            WriteOut(job.output);
        },
        [] {
            if (std::fflush(stdout) != 0) throw ToolError("standard output cannot be written");
        });
    // A fault in any thread stops the others and goes on as one thread
    // would give it, after the output of the lines before it.  A fault
    // in reading comes after the lines handed in, which are written
    // first; a fault in their jobs comes before it.  (While the input
    // keeps the reading thread waiting, a worker's fault ends the run
    // once the read returns.)
    std::exception_ptr fault;
    try {
        read(input, pipeline);
    } catch (...) {
        fault = std::current_exception();
    }
    pipeline.Finish();
    if (fault) std::rethrow_exception(fault);
}

ConvertTotals ThreadedConversion::totals() const {
    ConvertTotals totals;
    auto add = [&](const Worker& worker) {
        totals.lines += worker.converter.lines();
        totals.bad_lines += worker.converter.bad_lines();
        totals.units_in += worker.converter.units_in();
        totals.items_out += worker.converter.items_out();
        totals.library_seconds += worker.reader.library_seconds();
    };
    add(own_);
    for (const auto& worker : workers_) add(*worker);
    return totals;
}

// A worker's job: whole lines, or the last line of the input.
void ThreadedConversion::convert(Worker& worker, LinePipeline::Job& job) {
    // The worker's buffers and the job's change places, so that the
    // results land in the job without a copy, whether or not it fails.
    worker.held.buffer().swap(job.output);
    worker.errors.swap(job.errors);
    std::exception_ptr fault;
    try {
        worker.converter.StartAtLine(job.first_line);
        worker.converter.Feed(job.lines);
        worker.converter.Finish();
    } catch (...) {
        fault = std::current_exception();
    }
    worker.held.buffer().swap(job.output);
    worker.errors.swap(job.errors);
    if (fault) std::rethrow_exception(fault);
}

void ThreadedConversion::read(ConvertInput& input, LinePipeline& pipeline) {
    std::string block(block_size_, '\0');
    for (;;) {
        const std::size_t n = input.Read(block.data(), block.size());
        if (n == 0) break;
        std::string_view bytes(block.data(), n);
        if (own_line_) {
            const std::size_t end = bytes.find('\n');
            own_.converter.StartAtLine(line_);
            own_.converter.Feed(bytes.substr(0, end == std::string_view::npos ? n : end + 1));
            if (end == std::string_view::npos) {
                if (!hand_in_own(pipeline)) return;
                continue;
            }
            own_line_ = false;
            ++line_;
            bytes.remove_prefix(end + 1);
        }
        const std::size_t last_end = bytes.rfind('\n');
        const std::size_t whole = last_end == std::string_view::npos ? 0 : last_end + 1;
        if (whole > 0) {
            if (!hand_in(pipeline, bytes.substr(0, whole))) return;
        } else if (!hand_in_own(pipeline)) {
            return;
        }
        open_line_.append(bytes.substr(whole));
        if (!can_wait(open_line_)) {
            own_line_ = true;
            own_.converter.StartAtLine(line_);
            own_.converter.Feed(open_line_);
            open_line_.clear();
            if (!hand_in_own(pipeline)) return;
        }
    }
    if (own_line_) {
        own_.converter.StartAtLine(line_);
        own_.converter.Finish();
        hand_in_own(pipeline);
    } else if (!open_line_.empty()) {
        hand_in(pipeline, {});
    }
}

// Hands in a job of the open line and then lines, after what the
// reading thread's converter has given; false once the pipeline has
// stopped on a fault.
bool ThreadedConversion::hand_in(LinePipeline& pipeline, std::string_view lines) {
    LinePipeline::Job* job = pipeline.Next();
    if (job == nullptr) return false;
    job->ready_output.swap(own_.held.buffer());
    job->ready_errors.swap(own_.errors);
    job->lines.append(open_line_).append(lines);
    open_line_.clear();
    job->first_line = line_;
    line_ += static_cast<std::size_t>(std::count(job->lines.begin(), job->lines.end(), '\n'));
    pipeline.Submit();
    return true;
}

// What the reading thread's converter has given, when it has given
// anything, as a job of no lines of its own.  No line is open then: the
// converter either holds the open line or has just ended it.
bool ThreadedConversion::hand_in_own(LinePipeline& pipeline) {
    if (own_.held.buffer().empty() && own_.errors.empty()) return true;
    return hand_in(pipeline, {});
}

// Whether the start of a line can wait for its rest: it is no longer
// than a piece, so that a single thread would not convert any of it
// yet, nor than a block, which bounds the input a job holds; and a
// single thread would find no fault in it yet.
bool ThreadedConversion::can_wait(std::string_view start) {
    if (start.size() > most_waiting_ || start.find('\0') != std::string_view::npos) {
        return false;
    }
    units_.clear();
    return AppendUtf8AsUtf16(start.substr(0, start.size() - IncompleteUtf8Tail(start)), units_);
}

}  // namespace nrv::udt_tool
