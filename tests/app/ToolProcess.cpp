/*
 * Starts child processes with their standard streams redirected to files, waits for them and turns
 * what they left into a ToolRun. A public run function pairs a starting step, spawnProgram or
 * forkToolLimited, with collect; the Spawned passed between them carries the pid and the file
 * paths. Collect once for each child, because collecting reaps the process and deletes its capture
 * files. The capture names in the scratch folder are fixed, so children that run at the same time
 * need different tags.
 */
#include "tests/app/ToolProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace quillfax::test {
namespace {

// A file that cannot be opened reads as an empty string, not as an error.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For the posix_spawn family, which returns the error number instead of setting errno.
void check(int result, const char* what)
{
    if (result != 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(result));
    }
}

}  // namespace

namespace {

struct Spawned {
    pid_t pid = 0;
    std::string outPath;
    std::string errPath;
    // Set when the caller named the file for standard output: collect then neither reads nor
    // removes it.
    bool keepOut = false;
};

// Takes the arguments by value because the argv array needs writable char pointers; the strings
// must live until posix_spawn has returned.
Spawned spawnProgram(std::vector<std::string> argvStrings, const std::filesystem::path& scratch,
                     const std::string& stdoutPath, const std::string& tag = {})
{
    Spawned child;
    child.keepOut = !stdoutPath.empty();
    child.outPath =
        stdoutPath.empty() ? (scratch / ("tool-stdout" + tag + ".txt")).string() : stdoutPath;
    child.errPath = (scratch / ("tool-stderr" + tag + ".txt")).string();

    std::vector<char*> argv;
    for (std::string& arg : argvStrings) {
        argv.push_back(arg.data());
    }
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    check(posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0), "addopen stdin");
    check(posix_spawn_file_actions_addopen(&actions, 1, child.outPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen stdout");
    check(posix_spawn_file_actions_addopen(&actions, 2, child.errPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen stderr");

    // posix_spawn does not search PATH, so argv[0] must be a path. The actions are destroyed
    // before the result is checked, so a failed start releases them too.
    const int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(spawned, "posix_spawn");
    return child;
}

Spawned spawnTool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                  const std::string& stdoutPath, const std::string& tag = {})
{
    std::vector<std::string> argv{QUILLFAX_FONT_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawnProgram(std::move(argv), scratch, stdoutPath, tag);
}

// fork and exec rather than posix_spawn, which cannot set a limit in the child only.
Spawned forkToolLimited(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                        const ChildLimits& limits)
{
    // The paths and the argument array are built before the fork, because allocating memory is not
    // allowed in the child afterwards.
    Spawned child;
    child.outPath = (scratch / "tool-stdout.txt").string();
    child.errPath = (scratch / "tool-stderr.txt").string();
    std::vector<std::string> argvStrings{QUILLFAX_FONT_TOOL};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    child.pid = ::fork();
    if (child.pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (child.pid == 0) {
        // Only async-signal-safe calls from here to the exec.
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failure here ends the child with _exit, which skips the exit handlers and stdio
        // buffers copied from the parent. The parent sees it as exit code 127, the same as for a
        // failed exec.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        // Set after the capture files are opened, but it holds for what is written to them as
        // well. Soft and hard limit are equal, so an unprivileged child cannot raise it again. A
        // value of 0 is a real limit; only negative ones mean none.
        if (limits.fileSizeBytes >= 0) {
            const rlimit limit{static_cast<rlim_t>(limits.fileSizeBytes),
                               static_cast<rlim_t>(limits.fileSizeBytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.addressSpaceBytes >= 0) {
            const rlimit limit{static_cast<rlim_t>(limits.addressSpaceBytes),
                               static_cast<rlim_t>(limits.addressSpaceBytes)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (limits.alarmSeconds > 0) {
            ::alarm(limits.alarmSeconds);  // outlives the exec
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    return child;
}

// Uses wait4 because it also reports the resource usage of this one child. A wait interrupted by a
// signal is repeated.
ToolRun collect(const Spawned& child)
{
    int status = 0;
    struct rusage usage = {};
    while (wait4(child.pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
        }
    }

    ToolRun run;
    // A normal exit gives its status, 0 to 255; a child ended by SIGKILL gives -9, so the two
    // cannot be confused.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    // Linux reports this in kilobytes.
    run.maxResidentKb = usage.ru_maxrss;
    if (!child.keepOut) {
        run.out = readText(child.outPath);
        std::filesystem::remove(child.outPath);
    }
    run.err = readText(child.errPath);
    std::filesystem::remove(child.errPath);
    return run;
}

}  // namespace

std::string toolPath() { return QUILLFAX_FONT_TOOL; }

ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const std::string& stdoutPath)
{
    return collect(spawnTool(args, scratch, stdoutPath));
}

ToolRun runProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                   const std::string& stdoutPath)
{
    return collect(spawnProgram(argv, scratch, stdoutPath));
}

std::vector<ToolRun> runToolsTogether(const std::vector<std::vector<std::string>>& commands,
                                      const std::filesystem::path& scratch)
{
    // The first loop starts all the children before the second waits for one; collecting in the
    // first would run them one after the other. The tags give the files tool-stdout-0.txt,
    // tool-stdout-1.txt and so on. Output goes to files, so a child still waiting its turn cannot
    // block on a full pipe.
    std::vector<Spawned> children;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        children.push_back(spawnTool(commands[i], scratch, {}, "-" + std::to_string(i)));
    }
    std::vector<ToolRun> runs;
    for (const Spawned& child : children) {
        runs.push_back(collect(child));
    }
    return runs;
}

// Same two steps as runToolsTogether, but each inner list begins with the path of its own program.
std::vector<ToolRun> runProgramsTogether(const std::vector<std::vector<std::string>>& argvs,
                                         const std::filesystem::path& scratch)
{
    std::vector<Spawned> children;
    for (std::size_t i = 0; i < argvs.size(); ++i) {
        children.push_back(spawnProgram(argvs[i], scratch, {}, "-" + std::to_string(i)));
    }
    std::vector<ToolRun> runs;
    for (const Spawned& child : children) {
        runs.push_back(collect(child));
    }
    return runs;
}

ToolRun runToolLimited(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                       const ChildLimits& limits)
{
    return collect(forkToolLimited(args, scratch, limits));
}

// The delay counts from the return of the spawn. A tool that finished earlier is not changed by
// the signal and keeps its own exit status.
ToolRun runToolKilledAfter(const std::vector<std::string>& args,
                           const std::filesystem::path& scratch, std::chrono::microseconds delay)
{
    const Spawned child = spawnTool(args, scratch, {});
    std::this_thread::sleep_for(delay);
    // Until it is waited for, the pid stays this child's, finished or not.
    ::kill(child.pid, SIGKILL);
    return collect(child);
}

}  // namespace quillfax::test
