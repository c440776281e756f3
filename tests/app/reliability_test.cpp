// quillfax-font on the files a user's disk really holds: a full disk, a huge
// file, a font that is a symbolic link, a name at the file system's limit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/SafeSave.h"
#include "font/Ff.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

namespace fs = std::filesystem;
using Bytes = quillfax::ByteBuffer;
using test::randomBytes;
using test::readFileBytes;
using test::ToolRun;
using test::writeFileBytes;

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class ReliabilityTest : public testing::Test {
protected:
    ToolRun run(const std::vector<std::string>& args) const
    {
        return test::runTool(args, scratch.path());
    }

    test::TempDir files;
    test::TempDir scratch;
};

// --- a full disk ------------------------------------------------------------

// A tmpfs of 256 KB mounted by the test (root only; skipped elsewhere).
class FullDiskTest : public ReliabilityTest {
protected:
    void SetUp() override
    {
        disk = files.file("disk");
        fs::create_directory(disk);
        if (::mount("quillfax-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") !=
            0) {
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno)
                         << "), so the full disk is not tried";
        }
        mounted = true;
    }

    void TearDown() override
    {
        if (mounted) {
            ::umount2(disk.c_str(), MNT_DETACH);
        }
    }

    // Writes a filler file until the disk takes no more byte.
    void fillDisk() const
    {
        const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const Bytes chunk(4096, 0xAA);
        for (std::size_t size = chunk.size(); size > 0; size /= 2) {
            while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(fd);
    }

    std::string disk;
    bool mounted = false;
};

TEST_F(FullDiskTest, FontAndBackupStayAsTheyWereAndTheMessageSaysWhy)
{
    const std::string font = disk + "/FONT.FF";
    const Bytes oldFont = buildContainer(encodeFf(test::makeUniformFont(20, 40)));
    const Bytes oldBackup = buildContainer(encodeFf(test::makeUniformFont(18, 30)));
    writeFileBytes(font, oldFont);
    writeFileBytes(font + ".bak", oldBackup);
    const std::string input = files.file("in.bin");
    writeFileBytes(input, randomBytes(oldFont.size(), 5));
    fillDisk();

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"pack", input, font}, {"resave", font}}) {
        SCOPED_TRACE(command[0]);
        const ToolRun result = run(command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "quillfax-font: Stream write error: \"" + font +
                                  "\": No space left on device.\n");
        EXPECT_EQ(readFileBytes(font), oldFont);
        EXPECT_EQ(readFileBytes(font + ".bak"), oldBackup);
        EXPECT_EQ(namesIn(disk), (std::set<std::string>{"FONT.FF", "FONT.FF.bak", "filler"}));
    }

    // With room again the same save goes through.
    fs::remove(disk + "/filler");
    EXPECT_EQ(run({"pack", input, font}).exitCode, 0);
    EXPECT_EQ(readFileBytes(font), buildContainer(randomBytes(oldFont.size(), 5)));
    EXPECT_EQ(readFileBytes(font + ".bak"), oldFont);
}

// --- a huge file ------------------------------------------------------------

// A 2 GB sparse file: every command that reads a font refuses it as too
// large at once, without reading it into memory, and changes nothing.
TEST_F(ReliabilityTest, HugeFileIsRefusedAtOnceWithLittleMemory)
{
    const std::string font = files.file("huge.FF");
    writeFileBytes(font, buildContainer(test::twoGlyphFontBytes()));
    constexpr off_t kTwoGb = off_t{2} << 30;
    ASSERT_EQ(::truncate(font.c_str(), kTwoGb), 0);
    const std::string tooLarge =
        "quillfax-font: The font file \"" + font + "\" is too large: it holds more than " +
        std::to_string(kMadspackMaxFileSize) + " bytes, more than any font needs.\n";
    // What the program takes to do nothing, with or without sanitizers.
    const long baselineKb = run({"--help"}).maxResidentKb;

    for (const std::vector<std::string>& command : {std::vector<std::string>{"info", font},
                                                    {"dump", font},
                                                    {"resave", font},
                                                    {"unpack", font, files.file("out.bin")}}) {
        SCOPED_TRACE(command[0]);
        const auto started = std::chrono::steady_clock::now();
        const ToolRun result = run(command);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, tooLarge);
        EXPECT_LT(took, std::chrono::seconds(2));
        // Far below the 32 MB that even a bounded read of the file would take.
        EXPECT_LT(result.maxResidentKb, baselineKb + 8 * 1024);
        std::printf("%s on a 2 GB file: %ld KB peak memory, %lld ms\n", command[0].c_str(),
                    result.maxResidentKb,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
    EXPECT_EQ(fs::file_size(font), static_cast<std::uintmax_t>(kTwoGb));
    EXPECT_EQ(namesIn(files.path()), std::set<std::string>{"huge.FF"});
}

// --- links and long names ---------------------------------------------------

TEST_F(ReliabilityTest, FontThatIsALinkIsSavedToItsTarget)
{
    fs::create_directory(files.file("fonts"));
    fs::create_directory(files.file("mod"));
    const Bytes original = buildContainer(test::twoGlyphFontBytes());
    writeFileBytes(files.file("fonts/A.FF"), original);
    const std::string link = files.file("mod/A.FF");
    fs::create_symlink("../fonts/A.FF", link);
    const std::string input = files.file("in.bin");
    writeFileBytes(input, randomBytes(300, 7));

    const ToolRun result = run({"pack", input, link});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFileBytes(files.file("fonts/A.FF")), buildContainer(randomBytes(300, 7)));
    EXPECT_EQ(readFileBytes(files.file("fonts/A.FF.bak")), original);
    EXPECT_EQ(namesIn(files.file("mod")), std::set<std::string>{"A.FF"});
}

// A name of 255 bytes, the most a folder takes, saves; its backup name is
// longer than that, which the backup notice tells.
TEST_F(ReliabilityTest, LongestNameSaves)
{
    const std::string font = files.file(std::string(255, 'n'));
    const std::string input = files.file("in.bin");
    writeFileBytes(input, randomBytes(300, 8));
    ASSERT_EQ(run({"pack", input, font}).exitCode, 0);

    writeFileBytes(input, randomBytes(300, 9));
    const ToolRun result = run({"pack", input, font});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quillfax-font: warning: " + backupRenameMessage(font) + "\n");
    EXPECT_EQ(readFileBytes(font), buildContainer(randomBytes(300, 9)));
    EXPECT_EQ(namesIn(files.path()), (std::set<std::string>{std::string(255, 'n'), "in.bin"}));
}

}  // namespace
}  // namespace quillfax
