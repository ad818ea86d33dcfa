// What a run of udt convert counts, and the report made of it at the end:
// the timing when asked for, the count of bad lines and the exit status.
#include "convert_totals.h"

#include <cstdio>

#include "tool_io.h"

namespace nrv::udt_tool {
namespace {

// The lines, units and items, the time in all and the time in the library.
void write_timing(const ConvertTotals& totals, std::size_t jobs,
                  std::chrono::steady_clock::time_point started) {
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char text[320];
    if (jobs == 1) {
        std::snprintf(text, sizeof text,
                      "udt: %zu lines, %zu units, %zu items; %.3f s in all: %.3f s in the "
                      "library, %.3f s in the tool\n",
                      totals.lines, totals.units_in, totals.items_out, total,
                      totals.library_seconds, total - totals.library_seconds);
    } else {
        std::snprintf(text, sizeof text,
                      "udt: %zu lines, %zu units, %zu items; %.3f s in all on %zu threads, "
                      "which spent %.3f s in the library between them\n",
                      totals.lines, totals.units_in, totals.items_out, total, jobs,
                      totals.library_seconds);
    }
    WriteError(text);
}

}  // namespace

int FinishConversion(const ConvertTotals& totals, std::size_t jobs,
                     const std::chrono::steady_clock::time_point* started,
                     const std::string& input_name) {
    if (started != nullptr) write_timing(totals, jobs, *started);
    if (totals.bad_lines > 0) {
        WriteError("udt: " + input_name + ": " + std::to_string(totals.bad_lines) + " of " +
                   std::to_string(totals.lines) + " lines not converted\n");
        return 1;
    }
    return 0;
}

}  // namespace nrv::udt_tool
