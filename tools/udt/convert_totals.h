// What a run of udt convert counts, and the report made of it at the end:
// the timing when asked for, the count of bad lines and the exit status.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace nrv::udt_tool {

struct ConvertTotals {
    std::size_t lines = 0, bad_lines = 0, units_in = 0, items_out = 0;
    double library_seconds = 0;
};

// The timing when started is given, the count of bad lines, and the exit
// status: 1 when any line was bad.
int FinishConversion(const ConvertTotals& totals, std::size_t jobs,
                     const std::chrono::steady_clock::time_point* started,
                     const std::string& input_name);

}  // namespace nrv::udt_tool
