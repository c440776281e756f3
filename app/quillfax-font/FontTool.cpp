#include "app/quillfax-font/FontTool.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/quillfax-font/DiffCommand.h"
#include "app/quillfax-font/ExchangeCommands.h"
#include "app/quillfax-font/FileCommands.h"
#include "app/quillfax-font/GlyphCommands.h"
#include "app/quillfax-font/GlyphSelection.h"
#include "app/quillfax-font/ToolCommand.h"
#include "app/quillfax-font/ToolOptions.h"
#include "app/quillfax-font/ToolUsage.h"
#include "base/SafeSave.h"
#include "base/UserError.h"

namespace quillfax {
namespace {

constexpr std::size_t kNoGlyphs = static_cast<std::size_t>(-1);

// Returns the exit status.
using Runner = int (*)(ToolArgs, const ToolOptions&, std::ostream& out, std::ostream& err,
                       FileSystem& fs);

struct Command {
    const char* name;
    std::size_t argumentCount;
    Runner run;
    // What is wrong with the arguments beyond their count, "" when nothing.
    std::string (*usageProblem)(ToolArgs, const ToolOptions&) = nullptr;
    // The options the command takes, by name.
    std::array<const char*, 6> options{};
    // argumentCount is the least; more may follow.
    bool moreArguments = false;
    // The exit status when the command fails.
    int failureStatus = kExitFailure;
    // Which argument is GLYPHS, for the hint at a shell comment; kNoGlyphs where none is.
    std::size_t glyphsArgument = kNoGlyphs;
};

// A command that has no exit status of its own: 0 when it returns.
template <void (*run)(ToolArgs, const ToolOptions&, std::ostream&, std::ostream&, FileSystem&)>
int succeeds(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs)
{
    run(args, options, out, err, fs);
    return kExitOk;
}

constexpr Command kCommands[] = {
    {"info", 1, succeeds<runInfo>},
    {"dump", 1, succeeds<runDump>},
    {"resave", 1, succeeds<runResave>},
    {"unpack", 2, succeeds<runUnpack>},
    {"pack", 2, succeeds<runPack>},
    {"export", 2, succeeds<runExport>, exportUsageProblem, {"--inks"}},
    {"import",
     2,
     succeeds<runImport>,
     nullptr,
     {"--size", "--face", "--instance", "--mono", "--overhang", "--inks"}},
    {"preview", 3, succeeds<runPreview>, previewUsageProblem, {"--scale", "--colours"}},
    {"edit", 3, succeeds<runEdit>, editUsageProblem, {}, true, kExitFailure, 1},
    {"copy", 3, succeeds<runCopy>, copyUsageProblem, {"--to"}, false, kExitFailure, 2},
    {"restore", 2, succeeds<runRestore>, restoreUsageProblem, {"--from"}, false, kExitFailure, 1},
    {"widths", 1, succeeds<runWidths>, nullptr, {"--set"}},
    {"diff", 2, runDiff, nullptr, {"--png"}, false, kExitUsage},
};

// Where the options the commands name are kept: one list a family.
constexpr std::span<const ToolOption> (*kOptionFamilies[])() = {exchangeOptions, glyphOptions,
                                                                diffOptions};

// Takes a plain string, so that no temporary seems to hold what it returns.
const ToolOption& optionNamed(const char* name)
{
    for (const auto family : kOptionFamilies) {
        for (const ToolOption& option : family()) {
            if (std::string_view(name) == option.name) {
                return option;
            }
        }
    }
    throw std::invalid_argument(std::string("no option ") + name);
}

// The command line once it has been read: the command, its arguments and options.
struct Invocation {
    const Command* command = nullptr;
    std::vector<std::string> args;
    ToolOptions options;
};

// An option as the command line gives it, before its value is read.
struct GivenOption {
    const ToolOption* option;
    std::string value;  // "" for a flag
};

struct TakenOption {
    bool valueMissing = false;
    std::optional<std::string> value;  // the last one given
};

// Removes every "--NAME VALUE" and "--NAME=VALUE" from `args`.
TakenOption takeOption(std::vector<std::string>& args, const std::string& name)
{
    TakenOption taken;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == name) {
            if (i + 1 == args.size()) {
                return {true, std::nullopt};
            }
            taken.value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else if (args[i].rfind(name + "=", 0) == 0) {
            taken.value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return taken;
}

// Takes the command's options out of `args`, in the order the command lists them; returns the
// usage problem, "" when none.
std::string takeOptions(const Command& command, std::vector<std::string>& args,
                        std::vector<GivenOption>& given)
{
    for (const char* name : command.options) {
        if (name == nullptr) {
            continue;
        }
        const ToolOption& option = optionNamed(name);
        if (option.flag) {
            const auto flags = std::remove(args.begin(), args.end(), name);
            if (flags != args.end()) {
                given.push_back({&option, ""});
            }
            args.erase(flags, args.end());
            continue;
        }
        const TakenOption taken = takeOption(args, name);
        if (taken.valueMissing) {
            return std::string(name) + " needs a value" + option.valueMissingNote;
        }
        if (taken.value) {
            given.push_back({&option, *taken.value});
        }
    }
    return "";
}

// An argument left after the command's options were taken that looks like an
// option ("--szie") is a mistyped one, not a file name.
std::string unknownOption(const Command& command, const std::vector<std::string>& args)
{
    const auto option = std::find_if(args.begin(), args.end(), [](const std::string& a) {
        return a.size() > 2 && a.rfind("--", 0) == 0;
    });
    if (option == args.end()) {
        return "";
    }
    std::vector<std::string> names;
    for (const char* name : command.options) {
        if (name != nullptr) {
            names.emplace_back(name);
        }
    }
    std::string takes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        takes += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    const std::string name = option->substr(0, option->find('='));
    return std::string(command.name) + " has no option " + name +
           (names.empty()
                ? "; it takes none"
                : (names.size() == 1 ? "; its option is " : "; its options are ") + takes);
}

// Whether a # may have made a shell comment of the GLYPHS of a command given
// too few arguments, and of what follows: GLYPHS is missing or stops short.
bool glyphsCutShort(const Command& command, const std::vector<std::string>& args)
{
    const std::size_t at = command.glyphsArgument;
    return at != kNoGlyphs && (args.size() <= at || stopsShort(args[at]));
}

std::string argumentCountProblem(const Command& command, const std::vector<std::string>& args)
{
    const std::size_t count = command.argumentCount;
    const std::size_t given = args.size();
    if (given >= count && (given == count || command.moreArguments)) {
        return "";
    }
    const char* note = given < count && glyphsCutShort(command, args) ? kShellCommentNote : "";
    return std::string(command.name) + " takes " + (command.moreArguments ? "at least " : "") +
           std::to_string(count) + (count == 1 ? " argument" : " arguments") + ", " +
           std::to_string(given) + " given" + note;
}

std::string takeOptionValues(const std::vector<GivenOption>& given, ToolOptions& options)
{
    for (const GivenOption& g : given) {
        options.given.emplace_back(g.option->name);
        std::string problem = g.option->take(g.value, options);
        if (!problem.empty()) {
            return problem;
        }
    }
    return "";
}

// Reads the command line into `invocation`; returns the usage problem, "" when none.
std::string readInvocation(ToolArgs args, Invocation& invocation)
{
    if (args.empty()) {
        return "no command given";
    }
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& c) { return args[0] == c.name; });
    if (command == std::end(kCommands)) {
        return "unknown command \"" + args[0] + "\"";
    }
    invocation.command = command;
    invocation.args.assign(args.begin() + 1, args.end());
    std::vector<GivenOption> given;
    std::string problem = takeOptions(*command, invocation.args, given);
    if (problem.empty()) {
        problem = unknownOption(*command, invocation.args);
    }
    if (problem.empty()) {
        problem = argumentCountProblem(*command, invocation.args);
    }
    if (problem.empty()) {
        problem = takeOptionValues(given, invocation.options);
    }
    if (problem.empty() && command->usageProblem != nullptr) {
        problem = command->usageProblem(invocation.args, invocation.options);
    }
    if (problem.empty() && std::any_of(invocation.args.begin(), invocation.args.end(),
                                       [](const std::string& a) { return a.empty(); })) {
        problem = "a file name is empty";
    }
    return problem;
}

// Runs the command; its failures become messages and its exit status.
int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  FileSystem& fs)
{
    const int failed = invocation.command->failureStatus;
    int status = kExitOk;
    try {
        status = invocation.command->run(invocation.args, invocation.options, out, err, fs);
    } catch (const UsageMistake& mistake) {
        return usageError(err, mistake.what());
    } catch (const UserError& error) {
        err << kProgram << ": " << error.what() << '\n';
        return failed;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return failed;
    } catch (const std::exception& error) {
        // A fault of this program rather than of the input; still no crash.
        err << kProgram << ": internal error: " << error.what() << '\n';
        return failed;
    }

    out.flush();
    if (!out) {
        err << kProgram << ": cannot write the output: " << kStreamWriteError << '\n';
        return failed;
    }
    return status;
}

bool isHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }
bool isVersionOption(const std::string& arg) { return arg == "--version"; }

}  // namespace

int runFontTool(ToolArgs args, std::ostream& out, std::ostream& err, FileSystem& fs)
{
    // Anywhere on the line, before anything else is looked at.
    if (std::any_of(args.begin(), args.end(), isHelpOption)) {
        out << usageText();
        return kExitOk;
    }
    if (std::any_of(args.begin(), args.end(), isVersionOption)) {
        out << kProgram << ' ' << QUILLFAX_VERSION << '\n';
        return kExitOk;
    }
    Invocation invocation;
    const std::string problem = readInvocation(args, invocation);
    if (!problem.empty()) {
        return usageError(err, problem);
    }
    return runInvocation(invocation, out, err, fs);
}

}  // namespace quillfax
