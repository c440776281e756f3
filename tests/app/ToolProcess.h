#pragma once
// Runs the built quillfax-font as a child process and collects what it did.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillfax::test {

struct ToolRun {
    int exitCode = -1;  // the exit status, or minus the signal that ended it
    std::string out;
    std::string err;
    long maxResidentKb = 0;  // the peak memory of the process
};

// Runs the tool with `args`. Its standard output and error are captured in
// files inside `scratch`; `stdoutPath`, when given, receives standard output
// instead (ToolRun::out is then empty).
ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const std::string& stdoutPath = {});

// Runs the tool like runTool, but sends it SIGKILL `delay` after it started
// (exitCode is then -9, unless it had finished already).
ToolRun runToolKilledAfter(const std::vector<std::string>& args,
                           const std::filesystem::path& scratch, std::chrono::microseconds delay);

}  // namespace quillfax::test
