// quillfax-font on the files a user's disk really holds: a full disk, a huge
// file, a font that is a symbolic link, a name at the file system's limit,
// devices and FIFOs where a font or an output is expected.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/SafeSave.h"
#include "exchange/Bdf.h"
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
using test::CaseName;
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

// A folder on the full disk that takes no new file from the user `nobody`,
// holding a font that `nobody` may write: the save writes it over in place.
class InPlaceOnAFullDiskTest : public FullDiskTest {
protected:
    static constexpr uid_t kNobody = 65534;

    void SetUp() override
    {
        FullDiskTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root can run a save as another user";
        }
        ASSERT_EQ(::chmod(files.path().c_str(), 0711), 0);
        folder = disk + "/fonts";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        font = folder + "/FONT.FF";
        input = disk + "/in.bin";
    }

    void placeFont(const Bytes& bytes, mode_t mode) const
    {
        writeFileBytes(font, bytes);
        ASSERT_EQ(::chown(font.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(font.c_str(), mode), 0);
    }

    void placeInput(const Bytes& bytes) const
    {
        writeFileBytes(input, bytes);
        ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    }

    ToolRun packAsNobody() const
    {
        return test::runProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                 "--clear-groups", test::toolPath(), "pack", input, font},
                                scratch.path());
    }

    std::string folder, font, input;
};

// More bytes than the full disk has room for: refused before the font is
// touched (a write that cut it first would leave it damaged).
TEST_F(InPlaceOnAFullDiskTest, ALargerFontThatDoesNotFitLeavesTheOldOne)
{
    const Bytes oldFont = buildContainer(randomBytes(20000, 1));
    placeFont(oldFont, 0644);
    placeInput(randomBytes(60000, 2));
    fillDisk();

    const ToolRun result = packAsNobody();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Stream write error: \"" + font +
                              "\": No space left on device. Its folder takes no new file, and "
                              "the space to write it over in place cannot be reserved; it was "
                              "not changed.\n");
    EXPECT_EQ(readFileBytes(font), oldFont);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"FONT.FF"});
}

// Fewer bytes fit in the space the font holds: written over in place, after
// the notice, and cut to the new length.
TEST_F(InPlaceOnAFullDiskTest, ASmallerFontIsWrittenOverInPlace)
{
    placeFont(buildContainer(randomBytes(60000, 1)), 0644);
    placeInput(randomBytes(20000, 2));
    fillDisk();

    const ToolRun result = packAsNobody();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quillfax-font: warning: " + backupRenameMessage(font) +
                              ". Its folder takes no new file (Permission denied), so " + font +
                              " is written over in place, without a backup. A kill or power cut "
                              "during the write can damage it.\n");
    EXPECT_EQ(readFileBytes(font), buildContainer(randomBytes(20000, 2)));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"FONT.FF"});
}

// Neither the folder nor the font may be written: the font is read-only.
TEST_F(InPlaceOnAFullDiskTest, AFontThatCannotBeWrittenEitherIsReadOnly)
{
    const Bytes oldFont = buildContainer(randomBytes(20000, 1));
    placeFont(oldFont, 0444);
    placeInput(randomBytes(20000, 2));

    const ToolRun result = packAsNobody();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: " + font + " is read-only\n");
    EXPECT_EQ(readFileBytes(font), oldFont);
}

// --- a shared font ----------------------------------------------------------

// A font of a group's shared folder, saved by a member of the group who does
// not own it: the new file keeps the group (and the mode), so the others can
// still write it.
TEST_F(ReliabilityTest, AMemberOfTheGroupKeepsTheGroupOfASharedFont)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a save as another user";
    }
    constexpr gid_t kGroup = 4242;
    ASSERT_EQ(::chmod(files.path().c_str(), 0711), 0);
    const std::string shared = files.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);  // whatever the umask: the group may add files
    const std::string font = shared + "/A.FF";
    writeFileBytes(font, buildContainer(randomBytes(500, 1)));
    ASSERT_EQ(::chown(font.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(font.c_str(), 0664), 0);
    const std::string input = shared + "/in.bin";
    writeFileBytes(input, randomBytes(500, 2));
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);

    const ToolRun result = test::runProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                             "--groups=" + std::to_string(kGroup), test::toolPath(),
                                             "pack", input, font},
                                            scratch.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");  // saved through a new file, with a backup
    EXPECT_TRUE(fs::exists(font + ".bak"));
    struct stat st = {};
    ASSERT_EQ(::stat(font.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(readFileBytes(font), buildContainer(randomBytes(500, 2)));
}

// --- a file-size limit -----------------------------------------------------

// Under a limit smaller than the font (ulimit -f), the save fails with a
// message instead of the program dying of SIGXFSZ, and leaves no temporary file.
TEST_F(ReliabilityTest, AFileSizeLimitIsAWriteError)
{
    const std::string font = files.file("A.FF");
    const Bytes oldFont = buildContainer(randomBytes(1000, 1));
    writeFileBytes(font, oldFont);
    const std::string input = files.file("in.bin");
    writeFileBytes(input, randomBytes(100000, 2));

    const ToolRun result =
        test::runToolLimited({"pack", input, font}, scratch.path(), {.fileSizeBytes = 50000});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Stream write error: \"" + font + "\": File too large.\n");
    EXPECT_EQ(readFileBytes(font), oldFont);
    EXPECT_EQ(namesIn(files.path()), (std::set<std::string>{"A.FF", "in.bin"}));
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

// Import inputs far above their limit (a sparse 600 MB PNG, a 2 GB BDF) are
// refused by their size, before a byte of them is read.
TEST_F(ReliabilityTest, HugeImportInputIsRefusedByItsSize)
{
    const long baselineKb = run({"--help"}).maxResidentKb;
    const std::string font = files.file("A.FF");
    for (const auto& [name, size, limitMiB] :
         {std::tuple<std::string, off_t, int>{"huge.png", off_t{600} << 20, 256},
          {"huge.bdf", off_t{2} << 30, 256}}) {
        SCOPED_TRACE(name);
        const std::string input = files.file(name);
        writeFileBytes(input, Bytes(16, 0x89));
        ASSERT_EQ(::truncate(input.c_str(), size), 0);
        const ToolRun result = run({"import", input, font});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "quillfax-font: Cannot import \"" + input + "\": it is larger than " +
                                  std::to_string(limitMiB) +
                                  " MiB, far more than any font needs\n");
        EXPECT_LT(result.maxResidentKb, baselineKb + 8 * 1024);
        std::printf("import of a %lld MB %s: %ld KB peak memory\n",
                    static_cast<long long>(size >> 20), name.c_str(), result.maxResidentKb);
        fs::remove(input);
    }
    EXPECT_FALSE(fs::exists(font));
}

// A stream above the limit (300 MiB through a FIFO) is read to one byte past
// it, in one block that doubles up to exactly that size: about one and a half
// times the limit at the most, never twice.
TEST_F(ReliabilityTest, AStreamAboveTheImportLimitIsRefusedWithinOneAndAHalfTimesIt)
{
    const std::string fifo = files.file("big.bdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader stops early: the writer is told by EPIPE, not killed.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::vector<char> block(1 << 20, 'x');
        for (int i = 0; fd >= 0 && i < 300; ++i) {
            if (::write(fd, block.data(), block.size()) < 0) {
                break;  // the reader stopped at the limit
            }
        }
        ::close(fd);
    });
    [[maybe_unused]] const long baselineKb = run({"--help"}).maxResidentKb;
    const ToolRun result = run({"import", fifo, files.file("A.FF")});
    writer.join();
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Cannot import \"" + fifo +
                              "\": it is larger than 256 MiB, far more than any font needs\n");
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine keeps the smaller blocks
    EXPECT_LT(result.maxResidentKb, baselineKb + 440 * 1024);  // twice the limit: 512 MiB
#endif
    std::printf("import of a 300 MiB stream: %ld KB peak memory\n", result.maxResidentKb);
}

// Where memory runs out reading an input, the message says which file.
TEST_F(ReliabilityTest, NoMemoryForAnInputNamesIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
    // A glyph sheet, which is read whole (a font for FreeType is read only where needed).
    const std::string input = files.file("big.png");
    writeFileBytes(input, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    ASSERT_EQ(::truncate(input.c_str(), off_t{100} << 20), 0);  // within the 128 MiB limit
    const ToolRun result = test::runToolLimited({"import", input, files.file("A.FF")},
                                                scratch.path(), {.addressSpaceBytes = 64l << 20});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "quillfax-font: Stream read error: \"" + input + "\": Cannot allocate memory.\n");
#endif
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
    EXPECT_EQ(result.err,
              "quillfax-font: warning: " + backupRenameMessage(font, "File name too long") + "\n");
    EXPECT_EQ(readFileBytes(font), buildContainer(randomBytes(300, 9)));
    EXPECT_EQ(namesIn(files.path()), (std::set<std::string>{std::string(255, 'n'), "in.bin"}));
}

// --- devices and FIFOs ------------------------------------------------------

mode_t typeOf(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class OddFileTest : public ReliabilityTest {
protected:
    void SetUp() override
    {
        font = files.file("A.FF");
        writeFileBytes(font, buildContainer(test::twoGlyphFontBytes()));
        input = files.file("in.bin");
        writeFileBytes(input, randomBytes(300, 3));
        const std::string bdf = writeBdf(test::makeUniformFont(8, 6), "Odd");
        writeFileBytes(files.file("in.bdf"), Bytes(bdf.begin(), bdf.end()));
        device = files.file("null");
        fifo = files.file("fifo");
        if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            GTEST_SKIP() << "mknod: " << std::strerror(errno);
        }
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        fs::create_symlink("loop", files.file("loop"));
    }

    // No run may hang on what it opens.
    ToolRun runBounded(const std::vector<std::string>& args) const
    {
        return test::runToolLimited(args, scratch.path(), {.alarmSeconds = 10});
    }

    std::string font, input, device, fifo;
};

struct RefusalCase {
    const char* name;
    std::vector<std::string> command;  // FONT, IN, DEVICE, FIFO, LOOP stand for the files
    std::string refused;               // the one the message names
    std::string message;               // with NAME
};

class OddFileRefusal : public OddFileTest, public testing::WithParamInterface<RefusalCase> {};

// A font to open or to write that is a device, a FIFO or a link loop: the
// command fails at once, naming it, and every file stays what it was.
TEST_P(OddFileRefusal, FailsAtOnceAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    const std::map<std::string, std::string> files_{{"FONT", font},
                                                    {"IN", input},
                                                    {"DEVICE", device},
                                                    {"FIFO", fifo},
                                                    {"LOOP", files.file("loop")},
                                                    {"BDF", files.file("in.bdf")}};
    std::vector<std::string> command;
    for (const std::string& arg : c.command) {
        command.push_back(files_.count(arg) != 0 ? files_.at(arg) : arg);
    }
    const std::set<std::string> before = namesIn(files.path());
    const Bytes fontBefore = readFileBytes(font);

    const ToolRun result = runBounded(command);
    std::string message = c.message;
    message.replace(message.find("NAME"), 4, files_.at(c.refused));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: " + message + "\n");
    EXPECT_EQ(namesIn(files.path()), before);
    EXPECT_EQ(readFileBytes(font), fontBefore);
    EXPECT_EQ(typeOf(device), S_IFCHR);
    EXPECT_EQ(typeOf(fifo), S_IFIFO);
    EXPECT_EQ(typeOf(files.file("loop")), S_IFLNK);
}

const std::string kNotRegularToOpen =
    "Cannot open file \"NAME\". It is a FIFO, not a regular file.";
const std::string kDeviceToOpen =
    "Cannot open file \"NAME\". It is a character device, not a regular file.";
const std::string kNotReplaced = " Only a regular file is replaced.";

INSTANTIATE_TEST_SUITE_P(
    Commands, OddFileRefusal,
    testing::Values(
        RefusalCase{"InfoOfAFifo", {"info", "FIFO"}, "FIFO", kNotRegularToOpen},
        RefusalCase{"DumpOfAFifo", {"dump", "FIFO"}, "FIFO", kNotRegularToOpen},
        RefusalCase{"ResaveOfAFifo", {"resave", "FIFO"}, "FIFO", kNotRegularToOpen},
        RefusalCase{"UnpackOfAFifo", {"unpack", "FIFO", "IN"}, "FIFO", kNotRegularToOpen},
        RefusalCase{"ResaveOfADevice", {"resave", "DEVICE"}, "DEVICE", kDeviceToOpen},
        RefusalCase{"PackToAFifo",
                    {"pack", "IN", "FIFO"},
                    "FIFO",
                    "Cannot create file \"NAME\". It is a FIFO, not a regular file." +
                        kNotReplaced},
        RefusalCase{"ImportToAFifo",
                    {"import", "BDF", "FIFO"},
                    "FIFO",
                    "Cannot create file \"NAME\". It is a FIFO, not a regular file." +
                        kNotReplaced},
        RefusalCase{"PackToADevice",
                    {"pack", "IN", "DEVICE"},
                    "DEVICE",
                    "Cannot create file \"NAME\". It is a character device, not a regular "
                    "file." +
                        kNotReplaced},
        RefusalCase{"PackToALinkLoop",
                    {"pack", "IN", "LOOP"},
                    "LOOP",
                    "Cannot create file \"NAME\". It is a symbolic link that leads round in a "
                    "loop, not a regular file." +
                        kNotReplaced}),
    CaseName{});

// Outputs that are streams by nature are written to and stay what they are.
TEST_F(OddFileTest, UnpackAndExportToADeviceWriteToIt)
{
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"unpack", font, device}, {"export", font, device + ".png"}}) {
        SCOPED_TRACE(command[0]);
        if (command[0] == "export") {
            ASSERT_EQ(::mknod(command[2].c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        }
        const ToolRun result = runBounded(command);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(typeOf(command[2]), S_IFCHR);
    }
    EXPECT_EQ(namesIn(files.path()), (std::set<std::string>{"A.FF", "in.bin", "in.bdf", "null",
                                                            "null.png", "fifo", "loop"}));
}

// What reaches the FIFO `path` until `done` is set; opened without waiting,
// so that a writer that never comes cannot hang the test.
Bytes drainFifo(const std::string& path, const std::atomic<bool>& done)
{
    Bytes received;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return received;
    }
    std::uint8_t buffer[4096];
    for (bool last = false; !last;) {
        last = done.load();
        for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            received.insert(received.end(), buffer, buffer + n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
    return received;
}

TEST_F(OddFileTest, UnpackToAFifoReachesItsReader)
{
    Bytes received;
    std::atomic<bool> done{false};
    std::thread reader([&] { received = drainFifo(fifo, done); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader is there first
    const ToolRun result = runBounded({"unpack", font, fifo});
    done = true;
    reader.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(received, test::twoGlyphFontBytes());
    EXPECT_EQ(typeOf(fifo), S_IFIFO);
}

// An input to pack may be a stream; it is read to its end.
TEST_F(OddFileTest, PackReadsItsInputFromAFifo)
{
    std::thread writer([&] { writeFileBytes(fifo, randomBytes(300, 4)); });
    const ToolRun result = runBounded({"pack", fifo, font});
    writer.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFileBytes(font), buildContainer(randomBytes(300, 4)));
}

}  // namespace
}  // namespace quillfax
