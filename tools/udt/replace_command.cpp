// udt replace: shows the replacement pairs that the library reads from
// udt_replace.ini beside itself, or writes that file in the library's own
// form.
#include <filesystem>

#include "atomic_file.h"
#include "command_line.h"
#include "commands.h"
#include "ini_files.h"
#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// The figure 510 is typed into this text, while check_values computes its limit from
// kMaxSettingUnits, so a change to one has to reach the other.
const char kHelp[] =
    "usage: udt replace [--lib-dir DIR] [--set REPLACE SUBSTITUTE]\n"
    "\n"
    "Shows the replacement pairs in force: the units of the input that the\n"
    "library converts as other units (outside conversion mode 4), in every\n"
    "language. The library reads them from udt_replace.ini beside itself, keys\n"
    "Replace and Substitute of section [settings]: the n-th unit of SUBSTITUTE\n"
    "stands for the n-th unit of REPLACE. With --set, writes that file: UTF-16LE\n"
    "with its byte-order mark, each value between double quotes and escaped so\n"
    "that the library reads exactly the units given. The file is written under a\n"
    "unique temporary name and renamed; whatever else the old file held is not kept.\n"
    "Only a regular file is replaced, with its permissions; a link is followed to\n"
    "the regular file it leads to, and a folder, a FIFO, a device or a link that\n"
    "leads nowhere is refused.\n"
    "\n"
    "  --lib-dir DIR  the folder of the library (default: the folder of the\n"
    "                 library this udt loads)\n"
    "  --set REPLACE SUBSTITUTE\n"
    "                 the two values, of equal length in UTF-16 units (at most 510\n"
    "                 units each once written); --set \"\" \"\" writes a file that\n"
    "                 replaces nothing\n"
    "  -q, --quiet    print nothing after writing\n"
    "\n"
    "Values are UTF-8; \\XXXX (four hexadecimal digits) gives one UTF-16 unit, so a\n"
    "backslash itself is \\005C. For example, curly quotes read as straight ones:\n"
    "  udt replace --set \"\\2018\\2019\\201C\\201D\" \"''\\0022\\0022\"\n";

// One line per pair: the unit and its substitute, as characters and escapes.
std::string pair_lines(std::u16string_view replace, std::u16string_view substitute) {
    // Goes through Replace unit by unit. With Replace "aab" and Substitute "xyz" the lines read a
    // to x, then "not used" for the second a, then b to z.
    std::string out;
    for (std::size_t i = 0; i < replace.size(); ++i) {
        out += "  " + QuotedUnits(replace.substr(i, 1)) + " " + EscapeOf(replace[i]) + "  ->  ";
        // Looks for the unit among those before position i; at i = 0 that prefix is empty and
        // nothing is found. This test comes before the length test, so a repeated unit beyond the
        // end of Substitute is told as repeated, not as lacking a substitute.
        if (replace.substr(0, i).find(replace[i]) != std::u16string_view::npos) {
            out += "(not used: the unit's first place gives its substitute)\n";
        } else if (i < substitute.size()) {
            out += QuotedUnits(substitute.substr(i, 1)) + " " + EscapeOf(substitute[i]) + "\n";
        } else {
            // Comes up only when showing an existing file, because set_pairs refuses values of
            // different length before it prints.
            out += "(none: Substitute is shorter, so the unit stays)\n";
        }
    }
    return out;
}

// Zero takes the plural form too: "0 pairs". The callers pass the length of Replace, so repeated
// units are counted as well.
std::string count_of_pairs(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " pair" : " pairs");
}

// The two values of --set, refused unless the library reads them back as
// given: of equal length, each short enough once written.
void check_values(const std::u16string& replace, const std::u16string& substitute) {
    // The lengths are counted in UTF-16 units, so a character beyond U+FFFF counts as two and
    // needs two units opposite it.
    if (replace.size() != substitute.size()) {
        throw UsageError("REPLACE has " + std::to_string(replace.size()) +
                         " UTF-16 units and SUBSTITUTE " + std::to_string(substitute.size()) +
                         "; give one substitute for each unit");
    }
    // The loop holds pointers to the arguments themselves, which lets the message below tell by
    // address which of the two is too long.
    for (const std::u16string* value : {&replace, &substitute}) {
        // The quotes count: the reader returns at most 511 units of the
        // line's value, and one of them would be the closing quote.
        const std::size_t written = EncodedSettingValue(*value).size() - 2;
        if (written > kMaxSettingUnits - 1) {
            throw UsageError(std::string(value == &replace ? "REPLACE" : "SUBSTITUTE") + " takes " +
                             std::to_string(written) +
                             " units once written with its escapes; the library reads at most " +
                             std::to_string(kMaxSettingUnits - 1) + " between quotes");
        }
    }
}

// --set: writes the file and, unless quiet, the pairs it holds.
int set_pairs(const CommandLine& line, const std::filesystem::path& path, const std::string& name) {
    // The option table declares --set without a value of its own, so REPLACE and SUBSTITUTE arrive
    // as the plain words of the command line.
    if (line.words().size() != 2) {
        throw UsageError(
            "--set takes two values, REPLACE and SUBSTITUTE; see 'udt replace --help'");
    }
    const std::u16string replace = UnitsOfArgument(line.words()[0], "REPLACE");
    const std::u16string substitute = UnitsOfArgument(line.words()[1], "SUBSTITUTE");
    // Has to come before the write: a refused pair throws here, while the old file is still in
    // place.
    check_values(replace, substitute);
    data_writer::WriteFileAtomically(path, ReplaceFileBytes(replace, substitute));
    if (!line.has("--quiet")) {
        // With two empty values this prints "wrote 0 pairs; the library replaces nothing", and
        // pair_lines adds no lines.
        WriteOut(name + ": wrote " + count_of_pairs(replace.size()) +
                 (replace.empty() ? "; the library replaces nothing\n" : "\n") +
                 pair_lines(replace, substitute));
    }
    return 0;
}

// The pairs the file in force gives, or why it gives none.
int show_pairs(const std::filesystem::path& path, const std::string& name) {
    std::error_code error;
    // A missing file is a normal state, in which nothing is replaced, so it is reported on the
    // output and the command still returns 0.
    if (!std::filesystem::exists(path, error)) {
        WriteOut(name + ": no such file, so the library replaces nothing\n");
        return 0;
    }
    const ReplaceReading reading = ReadReplaceFile(ReadWholeFile(path));
    std::string text = name + " (" + IniEncodingName(reading.encoding) + "): ";
    if (!reading.replace || !reading.substitute) {
        // At least one key is missing here, so finding Replace present already means that
        // Substitute is the absent one.
        text += std::string(reading.replace      ? "Replace without Substitute"
                            : reading.substitute ? "Substitute without Replace"
                                                 : "neither Replace nor Substitute") +
                " in [settings], so the library replaces nothing\n";
        WriteOut(text);
        return 0;
    }
    // The escapes are decoded before anything is counted or paired, so a written \0022 is one unit
    // and keeps the two values aligned by position.
    const std::u16string replace = DecodeValueEscapes(*reading.replace);
    const std::u16string substitute = DecodeValueEscapes(*reading.substitute);
    text += count_of_pairs(replace.size()) + "\n" + pair_lines(replace, substitute);
    // Only a longer Substitute is told here; a shorter one already shows in pair_lines, at each
    // unit left without a substitute. Two units against five give "3 units more".
    if (substitute.size() > replace.size()) {
        text += "  Substitute has " + std::to_string(substitute.size() - replace.size()) +
                " units more than Replace; they are not used\n";
    }
    WriteOut(text);
    return 0;
}

}  // namespace

int RunReplace(const std::vector<std::string>& arguments) {
    // The third member of each entry says whether the option takes a value; --set is false because
    // its two values are read as words.
    const CommandLine line("replace",
                           {{"--help", 'h', false},
                            {"--lib-dir", 0, true},
                            {"--set", 0, false},
                            {"--quiet", 'q', false}},
                           arguments);
    // Help is answered before the library's folder is worked out, so it does not depend on finding
    // one.
    if (HelpShown(line, kHelp)) return 0;
    const std::filesystem::path path = LibraryFolder(line) / "udt_replace.ini";
    const std::string name = Utf8OfPath(path);
    if (line.has("--set")) return set_pairs(line, path, name);
    // Stray words are refused, not ignored: someone who forgot --set would otherwise see the old
    // pairs and could take them for the new ones.
    if (!line.words().empty()) {
        throw UsageError("replace takes no words without --set; see 'udt replace --help'");
    }
    return show_pairs(path, name);
}

}  // namespace nrv::udt_tool
