// udt convert: text through the library, as a host converts it, as a
// streaming filter: each line is printed as soon as it is read, a long line
// is converted in pieces, and a bad line is reported, its output ending at its
// first fault.  This file holds the command: its options and help, and the
// run on one thread or on N.
#include <chrono>
#include <cstdlib>
#include <optional>

#include "command_line.h"
#include "commands.h"
#include "convert_formats.h"
#include "convert_io.h"
#include "convert_totals.h"
#include "library_session.h"
#include "line_converter.h"
#include "reader_session.h"
#include "threaded_conversion.h"
#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// The input is read in blocks of this many bytes on one thread; -j N takes
// at most kMostJobs threads.
constexpr std::size_t kReadBlock = 65536;
// Both the help text and the range check of --jobs use this, so the two stay in step.
constexpr long kMostJobs = 256;

std::string help_text() {
    return "usage: udt convert [options] [--] [TEXT...]\n"
           "\n"
           "Converts text the way a host does, through the engine library, whose results\n"
           "are those of the exported functions, and prints the result as UTF-8. The text\n"
           "comes from the arguments (joined by blanks), from -f FILE, or from standard\n"
           "input. It is a filter: each line is converted by itself and printed as soon as\n"
           "it has been read. A bad line, one that is not UTF-8 or holds a NUL, is reported\n"
           "on standard error with its line and the column of its first fault; the other\n"
           "lines are converted, and the exit status is then 1. Marked items (attribute 2)\n"
           "are shown in brackets, [like this], or in reverse video on a terminal.\n"
           "\n"
           "A line longer than the piece size is converted in pieces as it is read, each\n"
           "cut just after a blank (or, in a stretch without one, at the piece size), and\n"
           "each converted and printed as soon as more than the piece size of units from\n"
           "its start on have been read. The blank at a cut is converted again, its output\n"
           "left out, before the next piece, so that the pieces give what the whole line\n"
           "gives. The one difference it can make is at that blank: where the library marks\n"
           "or drops the blank itself (a --custom row that names class 0 while the blank's\n"
           "record lacks N, or a data file without a record for the blank), a character\n"
           "after it may stand one blank nearer. --json gives one object per piece.\n"
           "\n"
           "So a bad line gives no output when at most the piece size of units come before\n"
           "its first fault. A longer one gives the output of the pieces that begin more\n"
           "than the piece size of units before the fault (in the text form ended by a line\n"
           "end), and nothing of the rest of the line.\n"
           "\n" +
           ReadingOptionsHelp() + ReaderOptionsHelp() +
           "  -f, --file FILE the text to convert ('-': standard input)\n"
           "  --items         one item per line: unit, attribute and the unit as text\n"
           "  --json          each line as one JSON object: its text, output and items,\n"
           "                  each item with its position\n"
           "  --positions     where each piece of output comes from: one line for each\n"
           "                  character of the input that gives output, with the byte\n"
           "                  offset of the character in its line (0 for the first\n"
           "                  byte), a tab and its output as a JSON string, then a tab\n"
           "                  and 'marked' for marked items; an empty line between\n"
           "                  input lines. With --items, the offset ends each item's\n"
           "                  line\n"
           "  --color WHEN    reverse video for marked items: auto (on a terminal,\n"
           "                  unless NO_COLOR is set), always or never\n"
           "  --piece N       the most units converted in one call (default " +
           std::to_string(kPieceUnits) +
           ")\n"
           "  --timing        print on standard error the time spent in the library\n"
           "                  and in the tool itself\n"
           "  -j, --jobs N    convert on N threads (1.." +
           std::to_string(kMostJobs) +
           ", default 1), each with a reader\n"
           "                  of its own on one shared engine; whole lines are shared out\n"
           "                  and printed in their order, so the output is that of one\n"
           "                  thread\n"
           "  --              ends the options: every later word is text, even '-x'\n"
           "\n"
           "Examples:\n"
           "  udt convert --level 4 'Hello, world!' | espeak-ng\n"
           "  udt convert --level 4 -- '- item one'\n"
           "  udt convert --level 4 --positions 'a, b'\n"
           "  udt convert --level 4 --code-points --repeats 4 --numbers-in-context \\\n"
           "      'Wow!!!!!! 1,000.5 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd'\n"
           "  tail -f log.txt | udt convert --level 2\n";
}

// Only "auto" looks at the surroundings: "always" gives reverse video even into a pipe or with
// NO_COLOR set. RunConvert calls this for every format, so a wrong --color is refused even where
// no colour would be printed.
bool use_colour(const CommandLine& line) {
    const std::string when = line.value("--color").value_or("auto");
    if (when == "always") return true;
    if (when == "never") return false;
    if (when != "auto") throw UsageError("--color takes auto, always or never, not '" + when + "'");
    const char* term = std::getenv("TERM");
    // NO_COLOR counts as soon as it exists, even when empty. An unset TERM does not turn colour
    // off; only the value "dumb" does.
    return StandardOutputIsTerminal() && std::getenv("NO_COLOR") == nullptr &&
           !(term != nullptr && std::string(term) == "dumb");
}

}  // namespace

// Words win over the file when both are given. RunConvert does not come through here but reads
// block by block through ConvertInput, which joins words by the same expression, so a change to
// the joining belongs in both places.
std::string ReadInputText(const std::vector<std::string>& words, const std::string* file) {
    if (!words.empty()) {
        std::string text;
        // No blank is added while text is still empty, so empty words at the front leave no trace,
        // while one further on does: "a", "", "b" become "a", two blanks and "b".
        for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    }
    if (file == nullptr || *file == "-") return ReadStandardInput();
    return ReadWholeFile(PathFromUtf8(*file));
}

namespace {

// Gathers the shared reading and reader options and then those of convert itself. The lookup in
// CommandLine keeps the last match, so a name or letter repeated here would hide the earlier row.
std::vector<OptionSpec> convert_options() {
    std::vector<OptionSpec> specs = ReadingOptionSpecs();
    const std::vector<OptionSpec> reader_specs = ReaderOptionSpecs();
    specs.insert(specs.end(), reader_specs.begin(), reader_specs.end());
    specs.insert(specs.end(), {{"--help", 'h', false},
                               {"--file", 'f', true},
                               {"--items", 0, false},
                               {"--json", 0, false},
                               {"--positions", 0, false},
                               {"--color", 0, true},
                               {"--piece", 0, true},
                               {"--timing", 0, false},
                               {"--jobs", 'j', true}});
    return specs;
}

// Refuses the options that exclude each other.
void check_convert_line(const CommandLine& line) {
    // --positions may go with either of these: with --items it adds the offset to each line, and
    // with --json it changes nothing, as every JSON item already carries its position.
    if (line.has("--items") && line.has("--json")) {
        throw UsageError("give --items or --json, not both");
    }
    // Even "-f -" counts as a file here, so it cannot be joined with text arguments.
    if (!line.words().empty() && line.has("--file")) {
        throw UsageError("give the text as arguments or with -f, not both");
    }
}

// Warns of a level that reads everything as blanks.
void warn_of_blank_level(const ReadingOptions& options) {
    // The conversion still runs after the warning. It has to be called once the options are
    // completely filled in, or a row given with --custom could be missed.
    if (options.level == 5 && !options.custom_row && options.mode != 4 && options.mode != 5) {
        WriteError(
            "udt: warning: level 5 reads every character as a blank until its row is set, so "
            "the output is blank; give the row with --custom, e.g. --custom 011122222211\n");
    }
}

// Feeds the input to the converter block by block to its end.
void convert_input(ConvertInput& input, LineConverter& converter, ConvertOutput& output) {
    // One block serves the whole run: each Read overwrites it, so the view handed to Feed holds
    // good only until the next turn of the loop.
    std::string block(kReadBlock, '\0');
    for (;;) {
        // Whatever is converted goes out before the tool may wait for input.
        output.Write();
        // A short count is not the end: standard input may give a few bytes at a time, and only 0
        // stops the loop.
        const std::size_t n = input.Read(block.data(), block.size());
        if (n == 0) break;
        converter.Feed(std::string_view(block.data(), n));
    }
    // The loop writes only at the start of a turn, so whatever Finish adds to the buffer needs the
    // last Write below.
    converter.Finish();
    output.Write();
}

}  // namespace

int RunConvert(const std::vector<std::string>& arguments) {
    // Taken before anything else, so the total of --timing also covers parsing the options and
    // setting up the engine.
    const auto started = std::chrono::steady_clock::now();
    const CommandLine line("convert", convert_options(), arguments);
    // Help comes ahead of the checks below, so --help is answered even beside options that exclude
    // each other; an unknown option has already thrown in the parser.
    if (HelpShown(line, help_text)) return 0;
    check_convert_line(line);
    const bool colour = use_colour(line);
    // The range starts above zero, so the cast to an unsigned type cannot wrap; 1 << 24 allows
    // pieces of up to 16777216 units.
    const auto piece_units =
        static_cast<std::size_t>(line.number("--piece", 16, 1 << 24).value_or(kPieceUnits));
    const auto jobs = static_cast<std::size_t>(line.number("--jobs", 1, kMostJobs).value_or(1));
    ReadingOptions options = ReadReadingOptions(line);
    ReadReaderOptions(line, options);
    warn_of_blank_level(options);
    const std::optional<std::string> file = line.value("--file");
    // The input is opened before the engine is set up, so a missing file is reported without that
    // work. A null pointer, like "-", means standard input.
    ConvertInput input(line.words(), file ? &*file : nullptr);
    // Chosen in the same order as ConvertInput picks its source, so messages name what is really
    // read, as in "udt: the arguments: 1 of 3 lines not converted".
    const std::string input_name = !line.words().empty()  ? "the arguments"
                                   : file && *file != "-" ? *file
                                                          : "standard input";
    const bool positions = line.has("--positions");
    // --json is tested first and so wins over --positions; --items and --positions together make
    // the combined form.
    const OutputFormat format =
        line.has("--json")    ? OutputFormat::Json
        : line.has("--items") ? (positions ? OutputFormat::ItemsWithPositions : OutputFormat::Items)
        : positions           ? OutputFormat::Positions
                              : OutputFormat::Text;

    // Both branches build their readers on this one engine. It is declared ahead of them and
    // therefore destroyed after them.
    const EngineSession engine(options);
    if (jobs == 1) {
        // One thread reports at once and writes straight to standard output.
        ConvertOutput output;
        ReaderSession reader(engine);
        LineConverter converter(reader, format, colour, piece_units, input_name, output);
        convert_input(input, converter, output);
        // The counters are read only after convert_input has returned, since Finish may still
        // convert text and add to them.
        const ConvertTotals totals{converter.lines(), converter.bad_lines(), converter.units_in(),
                                   converter.items_out(), reader.library_seconds()};
        // A null start time leaves the timing out. The result is the exit status: 1 if a line was
        // bad, else 0.
        return FinishConversion(totals, jobs, line.has("--timing") ? &started : nullptr,
                                input_name);
    }
    // Reached for two threads or more; -j 1 takes the direct path above, just as leaving the
    // option out does.
    ThreadedConversion conversion(engine, jobs, format, colour, piece_units, input_name);
    conversion.Run(input);
    // The library time here is the sum over the threads, so it can exceed the time that passed:
    // four threads busy for 2 s each give 8 s.
    return FinishConversion(conversion.totals(), jobs, line.has("--timing") ? &started : nullptr,
                            input_name);
}

}  // namespace nrv::udt_tool
