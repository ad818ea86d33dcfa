/*
 * Sorts the words after a subcommand into options with their values and plain words, guided by a
 * table of specs from the caller. The whole scan runs in the constructor, which takes an option's
 * value from the same argument or the next one and throws UsageError at the first fault. The
 * accessors then read the finished map by long name, dashes included, whichever form the user
 * typed.
 */
#include "command_line.h"

#include <cctype>
#include <charconv>

namespace nrv::udt_tool {

namespace {

// The option that argument names, by its long or its short name, or null;
// a value written into the argument (--name=VALUE, -xVALUE) goes to
// *inline_value.
const OptionSpec* find_option(const std::vector<OptionSpec>& specs, const std::string& argument,
                              std::optional<std::string>* inline_value) {
    const OptionSpec* option_spec = nullptr;
    // The constructor has already dealt with arguments shorter than two characters and with a bare
    // "--", so argument[1] exists, and unknown_option can read argument[2] after two dashes.
    if (argument[1] == '-') {
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        for (const OptionSpec& s : specs) {
            if (s.name == name) option_spec = &s;
        }
        if (equals != std::string::npos) *inline_value = argument.substr(equals + 1);
    } else {
        for (const OptionSpec& s : specs) {
            if (s.short_name == argument[1]) option_spec = &s;
        }
        // One-letter flags cannot be bundled: "-hj" is -h with the value "j", which the
        // constructor refuses because -h takes none.
        if (argument.size() > 2) *inline_value = argument.substr(2);
    }
    return option_spec;
}

[[noreturn]] void unknown_option(const std::string& argument, const std::string& see_help) {
    // A text such as "- item" or "-5 degrees" is meant as a word.
    const char first = argument[1] == '-' ? argument[2] : argument[1];
    const bool looks_like_text =
        argument.find(' ') != std::string::npos || !std::isalpha(static_cast<unsigned char>(first));
    throw UsageError("unknown option '" + argument + "'" +
                     (looks_like_text ? "; put -- before a text that begins with '-'" : see_help));
}

}  // namespace

CommandLine::CommandLine(const std::string& command, const std::vector<OptionSpec>& specs,
                         const std::vector<std::string>& arguments)
    : command_(command) {
    auto see_help = "; see 'udt " + command + " --help'";
    bool options_done = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options_done || argument.size() < 2 || argument[0] != '-') {
            words_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_done = true;
            continue;
        }
        std::optional<std::string> inline_value;
        const OptionSpec* option_spec = find_option(specs, argument, &inline_value);
        if (option_spec == nullptr) unknown_option(argument, see_help);
        if (!option_spec->takes_value) {
            if (inline_value) {
                throw UsageError("option " + option_spec->name + " takes no value" + see_help);
            }
            // The empty entry makes has() true for a flag.
            values_[option_spec->name].push_back({});
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError("option " + option_spec->name + " needs a value" + see_help);
            }
            // The next argument is taken whatever it looks like, so "-f -" works; stepping i keeps
            // it from being scanned again.
            inline_value = arguments[++i];
        }
        values_[option_spec->name].push_back(*inline_value);
    }
}

std::optional<std::string> CommandLine::value(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    // No list in the map is empty, since entries are made only by push_back, so back() is valid.
    return found->second.back();
}

std::optional<long> CommandLine::number(const std::string& name, long low, long high) const {
    const std::optional<std::string> text = value(name);
    if (!text) return std::nullopt;
    long result = 0;
    // Parsing stops at the first character that does not fit: "4k" gives 4 with end at the 'k', so
    // the end is compared as well.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), result);
    if (text->empty() || error != std::errc() || end != text->data() + text->size() ||
        result < low || result > high) {
        throw UsageError(name + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + *text + "'");
    }
    return result;
}

}  // namespace nrv::udt_tool
