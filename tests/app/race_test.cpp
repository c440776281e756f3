// Two quillfax-font saves of one font at the same time, a few hundred rounds:
// a save that reports success leaves the font holding what it wrote (until a
// later successful save), a save that reports failure leaves it as it was,
// and no round loses the font, its backup or leaves a temporary file. Two
// commands that read the font and write it back, on different glyphs: both
// edits are kept, or one command is refused and its glyph is untouched.

#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/SafeSave.h"
#include "font/Ff.h"
#include "font/FontFile.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using Bytes = quillfax::ByteBuffer;
using test::readFileBytes;
using test::writeFileBytes;

constexpr int kRounds = 300;

class RaceTest : public testing::Test {
public:
    std::string font() const { return files.file("font.FF"); }
    std::string backup() const { return files.file("font.FF.bak"); }
    std::string input(int k) const { return files.file("in" + std::to_string(k) + ".bin"); }

protected:
    test::TempDir files;
    test::TempDir scratch;
};

// What one round left, judged by what each saver reported.
struct Outcome {
    bool lost = false;
    std::string why;
};

TEST_F(RaceTest, TwoSavesOfOneFontTakeTurns)
{
    // Large enough that a save takes a while, so that the two overlap.
    const Bytes oldFont = buildContainer(encodeFf(test::makeUniformFont(32, 56)));
    const Bytes oldBackup = buildContainer(encodeFf(test::makeUniformFont(20, 30)));
    std::vector<Bytes> written;
    for (int k = 0; k < 4; ++k) {
        const Bytes ff = encodeFf(test::makeUniformFont(30 + k, 50 + k));
        writeFileBytes(input(k), ff);
        written.push_back(buildContainer(ff));
    }

    int bothSaved = 0;
    int oneSaved = 0;
    int noneSaved = 0;
    int losses = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        writeFileBytes(font(), oldFont);
        writeFileBytes(backup(), oldBackup);
        const auto a = static_cast<std::size_t>(round % 4);
        const auto b = static_cast<std::size_t>((round + 1 + round / 4 % 3) % 4);
        const std::vector<test::ToolRun> runs =
            test::runToolsTogether({{"pack", input(static_cast<int>(a)), font()},
                                    {"pack", input(static_cast<int>(b)), font()}},
                                   scratch.path());
        const bool savedA = runs[0].exitCode == 0;
        const bool savedB = runs[1].exitCode == 0;
        for (const test::ToolRun& run : runs) {
            if (run.exitCode != 0) {
                EXPECT_EQ(run.err, "quillfax-font: " + beingSavedMessage(font()) + "\n")
                    << "round " << round;
            }
        }

        const Bytes nowFont = readFileBytes(font());
        const Bytes nowBackup = readFileBytes(backup());
        bool whole = true;
        if (savedA && savedB) {
            ++bothSaved;
            // The later save's backup is the earlier one's font.
            whole = (nowFont == written[a] && nowBackup == written[b]) ||
                    (nowFont == written[b] && nowBackup == written[a]);
        } else if (savedA || savedB) {
            ++oneSaved;
            whole = nowFont == written[savedA ? a : b] && nowBackup == oldFont;
        } else {
            ++noneSaved;
            whole = nowFont == oldFont && nowBackup == oldBackup;
        }
        const std::vector<std::string> names = files.entries();
        const bool tidy =
            std::find(names.begin(), names.end(), temporaryNameFor("font.FF")) == names.end();
        if (!whole || !tidy) {
            ++losses;
            ADD_FAILURE() << "round " << round << ": exit codes " << runs[0].exitCode << " and "
                          << runs[1].exitCode << ", the font or its backup holds "
                          << (whole ? "what they said" : "something else")
                          << (tidy ? "" : ", a temporary file is left");
        }
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::printf("%d rounds of two saves at once (%lld ms): %d both saved, %d one saved, "
                "%d none saved, %d losses\n",
                kRounds, static_cast<long long>(took.count()), bothSaved, oneSaved, noneSaved,
                losses);
    EXPECT_EQ(losses, 0);
}

// A program that holds the folder's lock (as a save in progress does): the
// second save waits, then fails by name and touches nothing, not even the
// first one's temporary file.
TEST_F(RaceTest, ASaveWhileAnotherHoldsTheFolderFailsAndTouchesNothing)
{
    const Bytes oldFont = buildContainer(encodeFf(test::makeUniformFont(10, 10)));
    writeFileBytes(font(), oldFont);
    writeFileBytes(input(0), encodeFf(test::makeUniformFont(11, 11)));
    const std::string temp = files.file(temporaryNameFor("font.FF"));
    writeFileBytes(temp, Bytes(100, 0x11));  // the other save's, half written

    PosixFileSystem fs;
    std::error_code error;
    const auto lock = fs.lockSavesOf(font(), std::chrono::milliseconds(0), error);
    ASSERT_NE(lock, nullptr) << error.message();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"pack", input(0), font()}, {"resave", font()}}) {
        SCOPED_TRACE(command[0]);
        const auto started = std::chrono::steady_clock::now();
        const test::ToolRun run = test::runTool(command, scratch.path());
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "quillfax-font: " + font() + " is being saved by another program\n");
        EXPECT_GE(waited, std::chrono::seconds(2));
        EXPECT_EQ(readFileBytes(font()), oldFont);
        EXPECT_EQ(readFileBytes(temp), Bytes(100, 0x11));
        EXPECT_FALSE(files.exists("font.FF.bak"));
    }
}

// --- lost updates -------------------------------------------------------------

constexpr int kEditRounds = 100;

// A command that reads the font and writes it back, changing one glyph.
struct GlyphChange {
    int glyph;
    std::function<std::vector<std::string>(const RaceTest&)> args;
};

struct EditPair {
    const char* name;
    GlyphChange first;
    GlyphChange second;
};

class LostUpdateTest : public RaceTest, public testing::WithParamInterface<EditPair> {};

using Args = std::vector<std::string>;

Args editA(const RaceTest& t) { return Args{"edit", t.font(), "A", "flip=h"}; }
Args editC(const RaceTest& t) { return Args{"edit", t.font(), "C", "shift=1,0"}; }
Args widthOfC(const RaceTest& t) { return Args{"widths", t.font(), "--set", t.input(1)}; }
Args copyA(const RaceTest& t) { return Args{"copy", t.input(0), t.font(), "A"}; }
// From a file no save changes: what FONT.bak holds depends on which of the two
// saved first.
Args restoreA(const RaceTest& t) { return Args{"restore", t.font(), "A", "--from", t.input(0)}; }

const GlyphChange kEditA{64, editA};
const GlyphChange kEditC{66, editC};
const GlyphChange kWidthOfC{66, widthOfC};
const GlyphChange kCopyA{64, copyA};
const GlyphChange kRestoreA{64, restoreA};

TEST_P(LostUpdateTest, BothEditsAreKeptOrOneIsRefused)
{
    const EditPair& pair = GetParam();
    PosixFileSystem fs;
    // Large enough that reading and saving it take a while, so the two overlap.
    const Bytes base = buildContainer(encodeFf(test::makeFont(32, std::vector<int>(128, 56))));
    const Bytes other = buildContainer(encodeFf(test::makeUniformFont(32, 20)));
    writeFileBytes(input(0), other);
    const std::string table = "67,C,57\n";
    writeFileBytes(input(1), Bytes(table.begin(), table.end()));
    const auto prepare = [&] {
        writeFileBytes(font(), base);
        writeFileBytes(backup(), other);
    };

    // Each change alone: the glyph it leaves.
    std::vector<TLetter> changed;
    for (const GlyphChange* change : {&pair.first, &pair.second}) {
        prepare();
        ASSERT_EQ(test::runTool(change->args(*this), scratch.path()).exitCode, 0);
        changed.push_back(glyphAt(openFontFile(font(), fs).font, change->glyph));
    }
    prepare();
    const Ttipofont1 baseFont = openFontFile(font(), fs).font;
    ASSERT_NE(glyphAt(baseFont, pair.first.glyph), changed[0]);
    ASSERT_NE(glyphAt(baseFont, pair.second.glyph), changed[1]);

    int bothKept = 0;
    int oneRefused = 0;
    int lostUpdates = 0;
    for (int round = 0; round < kEditRounds; ++round) {
        prepare();
        const std::vector<test::ToolRun> runs = test::runToolsTogether(
            {pair.first.args(*this), pair.second.args(*this)}, scratch.path());
        const Ttipofont1 now = openFontFile(font(), fs).font;
        bool lost = false;
        for (std::size_t k = 0; k < 2; ++k) {
            const int glyph = k == 0 ? pair.first.glyph : pair.second.glyph;
            if (runs[k].exitCode == 0) {
                lost = lost || glyphAt(now, glyph) != changed[k];
            } else {
                EXPECT_EQ(runs[k].err, "quillfax-font: " + beingSavedMessage(font()) + "\n")
                    << "round " << round;
                lost = lost || glyphAt(now, glyph) != glyphAt(baseFont, glyph);
            }
        }
        const bool refused = runs[0].exitCode != 0 || runs[1].exitCode != 0;
        bothKept += !lost && !refused ? 1 : 0;
        oneRefused += !lost && refused ? 1 : 0;
        lostUpdates += lost ? 1 : 0;
    }
    std::printf("%s, %d rounds at once: %d both kept, %d one refused, %d lost updates\n", pair.name,
                kEditRounds, bothKept, oneRefused, lostUpdates);
    EXPECT_EQ(lostUpdates, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, LostUpdateTest,
                         testing::Values(EditPair{"EditAndEdit", kEditA, kEditC},
                                         EditPair{"EditAndWidths", kEditA, kWidthOfC},
                                         EditPair{"CopyAndEdit", kCopyA, kEditC},
                                         EditPair{"RestoreAndWidths", kRestoreA, kWidthOfC}),
                         test::CaseName{});

}  // namespace
}  // namespace quillfax
