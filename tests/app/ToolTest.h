#pragma once
// A fixture for tests that run quillfax-font (or another program) on files in
// a folder of their own.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/app/ToolProcess.h"
#include "tests/support/TempDir.h"

namespace quillfax::test {

class ToolTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return files_.file(name); }

    ToolRun run(const std::vector<std::string>& args) const
    {
        return runTool(args, scratch_.path());
    }

    // Names in the files folder: shows left-over temporary files and backups.
    std::set<std::string> folder() const
    {
        const std::vector<std::string> names = files_.entries();
        return {names.begin(), names.end()};
    }

    TempDir files_;
    // The programs' captured output goes here, apart from the files they work on.
    TempDir scratch_;
};

}  // namespace quillfax::test
