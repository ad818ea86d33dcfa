// udt dump: what a data file holds, and whether the library can load it.
#include <algorithm>

#include "command_line.h"
#include "commands.h"
#include "companion_reader.h"
#include "data_file_reader.h"
#include "data_folder.h"
#include "source_format.h"
#include "tool_io.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

using data_writer::DataFileReport;
using data_writer::DataFileTest;
using data_writer::TestOutcome;

const char kHelp[] =
    "usage: udt dump FILE [--source] [--no-records] [-o OUT]\n"
    "\n"
    "FILE is a character data file (ChrNNNNN.udt) or a companion file\n"
    "(SeqNNNNN.udt), told apart by their first bytes. For a companion file it\n"
    "gives the checks an engine makes when it opens one, then the texts and every\n"
    "sequence with its code points, class, flags and names; --source writes them\n"
    "as the source lines that udt build turns into the same bytes again.\n"
    "\n"
    "Validates a character data file and lists what it holds: first the tests\n"
    "the library makes when it loads a file (size, version, check word, and the\n"
    "regions of records and dictionary), each with what it found and what it\n"
    "expected; then the structure the library relies on (whole records, codes in\n"
    "ascending order, names that decode); then every record with its class, flags\n"
    "and decoded names. Exits with status 1 when a test fails.\n"
    "\n"
    "FILE must be a regular file (a link to one is followed): a FIFO, a device or\n"
    "a folder is refused unopened, and a file of 4 GiB or more, larger than any\n"
    "data file, unread. A file whose size disagrees with its head is judged from\n"
    "the head and its size, so no more is read than a sound file with that head\n"
    "would hold.\n"
    "\n"
    "  --source           write the file back as source text instead: udt build\n"
    "                     turns that source into the same bytes again. A data file\n"
    "                     holds no language line; the source gets one from the\n"
    "                     number in the file's name (ChrNNNNN.udt) and the locale\n"
    "                     that languages.tsv beside the file gives for it\n"
    "  --no-records       list the tests only\n"
    "  -o, --output OUT   write to OUT instead of standard output: under a temporary\n"
    "                     name, then renamed; only a regular file is replaced, and\n"
    "                     a link is followed to one\n";

// Counts code points rather than bytes, so a name in UTF-8 with accented letters does not shift
// the columns after it. Text already as wide as the column is left whole, not cut.
std::string pad(std::string text, std::size_t width) {
    const std::size_t shown = CodePointCount(text);
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

std::string test_line(const DataFileTest& test) {
    std::string line = "  " + pad(test.name, 12);
    switch (test.outcome) {
        case TestOutcome::Passed:
            // A passed test may have no expected value, and then only what was found is shown.
            return line + "passed  " + test.found +
                   (test.expected.empty() ? "" : ", expected " + test.expected) + "\n";
        case TestOutcome::Failed:
            return line + "FAILED  " + test.found + ", expected " + test.expected + "\n";
        case TestOutcome::NotRun:
            return line + "not run\n";
    }
    // Reached only by an outcome that is none of the cases above; the line then ends after the
    // name.
    return line + "\n";
}

// Builds the whole report as one string: a heading, one line for each test, the verdict on loading
// and, if wanted, the records. Nothing is written here, so write_report can send it to a file or
// to standard output alike.
std::string report_text(const std::string& name, const DataFileReport& report, bool with_records) {
    std::string out = name + ": " + std::to_string(report.file_size) + " bytes, version " +
                      std::to_string(report.version) + "\n";
    for (const DataFileTest& test : report.tests) out += test_line(test);
    // The verdict names the state the library ends in. An empty file is told apart from other
    // failures because it already fails at mapping, before its content could be judged.
    if (report.loads()) {
        out += "  the library loads this file (TableReady)\n";
    } else if (report.file_size == 0) {
        out += "  the library cannot map an empty file (TableMappingFailed)\n";
    } else {
        out += "  the library rejects this file (TableInvalid)\n";
    }
    if (!with_records || report.records.empty()) return out;
    out += "records (code, character, class, flags, first name, second name if another):\n";
    for (const data_writer::ReadRecord& record : report.records) {
        std::string line = "  " + pad(UnitName(record.code), 8);
        // VisibleUnit takes one UTF-16 unit, so a code above 0xFFFF gets an empty column. The cast
        // would otherwise show another character: 0x10041 would turn into 0x0041, the letter A.
        line += pad(
            record.code <= 0xFFFF ? VisibleUnit(static_cast<char16_t>(record.code)) : std::string(),
            2);
        line += "  " + pad(std::to_string(record.char_class), 3) + " " +
                pad(FlagsField(record.flags), 4) + " ";
        line += QuotedName(record.first_name);
        // Equal names are printed once, so a line with a second name marks a record whose two
        // names differ.
        if (record.second_name != record.first_name) line += "  " + QuotedName(record.second_name);
        out += line + "\n";
    }
    return out;
}

std::string companion_text(const std::string& name, const data_writer::CompanionReport& report,
                           bool with_records) {
    std::string out = name + ": " + std::to_string(report.file_size) + " bytes, companion file\n";
    // A file that does not load has no counts or sequences worth listing, so the report ends with
    // the fault.
    if (!report.loads()) {
        return out + "  FAILED  " + report.fault + "\n  an engine cannot open this file\n";
    }
    out += "  passed  " + std::to_string(report.sequences) + " sequences in a tree of " +
           std::to_string(report.nodes) + " nodes, " + std::to_string(report.second_names) +
           " second names\n";
    // A fault in the names does not stop an engine from opening the file, so both lines can appear
    // together. The exit status is 1 all the same, since dump_companion counts it as a fault.
    if (!report.name_fault.empty()) out += "  FAILED  " + report.name_fault + "\n";
    out += "  an engine opens this file\n";
    if (!with_records) return out;
    return out + PrefixedLines(WriteCompanionLines(report.source), "  ");
}

// The first failed test of a character data file as dump reports it, or
// empty when every test passed.
std::string fault_of(const DataFileTest* failed) {
    // The empty string means "no fault" to RunDump and write_report, so a failed test must give
    // some text; the fixed words around its fields see to that.
    if (failed == nullptr) return {};
    return failed->name + " " + failed->found + ", expected " + failed->expected;
}

// --source of a file with a fault.
[[noreturn]] void refuse_source(const std::string& name, const std::string& fault) {
    // Thrown before WriteOutput is called, so a refused file leaves an existing output file as it
    // was.
    throw ToolError(name + ": " + fault + "; only a sound file can be written back as source");
}

// The comment that heads the source --source writes.
std::string source_comment(const std::string& name) {
    // Only the last part of the path goes into the comment, so the source does not depend on the
    // folder the file was read from.
    return "Written by udt dump --source from " + Utf8OfPath(PathFromUtf8(name).filename()) +
           "; udt build turns it\ninto the same bytes again.";
}

// Writes the report and then, for a file with a fault, the fault on
// standard error; the exit status, 1 for the fault.
int write_report(const std::string& output, const std::string& text, const std::string& name,
                 const std::string& fault) {
    // The report goes out first, so a file with a fault still gets its full list of tests. The
    // fault goes to standard error, apart from a report sent to standard output.
    WriteOutput(output, text);
    if (fault.empty()) return 0;
    WriteError("udt: " + name + ": " + fault + "\n");
    return 1;
}

// udt dump of a companion file.
int dump_companion(const CommandLine& line, const std::string& name, const std::string& output,
                   const data_writer::FileStart& file) {
    const data_writer::CompanionReport report =
        data_writer::ReadCompanionFile(file.bytes, file.file_size);
    // The name fault counts only for a file that loads; otherwise the fault that stopped the
    // loading is the one told.
    const std::string fault = !report.loads() ? report.fault : report.name_fault;
    if (line.has("--source")) {
        if (!fault.empty()) refuse_source(name, fault);
        // The prefix makes each line of the heading a comment line of the source. The sequences
        // follow without indent, unlike in the report, where companion_text sets them in by two
        // blanks.
        WriteOutput(output,
                    PrefixedLines(source_comment(name), "# ") + WriteCompanionLines(report.source));
        return 0;
    }
    return write_report(output, companion_text(name, report, !line.has("--no-records")), name,
                        fault);
}

}  // namespace

// Reads the start of the file once, picks the companion or the character data path by its first
// bytes, then writes either source or a report. The status is 0 for a sound file and 1 for a
// report with a fault; wrong usage and a refused --source leave by exception.
int RunDump(const std::vector<std::string>& arguments) {
    const CommandLine line("dump",
                           {{"--help", 'h', false},
                            {"--source", 0, false},
                            {"--no-records", 0, false},
                            {"--output", 'o', true}},
                           arguments);
    // Asked before the words are counted, so that --help works without a file.
    if (HelpShown(line, kHelp)) return 0;
    if (line.words().size() != 1) {
        throw UsageError("dump takes one data file; see 'udt dump --help'");
    }
    const std::string& name = line.words()[0];
    const std::string output = line.value("--output").value_or("-");
    // The bytes read can be fewer than the file holds, so file_size travels beside them and the
    // size test can still compare the true size.
    const data_writer::FileStart file = data_writer::ReadDataFileStart(PathFromUtf8(name));
    if (data_writer::LooksLikeCompanionFile(file.bytes)) {
        return dump_companion(line, name, output, file);
    }
    const DataFileReport report = data_writer::ReadDataFile(file.bytes, file.file_size);
    const std::string fault = fault_of(report.first_failure());

    // --no-records is not looked at on this path: source is written whole or not at all.
    if (line.has("--source")) {
        if (!fault.empty()) refuse_source(name, fault);
        std::string comment = source_comment(name);
        std::string language_line;
        // There are three cases. A name such as Chr01033.udt with a locale in the table gives a
        // language line; the same name without a locale gives a note in the comment; any other
        // file name gives neither.
        if (const std::optional<FolderLanguage> language = LanguageOfDataFile(PathFromUtf8(name))) {
            if (!language->locale.empty()) {
                language_line = std::to_string(language->number) + " " + language->locale;
            } else {
                comment +=
                    "\nNo language line: languages.tsv beside the file gives no locale for " +
                    std::to_string(language->number) + ".";
            }
        }
        WriteOutput(output,
                    WriteSource(data_writer::SourceOfDataFile(report), comment, language_line));
        return 0;
    }
    return write_report(output, report_text(name, report, !line.has("--no-records")), name, fault);
}

}  // namespace nrv::udt_tool
