#pragma once
// The other programs that exchange tests hand files to. FontForge's and PIL's
// Python modules work only under Debian's own Python, /usr/bin/python3.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ToolProcess.h"

namespace quillfax::test {

inline constexpr const char* kSystemPython = "/usr/bin/python3";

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
