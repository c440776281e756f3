// quillfax-font resave and pack killed with SIGKILL at random moments: after
// every kill the font holds its old or its new bytes, the backup is a whole
// font, at most one temporary file is left, and the next save works.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "font/Ff.h"
#include "font/FontFile.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"

namespace quillfax {
namespace {

using Bytes = quillfax::ByteBuffer;
using std::chrono::microseconds;
using test::readFileBytes;
using test::writeFileBytes;

constexpr int kKills = 300;
constexpr int kSigKill = -9;

// FF data that a resave writes differently: a large font (so that the write
// takes a while) with bytes after its glyphs, which the encoder drops.
Bytes unsavedFf(int height, int width, std::size_t extra)
{
    Bytes ff = encodeFf(test::makeUniformFont(height, width));
    ff.insert(ff.end(), extra, 0x5A);
    return ff;
}

class KillTest : public testing::Test {
protected:
    std::string font() const { return files.file("font.FF"); }
    std::string input(int k) const { return files.file("in" + std::to_string(k) + ".bin"); }

    // What the command will write when it runs to its end.
    Bytes expectedAfter(const std::vector<std::string>& command) const
    {
        if (command[0] == "pack") {
            return buildContainer(readFileBytes(command[1]));
        }
        return buildContainer(encodeFf(openFontFile(font(), real).font));
    }

    int temporaryFiles() const
    {
        const std::string temp = temporaryNameFor("font.FF");
        const std::vector<std::string> names = files.entries();
        return static_cast<int>(std::count(names.begin(), names.end(), temp));
    }

    void expectWhole(const Bytes& before, const Bytes& after, int round) const
    {
        const Bytes now = readFileBytes(font());
        EXPECT_TRUE(now == before || now == after) << "round " << round << ": the font is neither";
        if (files.exists("font.FF.bak")) {
            EXPECT_NO_THROW(openFontFile(files.file("font.FF.bak"), real)) << "round " << round;
        }
        EXPECT_LE(temporaryFiles(), 1) << "round " << round;
        for (const std::string& name : files.entries()) {
            const bool ours = name == "font.FF" || name == "font.FF.bak" ||
                              name == temporaryNameFor("font.FF") ||
                              name == temporaryNameFor("font.FF", "old") ||
                              name == lockNameFor("font.FF") || name.rfind("in", 0) == 0;
            EXPECT_TRUE(ours) << "round " << round << ": left behind " << name;
        }
    }

    test::TempDir files;
    test::TempDir scratch;
    mutable PosixFileSystem real;
};

TEST_F(KillTest, NoKillLosesTheFontOrItsBackup)
{
    writeFileBytes(input(0), unsavedFf(32, 56, 7));
    writeFileBytes(input(1), unsavedFf(30, 51, 3));
    writeFileBytes(font(), buildContainer(readFileBytes(input(0))));

    // Delays spread over the time a whole run takes, so kills land in every
    // step; the spread follows the machine's speed, so that about half the
    // runs are killed however busy it is.
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(test::runTool({"resave", font()}, scratch.path()).exitCode, 0);
    }
    double longestDelay = static_cast<double>(
        std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - started)
            .count() /
        5);
    std::mt19937 random(20261220);

    int killed = 0;
    int killedAfterTheRename = 0;
    int killedInsideTheSave = 0;
    for (int round = 0; round < kKills; ++round) {
        const std::vector<std::string> command =
            round % 2 == 0 ? std::vector<std::string>{"pack", input(round / 2 % 2), font()}
                           : std::vector<std::string>{"resave", font()};
        const Bytes before = readFileBytes(font());
        const Bytes backupBefore =
            files.exists("font.FF.bak") ? readFileBytes(files.file("font.FF.bak")) : Bytes{};
        const Bytes after = expectedAfter(command);

        std::uniform_real_distribution<double> delay(0, longestDelay);
        const test::ToolRun run = test::runToolKilledAfter(
            command, scratch.path(), microseconds(static_cast<long>(delay(random))));
        if (run.exitCode == kSigKill) {
            longestDelay *= 1.05;
            ++killed;
            const Bytes now = readFileBytes(font());
            killedAfterTheRename += now == after && now != before ? 1 : 0;
            const bool touched =
                temporaryFiles() > 0 || (files.exists("font.FF.bak") &&
                                         readFileBytes(files.file("font.FF.bak")) != backupBefore);
            killedInsideTheSave += touched && now == before ? 1 : 0;
        } else {
            longestDelay *= 0.95;
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readFileBytes(font()), after);
        }
        expectWhole(before, after, round);
        if (HasFailure()) {
            return;
        }

        // The next save works, and clears what the kill left.
        const Bytes beforeNext = readFileBytes(font());
        const test::ToolRun next = test::runTool({"resave", font()}, scratch.path());
        ASSERT_EQ(next.exitCode, 0) << "round " << round << ": " << next.err;
        EXPECT_EQ(readFileBytes(files.file("font.FF.bak")), beforeNext);
        EXPECT_EQ(temporaryFiles(), 0);
    }
    // The tally goes to the test's output; a kill must have landed inside a save.
    std::printf("%d runs, %d killed: %d inside the save before its last rename, %d after it, "
                "no font or backup lost\n",
                kKills, killed, killedInsideTheSave, killedAfterTheRename);
    EXPECT_GT(killed, kKills / 4);
    EXPECT_GT(killedInsideTheSave, 0);
}

}  // namespace
}  // namespace quillfax
