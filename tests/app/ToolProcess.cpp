#include "tests/app/ToolProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace quillfax::test {
namespace {

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check(int result, const char* what)
{
    if (result != 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(result));
    }
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const std::string& stdoutPath)
{
    std::vector<std::string> argv{QUILLFAX_FONT_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, scratch, stdoutPath);
}

ToolRun runProgram(const std::vector<std::string>& argvStrings,
                   const std::filesystem::path& scratch, const std::string& stdoutPath)
{
    const std::string outPath =
        stdoutPath.empty() ? (scratch / "tool-stdout.txt").string() : stdoutPath;
    const std::string errPath = (scratch / "tool-stderr.txt").string();

    std::vector<std::string> strings = argvStrings;
    std::vector<char*> argv;
    for (std::string& arg : strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    check(posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0), "addopen stdin");
    check(posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen stdout");
    check(posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600),
          "addopen stderr");

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(spawned, "posix_spawn");

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        }
    }

    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (stdoutPath.empty()) {
        run.out = readText(outPath);
        std::filesystem::remove(outPath);
    }
    run.err = readText(errPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace quillfax::test
