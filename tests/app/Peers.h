#pragma once
// The other programs and the fonts that exchange tests hand files to or read.
// FontForge's and PIL's Python modules work only under Debian's own Python,
// /usr/bin/python3.
//
// Where one is missing a test is skipped, except under CI (CI=true), whose
// set-up installs them all (scripts/install-deps --tests): there a missing
// one fails the test, so that a run never passes with these tests left out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/ToolProcess.h"

namespace quillfax::test {

inline constexpr const char* kSystemPython = "/usr/bin/python3";

inline bool runningUnderCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// Skips the test, or fails it under CI, saying what is missing. For SetUp or
// a test body: it returns from the function it stands in.
#define QUILLFAX_REQUIRE_PEER(available, what)                                                     \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::quillfax::test::runningUnderCi()) {                                              \
                FAIL() << what << " (CI installs it with scripts/install-deps --tests)";           \
            }                                                                                      \
            GTEST_SKIP() << what;                                                                  \
        }                                                                                          \
    } while (false)

// True when the system Python can import `module`.
inline bool pythonHasModule(const std::string& module, const std::filesystem::path& scratch)
{
    if (!std::filesystem::exists(kSystemPython)) {
        return false;
    }
    return runProgram({kSystemPython, "-c", "import " + module}, scratch).exitCode == 0;
}

// Runs one of the scripts in tests/app/peers with the system Python.
inline ToolRun runPeerScript(const std::string& script, const std::vector<std::string>& args,
                             const std::filesystem::path& scratch)
{
    std::vector<std::string> argv{kSystemPython, std::string(QUILLFAX_PEER_SCRIPTS) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, scratch);
}

}  // namespace quillfax::test
