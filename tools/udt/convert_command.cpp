// udt convert: text through the library, as a host converts it.
#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "commands.h"
#include "library_session.h"
#include "tool_io.h"
#include "tool_platform.h"
#include "utf.h"

namespace nrv::udt_tool {
namespace {

constexpr std::int32_t kMarked = 2;

std::string help_text() {
    return "usage: udt convert [options] [TEXT...]\n"
           "\n"
           "Converts text the way a host does, through the library's exported functions,\n"
           "and prints the result as UTF-8. The text comes from the arguments (joined by\n"
           "blanks), from -f FILE, or from standard input; each line is converted by\n"
           "itself and gives one line of output. Marked items (attribute 2) are shown in\n"
           "brackets, [like this], or in reverse video on a terminal.\n"
           "\n" +
           ReadingOptionsHelp() +
           "  -f, --file FILE the text to convert ('-': standard input)\n"
           "  --items         one item per line: unit, attribute and the unit as text\n"
           "  --json          each line as one JSON object: its text, output and items\n"
           "  --color WHEN    reverse video for marked items: auto (on a terminal,\n"
           "                  unless NO_COLOR is set), always or never\n"
           "\n"
           "Example: udt convert --level 4 'Hello, world!' | espeak-ng\n";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

// A JSON string for UTF-16 text: pairs as UTF-8, lone surrogates and
// control characters as \u escapes.
std::string json_string(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            out += Utf16ToUtf8(text.substr(i, 2));
            ++i;
        } else if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out += escape;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out + "\"";
}

std::u16string units_of(const std::vector<UdtItem>& items) {
    std::u16string text;
    for (const UdtItem& item : items) text.push_back(static_cast<char16_t>(item.unit));
    return text;
}

// The output with each run of marked items between open and close.
std::string rendered(const std::vector<UdtItem>& items, const std::string& open,
                     const std::string& close) {
    std::string out;
    std::size_t i = 0;
    while (i < items.size()) {
        const bool marked = items[i].attribute == kMarked;
        std::u16string run;
        while (i < items.size() && (items[i].attribute == kMarked) == marked) {
            run.push_back(static_cast<char16_t>(items[i++].unit));
        }
        out += marked ? open + Utf16ToUtf8(run) + close : Utf16ToUtf8(run);
    }
    return out;
}

// One input line as a JSON object: its text, the output and every item.
std::string json_line(const std::u16string& text, const std::vector<UdtItem>& items) {
    std::string out = "{\"text\":" + json_string(text) +
                      ",\"output\":" + json_string(units_of(items)) + ",\"items\":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += std::string(i == 0 ? "" : ",") + "{\"unit\":" + std::to_string(items[i].unit) +
               ",\"text\":" + json_string(std::u16string(1, static_cast<char16_t>(items[i].unit))) +
               ",\"attribute\":" + std::to_string(items[i].attribute) + "}";
    }
    return out + "]}\n";
}

// One line per item: the unit, its attribute and the unit as text.
std::string item_lines(const std::vector<UdtItem>& items) {
    std::string out;
    for (const UdtItem& item : items) {
        out += UnitName(item.unit) + " " + std::to_string(item.attribute) + " " +
               json_string(std::u16string(1, static_cast<char16_t>(item.unit))) + "\n";
    }
    return out;
}

bool use_colour(const CommandLine& line) {
    const std::string when = line.value("--color").value_or("auto");
    if (when == "always") return true;
    if (when == "never") return false;
    if (when != "auto") throw UsageError("--color takes auto, always or never, not '" + when + "'");
    const char* term = std::getenv("TERM");
    return StandardOutputIsTerminal() && std::getenv("NO_COLOR") == nullptr &&
           !(term != nullptr && std::string(term) == "dumb");
}

}  // namespace

std::string ReadInputText(const std::vector<std::string>& words, const std::string* file) {
    if (!words.empty()) {
        std::string text;
        for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    }
    if (file == nullptr || *file == "-") return ReadStandardInput();
    return ReadWholeFile(PathFromUtf8(*file));
}

int RunConvert(const std::vector<std::string>& arguments) {
    std::vector<OptionSpec> specs = ReadingOptionSpecs();
    specs.insert(specs.end(), {{"--help", 'h', false},
                               {"--file", 'f', true},
                               {"--items", 0, false},
                               {"--json", 0, false},
                               {"--color", 0, true}});
    const CommandLine line("convert", specs, arguments);
    if (line.has("--help")) {
        WriteOut(help_text());
        return 0;
    }
    if (line.has("--items") && line.has("--json")) {
        throw UsageError("give --items or --json, not both");
    }
    if (!line.words().empty() && line.has("--file")) {
        throw UsageError("give the text as arguments or with -f, not both");
    }
    const bool colour = use_colour(line);
    const ReadingOptions options = ReadReadingOptions(line);
    const std::optional<std::string> file = line.value("--file");
    const std::string input = ReadInputText(line.words(), file ? &*file : nullptr);
    const std::string input_name = line.words().empty() ? file.value_or("-") : "the arguments";

    // The whole input is checked before anything is printed.
    std::vector<std::u16string> texts;
    for (const std::string& input_line : lines_of(input)) {
        std::size_t bad_at = 0;
        const std::optional<std::u16string> text = Utf8ToUtf16(input_line, &bad_at);
        const std::string where = (input_name == "-" ? std::string("standard input") : input_name) +
                                  ":" + std::to_string(texts.size() + 1);
        if (!text) {
            throw ToolError(where + ": invalid UTF-8 at column " + std::to_string(bad_at + 1));
        }
        if (text->find(u'\0') != std::u16string::npos) {
            throw ToolError(where + ": a NUL character, which would end the text for the library");
        }
        texts.push_back(*text);
    }

    LibrarySession session(options);
    for (std::size_t n = 0; n < texts.size(); ++n) {
        const std::vector<UdtItem> items = session.Convert(texts[n]);
        if (line.has("--json")) {
            WriteOut(json_line(texts[n], items));
        } else if (line.has("--items")) {
            // An empty line between the items of two input lines.
            if (n > 0) WriteOut("\n");
            WriteOut(item_lines(items));
        } else {
            WriteOut(rendered(items, colour ? "\x1b[7m" : "[", colour ? "\x1b[27m" : "]") + "\n");
        }
    }
    return 0;
}

}  // namespace nrv::udt_tool
