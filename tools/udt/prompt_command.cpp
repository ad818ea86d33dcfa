// udt prompt: shows the capital prompt of a language as the library reads it
// from udtNNNNN.ini beside itself, or writes that file in the library's own
// form.
#include <filesystem>
#include <limits>

#include "atomic_file.h"
#include "command_line.h"
#include "commands.h"
#include "config/prompt_file.h"
#include "ini_files.h"
#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

// The 511 is plain text here, while RunPrompt checks against kMostPromptUnits, so the two must be
// kept in step.
const char kHelp[] =
    "usage: udt prompt [--lib-dir DIR] --lang N [\"TEXT\"]\n"
    "\n"
    "Shows the capital prompt in force for language N: what the library says\n"
    "before the name of a capital letter, read from udtNNNNN.ini beside the\n"
    "library as the library reads it. With TEXT, writes that file so that the\n"
    "library reads exactly TEXT: UTF-16LE with its byte-order mark, a section\n"
    "[prompts] and the line CAPITAL=\"TEXT\". The file is written under a unique\n"
    "temporary name and renamed, so it is always either the old file or the new\n"
    "one; whatever else the old file held is not kept. Only a regular file is\n"
    "replaced, with its permissions; a link is followed to the regular file it\n"
    "leads to, and a folder, a FIFO, a device or a link that leads nowhere is\n"
    "refused.\n"
    "\n"
    "  --lib-dir DIR  the folder of the library (default: the folder of the\n"
    "                 library this udt loads)\n"
    "  --lang N       the language number, a Windows LCID, as given to Init\n"
    "  -q, --quiet    print nothing after writing\n"
    "\n"
    "TEXT is UTF-8; \\XXXX (four hexadecimal digits) gives one UTF-16 unit, so a\n"
    "backslash itself is \\005C. A prompt normally ends in a blank, which parts it\n"
    "from the name: udt prompt --lang 1031 \"groß \". The library reads at most\n"
    "511 units of the value, so a longer TEXT (each backslash and double quote\n"
    "takes five, as its escape) is refused. A file that does not begin\n"
    "with FF FE is read as Windows-1252, so a prompt file saved as UTF-8 by an\n"
    "editor reads wrongly beyond ASCII; this command shows what the library reads.\n";

// Gives the prompt twice, in quotes and as escapes, so that a blank at its end can be told from
// other characters that look alike. An empty prompt has no escapes to list, so the word empty
// stands in their place.
std::string shown(std::u16string_view prompt) {
    return QuotedUnits(prompt) + " (" + (prompt.empty() ? "empty" : EscapesOf(prompt)) + ")";
}

}  // namespace

// With TEXT the command writes the file and returns; without it, it only reads. The faults of the
// command line are thrown before the file is touched, and a fault leaves as an exception, so the
// only value returned is 0.
int RunPrompt(const std::vector<std::string>& arguments) {
    const CommandLine line("prompt",
                           {{"--help", 'h', false},
                            {"--lib-dir", 0, true},
                            {"--lang", 0, true},
                            {"--quiet", 'q', false}},
                           arguments);
    if (HelpShown(line, kHelp)) return 0;
    // The bounds are those of a 32-bit signed integer, so the cast that makes the file name below
    // loses nothing.
    const std::optional<long> language =
        line.number("--lang", std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max());
    if (!language) throw UsageError("prompt needs --lang N, the language number");
    // A prompt typed without quotes reaches the tool as several words; joining them again would
    // have to guess the blanks between them, so it is refused.
    if (line.words().size() > 1) {
        throw UsageError("prompt takes at most one TEXT; put a prompt with blanks in quotes");
    }
    const std::filesystem::path path =
        LibraryFolder(line) / PromptFileName(static_cast<std::int32_t>(*language));
    const std::string name = Utf8OfPath(path);

    if (!line.words().empty()) {
        const std::u16string prompt = UnitsOfArgument(line.words()[0], "the prompt");
        // The limit applies to the value as it stands in the file, not to TEXT as typed: by the
        // count in the help, a double quote between two letters takes seven units, not three. The
        // check comes before the write, so a prompt that is too long leaves the old file as it
        // was.
        if (const std::size_t units = PromptFileValue(prompt).size(); units > kMostPromptUnits) {
            throw UsageError("the prompt takes " + std::to_string(units) +
                             " units in the file, its escapes included; the library reads at "
                             "most " +
                             std::to_string(kMostPromptUnits) + ", so give a shorter one");
        }
        data_writer::WriteFileAtomically(path, PromptFileBytes(prompt));
        // --quiet silences only this line; showing a prompt does not look at it.
        if (!line.has("--quiet")) WriteOut(name + ": wrote " + shown(prompt) + "\n");
        return 0;
    }

    std::error_code error;
    // A missing file is an ordinary state and not a failure: the answer says which prompt applies
    // instead, and the status is 0.
    if (!std::filesystem::exists(path, error)) {
        WriteOut(name +
                 ": no such file, so the built-in prompt \"Caps \" applies; the library\n"
                 "  creates the file with it on its first start for language " +
                 std::to_string(*language) + " where it may write there\n");
        return 0;
    }
    const PromptReading reading = ReadPromptFile(ReadWholeFile(path));
    std::string text = name + " (" + IniEncodingName(reading.encoding) + "): ";
    // A prompt that is present but empty takes this branch, and shown marks it as empty. Only a
    // file without the value falls through to the built-in prompt.
    if (reading.prompt) {
        text += "the prompt is " + shown(*reading.prompt) + "\n";
    } else {
        text += "no CAPITAL=\"...\" value, so the built-in prompt \"Caps \" applies\n";
    }
    // The hint depends on the encoding alone, so it is added whether or not a prompt was found,
    // and also when the text is plain ASCII and reads the same either way.
    if (reading.encoding != IniEncoding::Utf16Le) {
        text +=
            "  the file does not begin with FF FE, so the library reads it as Windows-1252;\n"
            "  write it with 'udt prompt --lang " +
            std::to_string(*language) + " TEXT' to have it read as written\n";
    }
    WriteOut(text);
    return 0;
}

}  // namespace nrv::udt_tool
