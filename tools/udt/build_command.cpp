// udt build: a source file into a data file.
#include <cstdio>
#include <filesystem>

#include "atomic_file.h"
#include "command_line.h"
#include "commands.h"
#include "companion_reader.h"
#include "companion_writer.h"
#include "data_file_reader.h"
#include "data_file_writer.h"
#include "source_format.h"
#include "tool_io.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// Limits only what is printed; faults beyond it are still counted and still stop the build.
constexpr std::size_t kFaultsShown = 50;

const char kHelp[] =
    "usage: udt build SOURCE -o FILE [--companion FILE]\n"
    "\n"
    "Compiles a data-file source into a character data file and, when the source\n"
    "has sequence records or texts, into a companion file beside it as well\n"
    "(SeqNNNNN.udt for ChrNNNNN.udt). Every bad line is reported with its line\n"
    "number (the first 50 of them), and nothing is written unless the whole\n"
    "source is good. Each file is written under a temporary name and renamed, so\n"
    "it is always either the old file or the whole new one. Prints each file's\n"
    "size and what the word dictionary saved against storing every name as\n"
    "literal text.\n"
    "\n"
    "Only a regular file is replaced: a folder, a FIFO, a device or a socket at\n"
    "either path is refused, and nothing is written. A link is followed: the\n"
    "regular file it leads to is replaced, with its permissions, and the link\n"
    "stays; a link that leads nowhere, or to anything else, is refused.\n"
    "\n"
    "A source without sequence records or texts has no companion file, and the\n"
    "companion file of an earlier build, which the engine would read with the\n"
    "new data file, is removed once the data file is written (and reported\n"
    "unless --quiet). Only a regular file that begins as a companion file does is\n"
    "removed; anything else at the companion path is refused before anything is\n"
    "written.\n"
    "\n"
    "  -o, --output FILE  the data file to write, e.g. Chr01033.udt\n"
    "  --companion FILE   the companion file to write, or to remove when the source\n"
    "                     has no sequence records or texts (default: FILE's name\n"
    "                     with Seq for its leading Chr, where the engine looks for\n"
    "                     it; needed when that name does not begin with Chr)\n"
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
    "  U+1F600 10 N   \"grinning face\"             a code point above FFFF\n"
    "Codes are U+ and 4 to 8 hexadecimal digits: UTF-16 units 0000..FFFF, code\n"
    "points 10000..10FFFF, or the pseudo-codes 10000 (every other character), 1001B\n"
    "(CJK ideographs), 1001C (Hangul syllables), 1001D (surrogates) and 1001E\n"
    "(private use), which stand for groups rather than for the code point. Classes\n"
    "are 0..255 (0..11 have a column in the punctuation levels). Flags are -, C\n"
    "(capital: the prompt goes before the name), N (named rather than marked), CN,\n"
    "or 0x and two hexadecimal digits. Names take the escapes \\\" \\\\ and \\uXXXX.\n"
    "\n"
    "For the companion file, which only the engine's reading options use:\n"
    "  U+1F44D U+1F3FD  10  N  \"thumbs up: medium skin tone\"\n"
    "                    a sequence: two or more code points (no surrogate, no\n"
    "                    pseudo-code, no U+FE0F, which the reader skips by itself),\n"
    "                    then class, flags and names as for a record\n"
    "  repeat-template \"{count} {name}\"   a counted run: each part exactly once\n"
    "  plural few \"RULE\"                  the rule of a plural category (zero, one,\n"
    "                                     two, few, many), in CLDR's syntax\n"
    "  repeat-template-few \"...\"          the template of that category's counts\n"
    "  decimal-separator \".\"              between the whole and the fraction\n"
    "  decimal-word \"point\"               what is read for it\n"
    "  group-separator \",\"                between digit groups\n"
    "  grouping 3 3                       primary and secondary group sizes, 1..9\n"
    "Each text at most once; each sequence at most once.\n"
    "\n"
    "Warnings do not stop the build: a class above 11, an empty name (the\n"
    "character would be spoken as blanks only), and a source without a record\n"
    "for a pseudo-code (the characters of its group without a record of their\n"
    "own would be dropped from the text).\n";

// Adds a plain s for every count but 1, so 0 gives "0 words". It suits only words with a regular
// plural.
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

// Prints the faults in the order given and returns the full counts. Hidden warnings are counted
// too, so the caller's decision does not depend on what was shown.
FaultCounts show_faults(const std::string& source_name, const std::vector<SourceFault>& faults,
                        bool show_warnings) {
    FaultCounts counts;
    std::size_t shown = 0;
    for (const SourceFault& fault : faults) {
        if (!fault.warning) ++counts.errors;
        if (fault.warning) ++counts.warnings;
        if (fault.warning && !show_warnings) continue;
        // The loop goes on past the limit instead of ending, since the counts must cover the whole
        // list.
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
    // Hidden warnings do not belong in the remainder: with 60 errors and 5 hidden warnings, 50 are
    // shown and the last line speaks of 10 more, not 15.
    const std::size_t showable = show_warnings ? faults.size() : counts.errors;
    if (shown < showable) {
        WriteError("udt: " + source_name + ": " + std::to_string(showable - shown) +
                   " more faults not shown\n");
    }
    return counts;
}

// The companion file's path: --companion, else the output's name with Seq
// for its leading Chr, as the engine finds it; empty for an output whose
// name does not begin with Chr.
std::string companion_name(const CommandLine& line, const std::string& output) {
    // A given path is taken as it is, with no demand on its name.
    if (const std::optional<std::string> given = line.value("--companion")) return *given;
    const std::filesystem::path path = PathFromUtf8(output);
    const std::string name = Utf8OfPath(path.filename());
    // Searching backwards from position 0 tests the beginning only, and with exact case:
    // out/Chr01033.udt leads to out/Seq01033.udt, while chr01033.udt gives the empty path.
    if (name.rfind("Chr", 0) != 0) return {};
    return Utf8OfPath(path.parent_path() / PathFromUtf8("Seq" + name.substr(3)));
}

// Whether --companion names the output itself, by its path or as the same
// file.
bool same_file(const std::string& output, const std::string& companion) {
    std::error_code error;
    const std::filesystem::path a = std::filesystem::absolute(PathFromUtf8(output), error);
    const std::filesystem::path b = std::filesystem::absolute(PathFromUtf8(companion), error);
    // The two tests cover different cases. Comparing normalized paths works for files that do not
    // exist yet, so x/../Chr01033.udt matches Chr01033.udt. The equivalent test finds one existing
    // file under two names, such as through a link; with the error argument it gives false for a
    // missing file instead of throwing.
    return a.lexically_normal() == b.lexically_normal() || std::filesystem::equivalent(a, b, error);
}

// A file that cannot be read counts as something else, so the caller refuses to build beside it
// rather than going on to remove it.
bool looks_like_companion_file(const std::string& name) {
    try {
        return data_writer::LooksLikeCompanionFile(
            data_writer::ReadDataFileStart(PathFromUtf8(name)).bytes);
    } catch (const data_writer::FileReadError&) {
        return false;
    }
}

// A build without sequences or texts leaves no companion file of an
// earlier build where the engine would read it with the new data file; it
// removes only a regular file that begins as a companion file does, and
// refuses, before anything is written, to build beside anything else there.
void check_stale_companion(const std::string& companion) {
    // The shared end of both messages below. It may say that nothing was written because
    // write_files calls this function before its first write.
    const std::string why =
        " at the companion path: the engine would read it with the new data file, whose source "
        "has no sequences or texts; remove it (nothing written)";
    // Only looks and removes nothing. Any outcome other than the two tested below passes without a
    // word.
    const data_writer::Removal found = data_writer::ExamineForRemoval(PathFromUtf8(companion));
    if (found.outcome == data_writer::Removal::Outcome::NotRegular) {
        throw ToolError(companion + ": not a regular file (" + found.kind + ")" + why);
    }
    if (found.outcome == data_writer::Removal::Outcome::Regular &&
        !looks_like_companion_file(companion)) {
        throw ToolError(companion + ": not a companion file, yet" + why);
    }
}

// Removes the stale companion file check_stale_companion found; whether it
// removed one.
bool remove_stale_companion(const std::string& companion) {
    // Runs after the data file has been written, so the path is judged anew: what stands there may
    // have changed since the earlier check. The message therefore says that the new data file
    // would be read with it, and not that nothing was written.
    try {
        const data_writer::Removal removal =
            data_writer::RemoveRegularFile(PathFromUtf8(companion));
        if (removal.outcome == data_writer::Removal::Outcome::NotRegular) {
            throw ToolError(companion + ": not removed: it is now " + removal.kind +
                            ", which the engine would read with the new data file; remove it");
        }
        // False means that nothing was removed, which is no fault; the caller then just leaves out
        // the report.
        return removal.outcome == data_writer::Removal::Outcome::Removed;
    } catch (const data_writer::FileWriteError& error) {
        throw ToolError(error.what());
    }
}

// The line on a file written: name, what it holds, its size and what the
// word dictionary saved.
std::string summary(const std::string& name, const std::string& holds,
                    const data_writer::WriteStats& stats) {
    // The same line serves both files; the caller passes what the file holds as a finished phrase,
    // such as "3 records".
    return name + ": " + holds + ", " + std::to_string(stats.file_size) +
           " bytes; the word dictionary saved " + std::to_string(stats.dictionary_savings) +
           " bytes (" + plural(stats.dictionary_words, "word") + "; " +
           std::to_string(stats.word_list_entries) + " of " + std::to_string(stats.name_entries) +
           " names stored as word lists)\n";
}

// Writes the data file, and the companion file where the source has
// sequences or texts, and, unless quiet, what each holds.  Both are made,
// and both paths checked, before either is written, so that a source or a
// path that one of them refuses writes neither.  Without sequences or
// texts, a companion file of an earlier build at companion is removed once
// the data file is written.
void write_files(const ParsedSource& parsed, const std::string& output,
                 const std::string& companion, bool quiet) {
    // Decides the whole course below: with content the companion is built and written, without it
    // an old one is looked for and removed.
    const bool has_companion = !parsed.companion.empty();
    data_writer::WriteStats stats;
    data_writer::CompanionStats companion_stats;
    std::string bytes;
    std::string companion_bytes;
    try {
        // Each error gets the path of the file it concerns in front, since the writer's message
        // does not name a path.
        bytes = data_writer::WriteDataFile(parsed.source, &stats);
    } catch (const data_writer::DataFileError& error) {
        throw ToolError(output + ": " + error.what());
    }
    if (has_companion) {
        try {
            companion_bytes = data_writer::WriteCompanionFile(parsed.companion, &companion_stats);
        } catch (const data_writer::DataFileError& error) {
            throw ToolError(companion + ": " + error.what());
        }
    }
    try {
        // All checks stand before the first write. Moving one below it would let a refused
        // companion path leave a new data file behind.
        data_writer::CheckWritable(PathFromUtf8(output));
        if (has_companion) data_writer::CheckWritable(PathFromUtf8(companion));
        // An empty path means that no companion name could be derived from the output, so there is
        // no place to look for an old file.
        if (!has_companion && !companion.empty()) check_stale_companion(companion);
        // The data file goes first. Each file is replaced atomically by itself, so when the second
        // write fails the data file is already the new one.
        data_writer::WriteFileAtomically(PathFromUtf8(output), bytes);
        if (has_companion)
            data_writer::WriteFileAtomically(PathFromUtf8(companion), companion_bytes);
    } catch (const data_writer::FileWriteError& error) {
        throw ToolError(error.what());
    }
    // The order of the conditions matters: the removal is reached only when the source has no
    // companion content and a path is known. It stands outside the try block because it turns
    // write errors into ToolError itself.
    const bool removed = !has_companion && !companion.empty() && remove_stale_companion(companion);
    // Quiet drops only the reports; writing and removing are done by now.
    if (quiet) return;
    WriteOut(summary(output, plural(parsed.source.records.size(), "record"), stats));
    if (removed) {
        WriteOut(companion +
                 ": removed the companion file of an earlier build: the source has no sequence "
                 "records or texts\n");
    }
    if (!has_companion) return;
    WriteOut(
        summary(companion, plural(parsed.companion.sequences.size(), "sequence"), companion_stats));
}

}  // namespace

// Returns 0 when the files are written or the help was shown, and 1 when the source has faults,
// which are printed by then. A wrong command line is thrown as UsageError, and a path that is
// refused or a write that fails as ToolError. The source is parsed and judged completely before
// write_files is called.
int RunBuild(const std::vector<std::string>& arguments) {
    // Each entry gives the long name, the short letter (0 for none) and whether a value follows.
    const CommandLine line("build",
                           {{"--help", 'h', false},
                            {"--output", 'o', true},
                            {"--companion", 0, true},
                            {"--quiet", 'q', false},
                            {"--strict", 0, false}},
                           arguments);
    // Comes before the checks of the arguments, so that help can be asked for without a source or
    // an output.
    if (HelpShown(line, kHelp)) return 0;
    if (line.words().size() != 1) {
        throw UsageError("build takes one source file; see 'udt build --help'");
    }
    if (!line.has("--output")) throw UsageError("build needs -o FILE, the data file to write");
    const std::string& source_name = line.words()[0];
    const std::string output = *line.value("--output");
    // companion_name uses the empty string for "no companion path", so an empty value must be
    // stopped here; otherwise it would be taken for that case.
    if (line.has("--companion") && line.value("--companion")->empty()) {
        throw UsageError("--companion needs a file name");
    }
    // With one file behind both names, the companion would be written over the data file just
    // made.
    if (line.has("--companion") && same_file(output, *line.value("--companion"))) {
        throw UsageError(
            "--companion names the data file itself; give the companion file a "
            "name of its own");
    }

    ParsedSource parsed = ParseSource(ReadWholeFile(PathFromUtf8(source_name)));
    // This fault concerns the source as a whole and is known only after parsing. Joining the list
    // puts it through the same counting, limit and --strict rule as the others; it comes last, so
    // 50 earlier faults that are shown keep it from being printed.
    if (std::optional<SourceFault> missing = MissingPseudoCodes(parsed.source)) {
        parsed.faults.push_back(std::move(*missing));
    }
    const bool strict = line.has("--strict");
    // Under --strict warnings are shown even with --quiet, since they are then the reason why
    // nothing is written.
    const FaultCounts faults =
        show_faults(source_name, parsed.faults, strict || !line.has("--quiet"));
    // Errors are tested before warnings, so a source with both is reported by its bad lines, with
    // or without --strict.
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
    const std::string companion = companion_name(line, output);
    // An empty path is accepted when the source has nothing for a companion file: a build to
    // letters.udt then writes the data file alone and looks for no old companion.
    if (!parsed.companion.empty() && companion.empty()) {
        throw UsageError("the source has sequence records or texts, and " + output +
                         " does not begin with Chr: name the companion file with --companion "
                         "FILE");
    }
    write_files(parsed, output, companion, line.has("--quiet"));
    return 0;
}

}  // namespace nrv::udt_tool
