// udt: builds, inspects and tries out the character data files of the
// NRV_UDT library.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "data_file_writer.h"
#include "tool_io.h"
#include "tool_platform.h"

namespace nrv::udt_tool {
namespace {

// Printed by run both as the answer to a request for help, with status 0, and as the complaint
// about an empty command line, with status 2. A new command needs a line here, a comparison in run
// and a place in the message for unknown commands.
const char kUsage[] =
    "usage: udt COMMAND [options] [arguments]\n"
    "\n"
    "  convert    convert text the way a host does, through the library\n"
    "  build      compile a data-file source into a data file\n"
    "  dump       validate a data file and list its records, or write it back as source\n"
    "  explain    show, unit by unit, the record found and what each level makes of it\n"
    "  languages  list the languages of a data folder, with the numbers for --lang\n"
    "  prompt     show or write the capital prompt of a language (udtNNNNN.ini)\n"
    "  replace    show or write the replacement pairs (udt_replace.ini)\n"
    "\n"
    "'udt COMMAND --help' describes a command; 'udt --version' gives the version.\n"
    "Exit status: 0 success, 1 failure, 2 a fault in the command line.\n";

// The value returned becomes the exit status; a fault leaves as an exception, which main turns
// into a message and a status.
int run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        WriteError(kUsage);
        return 2;
    }
    const std::string& command = arguments[0];
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "--help" || command == "-h" || command == "help") {
        // 'udt help dump' runs as 'udt dump --help', and words after the second are dropped. 'udt
        // help help' comes through here twice and ends as 'udt --help', so the recursion stops.
        if (command == "help" && !rest.empty()) return run({rest[0], "--help"});
        WriteOut(kUsage);
        return 0;
    }
    if (command == "--version") {
        WriteOut("udt " NRV_UDT_VERSION "\n");
        return 0;
    }
    if (command == "convert") return RunConvert(rest);
    if (command == "build") return RunBuild(rest);
    if (command == "dump") return RunDump(rest);
    if (command == "explain") return RunExplain(rest);
    if (command == "languages") return RunLanguages(rest);
    if (command == "prompt") return RunPrompt(rest);
    if (command == "replace") return RunReplace(rest);
    throw UsageError("unknown command '" + command +
                     "'; the commands are convert, build, dump, explain, languages, prompt and "
                     "replace; see 'udt --help'");
}

}  // namespace
}  // namespace nrv::udt_tool

int main(int argc, char** argv) {
    using namespace nrv::udt_tool;
    PrepareStandardStreams();
    int status;
    try {
        // Reading the arguments stands inside the try as well, so a std::exception from it is also
        // reported. The list must begin with the command, not the program's name, since run takes
        // its first entry as the command.
        status = run(Utf8Arguments(argc, argv));
    } catch (const UsageError& error) {
        WriteError(std::string("udt: ") + error.what() + "\n");
        status = 2;
    } catch (const std::exception& error) {
        WriteError(std::string("udt: ") + error.what() + "\n");
        status = 1;
    }
    // Buffered output can fail as late as this flush, on a full disk for example, and a status of
    // 0 would then be wrong. An earlier failure keeps its own status and gets no second message.
    if (std::fflush(stdout) != 0 && status == 0) {
        WriteError("udt: standard output cannot be written\n");
        status = 1;
    }
    return status;
}
