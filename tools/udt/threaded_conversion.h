// udt convert -j N: the input cut into jobs of whole lines, converted on N
// threads, each with a reader of its own, and printed in their order, so
// that the output and the reports are those of one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert_formats.h"
#include "convert_io.h"
#include "convert_totals.h"
#include "line_converter.h"
#include "line_pipeline.h"
#include "reader_session.h"

namespace nrv::udt_tool {

// The input on N threads.  The reading thread cuts it into jobs of whole
// lines, which N workers convert at once, each on a reader of its own, and
// which one writer prints in their order, so that the output and the
// reports are those of one thread.  Reading the next block, converting and
// writing go on side by side; at most two jobs per worker are held, read
// but not yet written (each up to a block and a short line of input, and
// its output), so that a slow writer holds up the reading rather than
// filling memory.
//
// The line a block leaves open waits for the rest of its line, joined to
// the next job, while it is short (no longer than a piece or a block) and
// clean: a single thread would print and report nothing of it yet either,
// so that input which arrives slowly comes out as soon.  A longer open
// line, or one with a fault, goes to a converter of the reading thread's
// own, as it comes, up to its end; its pieces and its report go out in
// order between the jobs.
class ThreadedConversion {
  public:
    ThreadedConversion(const EngineSession& engine, std::size_t jobs, OutputFormat format,
                       bool colour, std::size_t piece_units, const std::string& input_name);

    void Run(ConvertInput& input);

    ConvertTotals totals() const;

  private:
    // A converter of -j N with its reader, and the output and reports of the
    // job it converts, held until they go out in line order.
    struct Worker {
        Worker(const EngineSession& engine, OutputFormat format, bool colour,
               std::size_t piece_units, const std::string& input_name)
            : reader(engine),
              held(true),
              converter(reader, format, colour, piece_units, input_name, held, &errors) {}
        ReaderSession reader;
        ConvertOutput held;
        std::string errors;
        LineConverter converter;
    };

    static void convert(Worker& worker, LinePipeline::Job& job);
    void read(ConvertInput& input, LinePipeline& pipeline);
    bool hand_in(LinePipeline& pipeline, std::string_view lines);
    bool hand_in_own(LinePipeline& pipeline);
    bool can_wait(std::string_view start);

    Worker own_;  // the reading thread's converter, for open lines that cannot wait
    std::vector<std::unique_ptr<Worker>> workers_;
    std::size_t block_size_;
    std::size_t most_waiting_;
    std::string open_line_;  // the start of a line that waits for its rest
    bool own_line_ = false;  // own_ holds a line not yet ended
    std::size_t line_ = 0;   // the lines of the input before open_line_ or own_'s line
    std::u16string units_;
};

}  // namespace nrv::udt_tool
