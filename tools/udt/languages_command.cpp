// udt languages: the languages a data folder has files for.
#include "command_line.h"
#include "commands.h"
#include "data_folder.h"
#include "library_session.h"
#include "tool_io.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

std::string help_text() {
    return "usage: udt languages [--data DIR]\n"
           "\n"
           "Lists the languages of a data folder: for each ChrNNNNN.udt file, the\n"
           "language number to pass to --lang (and to Init), with the locale and the\n"
           "English name that the folder's languages.tsv gives for it.\n"
           "\n"
           "  --data DIR   the data folder (default: the bundled data,\n"
           "               " +
           Utf8OfPath(BundledDataFolder()) + ")\n";
}

}  // namespace

// Help is answered first, so it is given even where stray words or a missing folder would be
// refused. Failures leave by exception: UsageError for a wrong command line, ToolError for a
// folder that cannot serve. No row is written until the whole table is built.
int RunLanguages(const std::vector<std::string>& arguments) {
    const CommandLine line("languages", {{"--help", 'h', false}, {"--data", 0, true}}, arguments);
    if (HelpShown(line, help_text)) return 0;
    if (!line.words().empty()) {
        throw UsageError("languages takes no words, only --data DIR; see 'udt languages --help'");
    }
    const std::filesystem::path folder =
        line.has("--data") ? PathFromUtf8(*line.value("--data")) : BundledDataFolder();
    // With an error code the query answers false for a path it cannot examine instead of throwing,
    // so that case ends in the same message.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw ToolError(Utf8OfPath(folder) + ": no such folder; give the data folder with --data");
    }
    const std::vector<FolderLanguage> languages = FolderLanguages(folder);
    if (languages.empty()) {
        throw ToolError(Utf8OfPath(folder) +
                        ": holds no data file (ChrNNNNN.udt); give the data folder with --data");
    }
    // Six is the width of the heading "locale", so locale_width - 6 below cannot go under zero,
    // and the "-" put for an empty locale fits too.
    std::size_t locale_width = 6;
    for (const FolderLanguage& language : languages) {
        locale_width = std::max(locale_width, CodePointCount(language.locale));
    }
    std::string out =
        "number  " + std::string("locale") + std::string(locale_width - 6 + 2, ' ') + "name\n";
    for (const FolderLanguage& language : languages) {
        std::string number = std::to_string(language.number);
        // Pads to the eight columns of the heading "number  " and never cuts: 1033 gets four
        // blanks, and the max keeps a longer number whole.
        number.resize(std::max<std::size_t>(number.size(), 8), ' ');
        const std::string locale = language.locale.empty() ? "-" : language.locale;
        out += number + locale + std::string(locale_width - CodePointCount(locale) + 2, ' ') +
               (language.name.empty() ? "-" : language.name) + "\n";
    }
    WriteOut(out);
    return 0;
}

}  // namespace nrv::udt_tool
