#pragma once
// What every command family of quillfax-font shares: the shape of a command's
// arguments and options, the program's name in its messages, and the warning
// line.
//
// A family (FileCommands, ExchangeCommands, GlyphCommands, DiffCommand) holds
// its runners, the options only it takes, and its part of the help text; the
// command table (FontTool.cpp) names which runner gets which options, and the
// usage module (ToolUsage) puts the help together.

#include <ostream>
#include <span>
#include <stdexcept>
#include <string>

namespace quillfax {

inline constexpr const char* kProgram = "quillfax-font";

// A command's arguments, without the command's name and the options.
using ToolArgs = std::span<const std::string>;

struct ToolOptions;

// A "--NAME VALUE" option (or a "--NAME" flag) and where its value goes.
struct ToolOption {
    const char* name;
    // Takes no value ("--mono").
    bool flag;
    // Takes `value` ("" for a flag) into `options`; returns what is wrong with it for a usage
    // error, "" when nothing.
    std::string (*take)(const std::string& value, ToolOptions& options);
    // Added to the usage error of a missing value.
    const char* valueMissingNote = "";
};

// A usage error found while the command runs, once the input has been seen.
class UsageMistake : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "quillfax-font: warning: MESSAGE" on a line of its own.
void printWarning(std::ostream& err, const std::string& message);

// The value of an option that names a file: "" when it is one, else the problem.
std::string takeFileName(const std::string& value, std::string& into);

}  // namespace quillfax
