// Start-up as whole processes, offscreen: the editor and its two floors (the
// minimal window, and the editor's controls without their logic), each from
// its start until just after its first paint. Each program ends there by itself.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `program` on the offscreen platform and waits for it.
void runToFirstPaint(const char* program)
{
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) {
            settings.emplace_back(*entry);
        }
    }
    settings.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (std::string& s : settings) {
        env.push_back(s.data());
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error(std::string("cannot start ") + program);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string(program) + " did not end cleanly");
    }
}

void BM_StartupEditor(benchmark::State& state)
{
    for (auto _ : state) {
        runToFirstPaint(QUILLFAX_EDITOR_PROGRAM);
    }
}
BENCHMARK(BM_StartupEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupMinimal(benchmark::State& state)
{
    for (auto _ : state) {
        runToFirstPaint(QUILLFAX_MINIMAL_WINDOW_PROGRAM);
    }
}
BENCHMARK(BM_StartupMinimal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupControls(benchmark::State& state)
{
    for (auto _ : state) {
        runToFirstPaint(QUILLFAX_CONTROLS_WINDOW_PROGRAM);
    }
}
BENCHMARK(BM_StartupControls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
