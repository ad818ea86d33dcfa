// udt build: a source file into a data file.
#include <cstdio>

#include "command_line.h"
#include "commands.h"
#include "data_file_writer.h"
#include "source_format.h"
#include "tool_io.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

constexpr std::size_t kFaultsShown = 50;

const char kHelp[] =
    "usage: udt build SOURCE -o FILE\n"
    "\n"
    "Compiles a data-file source into a character data file. Every bad line is\n"
    "reported with its line number (the first 50 of them), and nothing is written\n"
    "unless the whole source is good. The file is written under a temporary name\n"
    "and renamed, so FILE is always either the old file or the whole new one.\n"
    "Prints the file's size and what the word dictionary saved against storing\n"
    "every name as literal text.\n"
    "\n"
    "  -o, --output FILE  the data file to write, e.g. Chr01033.udt\n"
    "  -q, --quiet        print nothing but faults: no warnings (unless --strict),\n"
    "                     no summary\n"
    "  --strict           treat warnings as faults: write nothing when there is one\n"
    "\n"
    "The source is UTF-8 text, one record a line; '#' starts a comment:\n"
    "  version 22                      optional, before the records: 21 or 22\n"
    "  language 1033 en-US             optional: language number and locale tag\n"
    "  U+0041  2  CN  \"a\"              code, class, flags, first name\n"
    "  U+0022  5  N   \"quotation mark\" \"quote\"    and an optional second name\n"
    "  U+10000 10 N   \"unknown character\"         a pseudo-code's record\n"
    "Codes are U+ and 4 to 8 hexadecimal digits: UTF-16 units 0000..FFFF, or the\n"
    "pseudo-codes 10000 (every other character), 1001B (CJK ideographs), 1001C\n"
    "(Hangul syllables), 1001D (surrogates) and 1001E (private use). Classes are\n"
    "0..255 (0..11 have a column in the punctuation levels). Flags are -, C\n"
    "(capital: the prompt goes before the name), N (named rather than marked), CN,\n"
    "or 0x and two hexadecimal digits. Names take the escapes \\\" \\\\ and \\uXXXX.\n"
    "\n"
    "Warnings do not stop the build: a class above 11, an empty name (the\n"
    "character would be spoken as blanks only), and a source without a record\n"
    "for a pseudo-code (the characters of its group without a record of their\n"
    "own would be dropped from the text).\n";

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The faults found in the source, the first kFaultsShown of those shown
// with their lines; warnings are counted, and shown only with
// show_warnings.
struct FaultCounts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
};

FaultCounts show_faults(const std::string& source_name, const std::vector<SourceFault>& faults,
                        bool show_warnings) {
    FaultCounts counts;
    std::size_t shown = 0;
    for (const SourceFault& fault : faults) {
        if (!fault.warning) ++counts.errors;
        if (fault.warning) ++counts.warnings;
        if (fault.warning && !show_warnings) continue;
        if (shown == kFaultsShown) continue;
        ++shown;
        // Appended piece by piece: "literal" + std::string trips a false
        // -Wrestrict of g++ 12 at -O3.
        std::string where = source_name;
        if (fault.line > 0) {
            where += ':';
            where += std::to_string(fault.line);
        }
        WriteError("udt: " + where + ": " + (fault.warning ? "warning: " : "") + fault.message +
                   "\n");
    }
    const std::size_t showable = show_warnings ? faults.size() : counts.errors;
    if (shown < showable) {
        WriteError("udt: " + source_name + ": " + std::to_string(showable - shown) +
                   " more faults not shown\n");
    }
    return counts;
}

// Writes the data file and, unless quiet, what it holds.
void write_data_file(const data_writer::DataFileSource& source, const std::string& output,
                     bool quiet) {
    data_writer::WriteStats stats;
    try {
        data_writer::WriteDataFileAtomically(source, PathFromUtf8(output), &stats);
    } catch (const data_writer::DataFileError& error) {
        throw ToolError(output + ": " + error.what());
    }
    if (!quiet) {
        WriteOut(output + ": " + plural(source.records.size(), "record") + ", " +
                 std::to_string(stats.file_size) + " bytes; the word dictionary saved " +
                 std::to_string(stats.dictionary_savings) + " bytes (" +
                 plural(stats.dictionary_words, "word") + "; " +
                 std::to_string(stats.word_list_entries) + " of " +
                 std::to_string(stats.name_entries) + " names stored as word lists)\n");
    }
}

}  // namespace

int RunBuild(const std::vector<std::string>& arguments) {
    const CommandLine line("build",
                           {{"--help", 'h', false},
                            {"--output", 'o', true},
                            {"--quiet", 'q', false},
                            {"--strict", 0, false}},
                           arguments);
    if (line.has("--help")) {
        WriteOut(kHelp);
        return 0;
    }
    if (line.words().size() != 1) {
        throw UsageError("build takes one source file; see 'udt build --help'");
    }
    if (!line.has("--output")) throw UsageError("build needs -o FILE, the data file to write");
    const std::string& source_name = line.words()[0];
    const std::string output = *line.value("--output");

    ParsedSource parsed = ParseSource(ReadWholeFile(PathFromUtf8(source_name)));
    if (std::optional<SourceFault> missing = MissingPseudoCodes(parsed.source)) {
        parsed.faults.push_back(std::move(*missing));
    }
    const bool strict = line.has("--strict");
    const FaultCounts faults =
        show_faults(source_name, parsed.faults, strict || !line.has("--quiet"));
    if (faults.errors > 0) {
        WriteError("udt: " + source_name + ": " + plural(faults.errors, "bad line") + "; " +
                   output + " not written\n");
        return 1;
    }
    if (strict && faults.warnings > 0) {
        WriteError("udt: " + source_name + ": " + plural(faults.warnings, "warning") +
                   " under --strict; " + output + " not written\n");
        return 1;
    }
    write_data_file(parsed.source, output, line.has("--quiet"));
    return 0;
}

}  // namespace nrv::udt_tool
