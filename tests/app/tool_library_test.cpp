// The commands of quillfax-font as a library, run in this process: the help
// and the command table that serves them agree.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/quillfax-font/FontTool.h"
#include "app/quillfax-font/ToolUsage.h"
#include "base/FileSystem.h"

namespace quillfax {
namespace {

struct ToolResult {
    int status;
    std::string err;
};

ToolResult runTool(const std::vector<std::string>& args)
{
    PosixFileSystem fs;
    std::ostringstream out;
    std::ostringstream err;
    const int status = runFontTool(args, out, err, fs);
    return {status, err.str()};
}

// The lines of the help from `heading` to the next empty line.
std::vector<std::string> block(const std::string& help, const std::string& heading)
{
    std::istringstream in(help.substr(help.find("\n" + heading + "\n") + 1));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line) && !line.empty();) {
        lines.push_back(line);
    }
    return lines;
}

struct Synopsis {
    std::string command;
    std::vector<std::pair<std::string, bool>> options;  // name, takes a value
};

// Each command of the "Commands:" block with the options its synopsis shows
// ("[--size PX]", "[--mono]"), on its first line or the bracketed one after it.
std::vector<Synopsis> synopses(const std::string& help)
{
    const std::regex entry("^  ([a-z]+) .*");
    const std::regex continued("^ +\\[.*");
    const std::regex option("\\[(--[a-z]+)( [^\\]]+)?\\]");
    std::vector<Synopsis> found;
    for (const std::string& line : block(help, "Commands:")) {
        std::smatch match;
        if (std::regex_match(line, match, entry)) {
            found.push_back({match[1], {}});
        } else if (found.empty() || !std::regex_match(line, continued)) {
            continue;
        }
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
            found.back().options.emplace_back((*it)[1], (*it)[2].matched);
        }
    }
    return found;
}

TEST(ToolLibrary, EveryOptionASynopsisShowsIsOneTheCommandTakes)
{
    const std::vector<Synopsis> commands = synopses(usageText());
    ASSERT_GE(commands.size(), 13u);
    for (const Synopsis& synopsis : commands) {
        for (const auto& [name, takesValue] : synopsis.options) {
            SCOPED_TRACE(synopsis.command + " " + name);
            const ToolResult run = runTool({synopsis.command, name});
            EXPECT_EQ(run.status, kExitUsage);
            // Taken, the option leaves no argument behind: a value is missing,
            // or (a flag) there are none.
            const std::string expected =
                takesValue ? name + " needs a value" : " arguments, 0 given";
            EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        }
    }
}

TEST(ToolLibrary, EveryOptionOfTheOptionsListBelongsToACommand)
{
    const std::string help = usageText();
    std::set<std::string> shown;
    for (const Synopsis& synopsis : synopses(help)) {
        for (const auto& option : synopsis.options) {
            shown.insert(option.first);
        }
    }
    const std::regex option("^  (--[a-z]+)");
    for (const std::string& line : block(help, "Options:")) {
        std::smatch match;
        if (!std::regex_search(line, match, option) || match[1] == "--version") {
            continue;
        }
        EXPECT_TRUE(shown.count(match[1]) == 1) << match[1] << " is in no command's synopsis";
    }
}

TEST(ToolLibrary, TheHelpIsWhatTheProgramPrints)
{
    PosixFileSystem fs;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runFontTool(std::vector<std::string>{"--help"}, out, err, fs), kExitOk);
    EXPECT_EQ(out.str(), usageText());
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace quillfax
