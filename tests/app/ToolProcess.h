#pragma once
// Runs the built quillfax-font, or another program, as a child process and
// collects what it did.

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

// The path of the built quillfax-font.
std::string toolPath();

// Runs the program argv[0] (a path) with the rest of `argv` as its arguments,
// standard input from /dev/null, output captured as runTool does.
ToolRun runProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                   const std::string& stdoutPath = {});

// Runs the tool with `args`. Its standard output and error are captured in
// files inside `scratch`; `stdoutPath`, when given, receives standard output
// instead (ToolRun::out is then empty).
ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const std::string& stdoutPath = {});

// Runs the tool once for each of `commands`, all at the same time; the
// results in the order of the commands.
std::vector<ToolRun> runToolsTogether(const std::vector<std::vector<std::string>>& commands,
                                      const std::filesystem::path& scratch);

// Runs each of the programs `argvs` (as runProgram) at the same time.
std::vector<ToolRun> runProgramsTogether(const std::vector<std::vector<std::string>>& argvs,
                                         const std::filesystem::path& scratch);

// Resource limits for a child: its largest file (RLIMIT_FSIZE), its
// address space (RLIMIT_AS) and how long it may run at most (for a run that
// must not hang).
struct ChildLimits {
    long fileSizeBytes = -1;      // -1: none
    long addressSpaceBytes = -1;  // -1: none
    unsigned alarmSeconds = 0;    // ended by SIGALRM after that long; 0: never
};

// Runs the tool like runTool under `limits`.
ToolRun runToolLimited(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                       const ChildLimits& limits);

// Runs the tool like runTool, but sends it SIGKILL `delay` after it started
// (exitCode is then -9, unless it had finished already).
ToolRun runToolKilledAfter(const std::vector<std::string>& args,
                           const std::filesystem::path& scratch, std::chrono::microseconds delay);

}  // namespace quillfax::test
