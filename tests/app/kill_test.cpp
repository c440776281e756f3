// quillfax-font's saves killed with SIGKILL: at random moments (resave and
// pack), and at every step of a save of each writing command (strace kills it
// at its N-th call of each system call a save makes). After every kill the
// font holds its old or its new bytes, the backup is a whole font, the font as
// it was before the save is the font or its backup, and the next save works,
// keeps what it found as the backup and leaves nothing else behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "font/Ff.h"
#include "font/FontFile.h"
#include "font/Ttipofont1.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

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

// --- a kill at every step ---------------------------------------------------

// The system calls with which a save changes something: each kill lands just
// before the N-th call of one of them.
const std::vector<std::string> kSaveCalls{"flock",  "write",    "fsync",     "link",   "linkat",
                                          "rename", "renameat", "renameat2", "unlink", "unlinkat"};

constexpr const char* kStrace = "/usr/bin/strace";

struct WritingCommand {
    const char* name;
    // Writes what the command needs into `folder` (font.FF among it) and
    // returns its arguments.
    std::function<std::vector<std::string>(const test::TempDir& folder)> prepare;
};

Bytes fontBytes(const Ttipofont1& font, std::size_t extra = 0)
{
    Bytes ff = encodeFf(font);
    ff.insert(ff.end(), extra, 0x5A);  // dropped by any save, so resave changes the file
    return buildContainer(ff);
}

const std::vector<WritingCommand>& writingCommands()
{
    static const std::vector<WritingCommand> commands{
        {"resave",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeFont(12, {5, 6, 7}), 9));
             return std::vector<std::string>{"resave", d.file("font.FF")};
         }},
        {"pack",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeFont(12, {5, 6, 7})));
             writeFileBytes(d.file("in.bin"), encodeFf(test::makeFont(12, {4, 4})));
             return std::vector<std::string>{"pack", d.file("in.bin"), d.file("font.FF")};
         }},
        {"import",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeFont(12, {5, 6, 7})));
             const std::string bdf =
                 "STARTFONT 2.1\nFONT t\nSIZE 6 75 75\nFONTBOUNDINGBOX 4 6 0 -1\n"
                 "STARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\n"
                 "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 6 0 -1\nBITMAP\n"
                 "60\n90\nF0\n90\n90\n00\nENDCHAR\nENDFONT\n";
             writeFileBytes(d.file("in.bdf"), Bytes(bdf.begin(), bdf.end()));
             return std::vector<std::string>{"import", d.file("in.bdf"), d.file("font.FF")};
         }},
        {"edit",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeUniformFont(12, 6)));
             return std::vector<std::string>{"edit", d.file("font.FF"), "A", "flip=h"};
         }},
        {"copy",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeUniformFont(12, 6)));
             writeFileBytes(d.file("in.FF"), fontBytes(test::makeUniformFont(12, 3)));
             return std::vector<std::string>{"copy", d.file("in.FF"), d.file("font.FF"), "A-C"};
         }},
        {"restore",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeUniformFont(12, 6)));
             writeFileBytes(d.file("font.FF.bak"), fontBytes(test::makeUniformFont(12, 4)));
             return std::vector<std::string>{"restore", d.file("font.FF"), "A"};
         }},
        {"widths",
         [](const test::TempDir& d) {
             writeFileBytes(d.file("font.FF"), fontBytes(test::makeUniformFont(12, 6)));
             const std::string table = "65,A,9\n";
             writeFileBytes(d.file("in.csv"), Bytes(table.begin(), table.end()));
             return std::vector<std::string>{"widths", d.file("font.FF"), "--set",
                                             d.file("in.csv")};
         }},
    };
    return commands;
}

class KillAtEveryStep : public testing::TestWithParam<WritingCommand> {
protected:
    test::TempDir files;
    test::TempDir scratch;
    PosixFileSystem real;

    void clear() const
    {
        for (const std::string& name : files.entries()) {
            std::filesystem::remove_all(files.file(name));
        }
    }
    Bytes backup() const
    {
        return files.exists("font.FF.bak") ? readFileBytes(files.file("font.FF.bak")) : Bytes{};
    }
    // Anything but the font, its backup and the command's inputs.
    std::vector<std::string> leftOver() const
    {
        std::vector<std::string> left;
        for (const std::string& name : files.entries()) {
            if (name != "font.FF" && name != "font.FF.bak" && name.rfind("in.", 0) != 0) {
                left.push_back(name);
            }
        }
        return left;
    }
};

TEST_P(KillAtEveryStep, NoVersionIsLost)
{
    if (!std::filesystem::exists(kStrace)) {
        GTEST_SKIP() << "no strace here";
    }
    const WritingCommand& command = GetParam();
    clear();
    const std::vector<std::string> args = command.prepare(files);
    const Bytes before = readFileBytes(files.file("font.FF"));
    ASSERT_EQ(test::runTool(args, scratch.path()).exitCode, 0);
    const Bytes after = readFileBytes(files.file("font.FF"));
    ASSERT_NE(after, before);

    int kills = 0;
    int versionsLost = 0;
    for (const std::string& call : kSaveCalls) {
        for (int nth = 1; nth <= 40; ++nth) {
            SCOPED_TRACE(command.name + std::string(" killed at ") + call + " " +
                         std::to_string(nth));
            clear();
            command.prepare(files);
            const Bytes backupBefore = backup();
            std::vector<std::string> traced{kStrace,
                                            "-f",
                                            "-qq",
                                            "-o",
                                            "/dev/null",
                                            "-e",
                                            "trace=" + call,
                                            "-e",
                                            "inject=" + call +
                                                ":signal=KILL:when=" + std::to_string(nth),
                                            test::toolPath()};
            traced.insert(traced.end(), args.begin(), args.end());
            const test::ToolRun run = test::runProgram(traced, scratch.path());
            const Bytes font = readFileBytes(files.file("font.FF"));
            if (run.exitCode != kSigKill) {
                // Past the last such call: the command ran to its end.
                ASSERT_EQ(run.exitCode, 0) << run.err;
                EXPECT_EQ(font, after);
                EXPECT_EQ(backup(), before);
                EXPECT_EQ(leftOver(), std::vector<std::string>{});
                break;
            }
            ++kills;
            EXPECT_TRUE(font == before || font == after) << "the font is neither";
            const bool kept = font == before || backup() == before;
            if (files.exists("font.FF.bak")) {
                EXPECT_NO_THROW(openFontFile(files.file("font.FF.bak"), real));
                EXPECT_TRUE(backup() == before || backup() == backupBefore);
            }

            // The next save recognises what the kill left and keeps the font it finds.
            const test::ToolRun next =
                test::runTool({"resave", files.file("font.FF")}, scratch.path());
            ASSERT_EQ(next.exitCode, 0) << next.err;
            const bool nextKept = backup() == font;
            EXPECT_EQ(leftOver(), std::vector<std::string>{});
            if (!kept || !nextKept) {
                ++versionsLost;
                ADD_FAILURE() << (kept ? "the next save lost the font it found"
                                       : "the font before the save is neither the font nor "
                                         "its backup");
            }
        }
    }
    std::printf("%s: %d kills at every step, each followed by a resave: %d versions lost\n",
                command.name, kills, versionsLost);
    EXPECT_GT(kills, 5);
    EXPECT_EQ(versionsLost, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, KillAtEveryStep, testing::ValuesIn(writingCommands()),
                         test::CaseName{});

}  // namespace
}  // namespace quillfax
