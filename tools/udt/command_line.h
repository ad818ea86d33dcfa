// Options of one subcommand: long names with or without a value, a few
// one-letter forms, and the words that are left.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nrv::udt_tool {

// A fault the user makes on the command line; the tool exits with status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Any other failure; the tool exits with status 1.
class ToolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::string name;     // "--level"
    char short_name = 0;  // 'o' for -o, or 0
    bool takes_value = false;
};

class CommandLine {
  public:
    // Reads arguments (the words after the subcommand) against specs;
    // throws UsageError for an unknown option or a missing value.  "--"
    // ends the options; "--name=value" and "-oVALUE" are accepted too.
    CommandLine(const std::string& command, const std::vector<OptionSpec>& specs,
                const std::vector<std::string>& arguments);

    bool has(const std::string& name) const { return values_.count(name) != 0; }
    // The last value given for the option.
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& words() const { return words_; }

    // The option's value as a whole number within [low, high].
    std::optional<long> number(const std::string& name, long low, long high) const;

  private:
    std::string command_;
    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> words_;
};

}  // namespace nrv::udt_tool
