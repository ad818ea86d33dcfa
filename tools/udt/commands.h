// The subcommands of udt.  Each takes the words after its name and returns
// the exit status; faults are thrown as UsageError or ToolError.
#pragma once

#include <string>
#include <vector>

namespace nrv::udt_tool {

int RunBuild(const std::vector<std::string>& arguments);
int RunDump(const std::vector<std::string>& arguments);
int RunConvert(const std::vector<std::string>& arguments);
int RunExplain(const std::vector<std::string>& arguments);
int RunLanguages(const std::vector<std::string>& arguments);
int RunPrompt(const std::vector<std::string>& arguments);
int RunReplace(const std::vector<std::string>& arguments);

// Input text for convert and explain: the words joined by blanks, else the
// file of -f (or standard input for "-" or when neither is given).
std::string ReadInputText(const std::vector<std::string>& words, const std::string* file);

// A unit as shown in tables: the character itself, or nothing for what
// would not show.
std::string VisibleUnit(char16_t unit);

}  // namespace nrv::udt_tool
