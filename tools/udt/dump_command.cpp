// udt dump: what a data file holds, and whether the library can load it.
#include <algorithm>

#include "command_line.h"
#include "commands.h"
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
    "Validates a character data file and lists what it holds: first the tests\n"
    "the library makes when it loads a file (size, version, check word, and the\n"
    "regions of records and dictionary), each with what it found and what it\n"
    "expected; then the structure the library relies on (whole records, codes in\n"
    "ascending order, names that decode); then every record with its class, flags\n"
    "and decoded names. Exits with status 1 when a test fails.\n"
    "\n"
    "  --source           write the file back as source text instead: udt build\n"
    "                     turns that source into the same bytes again. A data file\n"
    "                     holds no language line; the source gets one from the\n"
    "                     number in the file's name (ChrNNNNN.udt) and the locale\n"
    "                     that languages.tsv beside the file gives for it\n"
    "  --no-records       list the tests only\n"
    "  -o, --output OUT   write to OUT instead of standard output\n";

std::string pad(std::string text, std::size_t width) {
    const std::size_t shown = CodePointCount(text);
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

std::string test_line(const DataFileTest& test) {
    std::string line = "  " + pad(test.name, 12);
    switch (test.outcome) {
        case TestOutcome::Passed:
            return line + "passed  " + test.found +
                   (test.expected.empty() ? "" : ", expected " + test.expected) + "\n";
        case TestOutcome::Failed:
            return line + "FAILED  " + test.found + ", expected " + test.expected + "\n";
        case TestOutcome::NotRun:
            return line + "not run\n";
    }
    return line + "\n";
}

std::string report_text(const std::string& name, const DataFileReport& report, bool with_records) {
    std::string out = name + ": " + std::to_string(report.file_size) + " bytes, version " +
                      std::to_string(report.version) + "\n";
    for (const DataFileTest& test : report.tests) out += test_line(test);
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
        line += pad(
            record.code <= 0xFFFF ? VisibleUnit(static_cast<char16_t>(record.code)) : std::string(),
            2);
        line += "  " + pad(std::to_string(record.char_class), 3) + " " +
                pad(FlagsField(record.flags), 4) + " ";
        line += QuotedName(record.first_name);
        if (record.second_name != record.first_name) line += "  " + QuotedName(record.second_name);
        out += line + "\n";
    }
    return out;
}

}  // namespace

int RunDump(const std::vector<std::string>& arguments) {
    const CommandLine line("dump",
                           {{"--help", 'h', false},
                            {"--source", 0, false},
                            {"--no-records", 0, false},
                            {"--output", 'o', true}},
                           arguments);
    if (line.has("--help")) {
        WriteOut(kHelp);
        return 0;
    }
    if (line.words().size() != 1) {
        throw UsageError("dump takes one data file; see 'udt dump --help'");
    }
    const std::string& name = line.words()[0];
    const std::string output = line.value("--output").value_or("-");
    const std::string bytes = ReadWholeFile(PathFromUtf8(name));
    const DataFileReport report = data_writer::ReadDataFile(bytes);
    const DataFileTest* failed = report.first_failure();

    if (line.has("--source")) {
        if (failed != nullptr) {
            throw ToolError(name + ": " + failed->name + " " + failed->found + ", expected " +
                            failed->expected + "; only a sound file can be written back as source");
        }
        const std::string file_name = Utf8OfPath(PathFromUtf8(name).filename());
        std::string comment = "Written by udt dump --source from " + file_name +
                              "; udt build turns it\ninto the same bytes again.";
        std::string language_line;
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
    WriteOutput(output, report_text(name, report, !line.has("--no-records")));
    if (failed != nullptr) {
        WriteError("udt: " + name + ": " + failed->name + " " + failed->found + ", expected " +
                   failed->expected + "\n");
        return 1;
    }
    return 0;
}

}  // namespace nrv::udt_tool
