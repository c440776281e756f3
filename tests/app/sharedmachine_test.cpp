// quillfax-font on a machine shared with other users: links and names they
// plant in a folder anyone may write to, locks they take on what they may
// only read, a folder the saver may write but not read, fonts the saver may
// not write, and a machine without /proc. Run as root (the test makes the
// other users with setpriv); skipped elsewhere.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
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

namespace fs = std::filesystem;
using Bytes = quillfax::ByteBuffer;
using test::readFileBytes;
using test::ToolRun;
using test::writeFileBytes;

constexpr uid_t kNobody = 65534;
constexpr uid_t kSecondUser = 1001;  // no passwd entry
const std::string kNobodyName = "nobody (user 65534)";

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

Bytes fontBytes(int width) { return buildContainer(encodeFf(test::makeUniformFont(12, width))); }

uid_t ownerOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_uid;
}

class SharedMachineTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root can make the other users";
        }
        ASSERT_EQ(::chmod(files.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
    }

    // Runs the tool as `uid` (0: root itself).
    ToolRun runAs(uid_t uid, const std::vector<std::string>& args) const
    {
        if (uid == 0) {
            return test::runTool(args, scratch.path());
        }
        std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                                      "--regid=" + std::to_string(uid), "--clear-groups",
                                      test::toolPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::runProgram(argv, scratch.path());
    }

    // A folder of `owner` with `mode`, exactly (no umask).
    std::string folder(const std::string& name, uid_t owner, mode_t mode) const
    {
        const std::string path = files.file(name);
        fs::create_directories(path);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    // A file of `owner` with `mode` holding `bytes`.
    static void place(const std::string& path, const Bytes& bytes, uid_t owner, mode_t mode)
    {
        writeFileBytes(path, bytes);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // A symbolic link of `owner`.
    static void plantLink(const std::string& target, const std::string& link, uid_t owner)
    {
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    }

    test::TempDir files;
    test::TempDir scratch;
};

// --- planted links ----------------------------------------------------------

enum class Planted { Dangling, ToAFile, ThroughAChain, OwnLink };

struct PlantedLinkCase {
    const char* name;
    uid_t saver;
    Planted planted;
};

class PlantedLinkTest : public SharedMachineTest,
                        public testing::WithParamInterface<PlantedLinkCase> {};

// In a sticky folder anyone may write to, a link of someone else's is
// followed by no save and no output: the message names the link and its
// owner, and neither the file it leads to nor anything beside it changes.
// The saver's own link is followed, as the kernel does.
TEST_P(PlantedLinkTest, IsFollowedOnlyWhereTheKernelWould)
{
    const PlantedLinkCase& c = GetParam();
    const std::string shared = folder("shared", 0, 01777);
    const std::string victims = folder("victim", c.saver, 0755);
    const std::string victim = victims + "/secret.txt";
    const Bytes secret(100, 0x5E);
    place(victim, secret, c.saver, 0600);
    const std::string input = files.file("in.bin");
    place(input, encodeFf(test::makeUniformFont(12, 4)), 0, 0644);
    const std::string font = files.file("font.FF");
    place(font, fontBytes(5), 0, 0644);

    const std::string out = shared + "/out.FF";
    std::string refused = out;  // the link the message names
    switch (c.planted) {
    case Planted::Dangling: plantLink(victims + "/new.FF", out, kNobody); break;
    case Planted::ToAFile: plantLink(victim, out, kNobody); break;
    case Planted::ThroughAChain:
        // The saver's own link on to one of nobody's.
        plantLink(victim, shared + "/hop", kNobody);
        plantLink("hop", out, c.saver);
        refused = shared + "/hop";
        break;
    case Planted::OwnLink: plantLink(victim, out, c.saver); break;
    }
    const std::set<std::string> sharedBefore = namesIn(shared);

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"pack", input, out}, {"unpack", font, out}}) {
        SCOPED_TRACE(command[0]);
        const ToolRun run = runAs(c.saver, command);
        if (c.planted == Planted::OwnLink) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(readFileBytes(victim), secret);
            place(victim, secret, c.saver, 0600);
            fs::remove(victim + ".bak");
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "quillfax-font: Cannot create file \"" + out +
                               "\". The symbolic link \"" + refused + "\" belongs to " +
                               kNobodyName +
                               ", who is neither you nor the owner of its folder, a folder "
                               "anyone may write to; it is not followed.\n");
        EXPECT_EQ(readFileBytes(victim), secret);
        EXPECT_EQ(namesIn(victims), std::set<std::string>{"secret.txt"});
        EXPECT_EQ(namesIn(shared), sharedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTest,
    testing::Values(PlantedLinkCase{"DanglingAsRoot", 0, Planted::Dangling},
                    PlantedLinkCase{"ToAFileAsRoot", 0, Planted::ToAFile},
                    PlantedLinkCase{"ThroughAChainAsRoot", 0, Planted::ThroughAChain},
                    PlantedLinkCase{"DanglingAsAnotherUser", kSecondUser, Planted::Dangling},
                    PlantedLinkCase{"ToAFileAsAnotherUser", kSecondUser, Planted::ToAFile},
                    PlantedLinkCase{"ThroughAChainAsAnotherUser", kSecondUser,
                                    Planted::ThroughAChain},
                    PlantedLinkCase{"OwnLinkAsRoot", 0, Planted::OwnLink},
                    PlantedLinkCase{"OwnLinkAsAnotherUser", kSecondUser, Planted::OwnLink}),
    test::CaseName{});

// --- locks and names of other users -----------------------------------------

// A child that, as nobody, takes every lock it can on what it may only read
// (the folder and the font) and holds them until killed.
class ReaderHoldingLocks {
public:
    ReaderHoldingLocks(const std::string& folder, const std::string& font)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0) {
                ::_exit(2);
            }
            for (const std::string& name : {folder, font, lockNameFor(font)}) {
                const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    ::flock(fd, LOCK_EX);
                    struct flock range = {};
                    range.l_type = F_RDLCK;
                    ::fcntl(fd, F_SETLK, &range);
                }
            }
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
    }
    ~ReaderHoldingLocks()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ReaderHoldingLocks(const ReaderHoldingLocks&) = delete;
    ReaderHoldingLocks& operator=(const ReaderHoldingLocks&) = delete;

private:
    pid_t pid_ = -1;
};

TEST_F(SharedMachineTest, AReaderHoldingLocksDoesNotHoldASaveUp)
{
    const std::string home = folder("home", kSecondUser, 0755);
    const std::string font = home + "/A.FF";
    place(font, fontBytes(5), kSecondUser, 0644);
    const ReaderHoldingLocks reader(home, font);

    const auto started = std::chrono::steady_clock::now();
    const ToolRun run = runAs(kSecondUser, {"edit", font, "A", "width=3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(readFileBytes(font + ".bak"), fontBytes(5));
    EXPECT_EQ(namesIn(home), (std::set<std::string>{"A.FF", "A.FF.bak"}));
}

// Every name a save uses beside the font, taken by nobody in a shared
// folder: a file, a link to the saver's own file, and a lock file anyone may
// open. The save goes on and leaves them as they are.
TEST_F(SharedMachineTest, NamesPlantedBesideTheFontNeitherBlockNorRedirectIt)
{
    const std::string shared = folder("shared", 0, 01777);
    const std::string font = shared + "/A.FF";
    place(font, fontBytes(5), kSecondUser, 0644);
    const std::string victim = folder("home", kSecondUser, 0755) + "/own.txt";
    place(victim, Bytes(10, 0x44), kSecondUser, 0644);
    place(temporaryNameFor(font), Bytes(3, 0x11), kNobody, 0666);
    plantLink(victim, temporaryNameFor(font, "old"), kNobody);
    place(lockNameFor(font), {}, kNobody, 0666);
    const std::set<std::string> planted = namesIn(shared);

    const ToolRun run = runAs(kSecondUser, {"edit", font, "A", "width=3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(font + ".bak"), fontBytes(5));
    EXPECT_NE(readFileBytes(font), fontBytes(5));
    std::set<std::string> expected = planted;
    expected.insert("A.FF.bak");
    EXPECT_EQ(namesIn(shared), expected);
    EXPECT_EQ(readFileBytes(temporaryNameFor(font)), Bytes(3, 0x11));
    EXPECT_EQ(readFileBytes(victim), Bytes(10, 0x44));
    EXPECT_EQ(ownerOf(lockNameFor(font)), kNobody);
}

// A folder the saver may write but not read: the save takes the name and
// says that the folder could not be synced; two saves at once still take
// turns, so no edit is lost and none is reported failed that was made.
TEST_F(SharedMachineTest, AWriteOnlyFolderSavesAndSerialises)
{
    const std::string drop = folder("drop", kSecondUser, 0300);
    const std::string font = drop + "/A.FF";
    place(font, fontBytes(5), kSecondUser, 0644);

    const ToolRun run = runAs(kSecondUser, {"edit", font, "A", "width=3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "quillfax-font: warning: " +
                           folderNotSyncedMessage(font, "Permission denied") + "\n");
    EXPECT_EQ(readFileBytes(font + ".bak"), fontBytes(5));

    PosixFileSystem real;
    int lost = 0;
    for (int round = 0; round < 20; ++round) {
        place(font, fontBytes(5), kSecondUser, 0644);
        const auto editAs = [&](const char* glyph) {
            return std::vector<std::string>{
                "/usr/bin/setpriv", "--reuid=1001", "--regid=1001", "--clear-groups",
                test::toolPath(),   "edit",         font,           glyph,
                "width=3"};
        };
        const std::vector<ToolRun> runs =
            test::runProgramsTogether({editAs("A"), editAs("C")}, scratch.path());
        const Ttipofont1 now = openFontFile(font, real).font;
        for (std::size_t k = 0; k < 2; ++k) {
            const int glyph = k == 0 ? 64 : 66;
            const bool changed = glyphAt(now, glyph).width == 3;
            if (runs[k].exitCode == 0 ? !changed : changed) {
                ++lost;
            }
        }
    }
    EXPECT_EQ(lost, 0);
}

// --- read-only fonts ----------------------------------------------------------

struct ReadOnlyCase {
    const char* name;
    uid_t saver;
    uid_t owner;
    mode_t mode;
    bool saves;
};

class ReadOnlyFontTest : public SharedMachineTest,
                         public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFontTest, StaysReadOnly)
{
    const ReadOnlyCase& c = GetParam();
    const std::string home = folder("home", c.saver, 0755);
    const std::string font = home + "/A.FF";
    const std::string input = home + "/in.bin";
    place(input, encodeFf(test::makeUniformFont(12, 4)), c.saver, 0644);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"resave", font},
                                                    {"edit", font, "A", "width=3"},
                                                    {"pack", input, font}}) {
        SCOPED_TRACE(command[0]);
        fs::remove(font + ".bak");
        // Bytes after the glyphs, which every save drops, so that resave changes the file too.
        Bytes withExtra = encodeFf(test::makeUniformFont(12, 5));
        withExtra.push_back(0);
        place(font, buildContainer(withExtra), c.owner, c.mode);
        const Bytes before = readFileBytes(font);

        const ToolRun run = runAs(c.saver, command);
        if (c.saves) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(readFileBytes(font), before);
            EXPECT_EQ(readFileBytes(font + ".bak"), before);
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "quillfax-font: " + font + " is read-only\n");
            EXPECT_EQ(readFileBytes(font), before);
            EXPECT_EQ(namesIn(home), (std::set<std::string>{"A.FF", "in.bin"}));
        }
        struct stat st = {};
        ASSERT_EQ(::stat(font.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, ReadOnlyFontTest,
    testing::Values(ReadOnlyCase{"OwnFontOfMode444", kSecondUser, kSecondUser, 0444, false},
                    ReadOnlyCase{"AnotherUsersFontInOwnFolder", kSecondUser, 0, 0644, false},
                    ReadOnlyCase{"RootMayWriteAnything", 0, 0, 0444, true}),
    test::CaseName{});

// --- no /proc -----------------------------------------------------------------

// The permissions of a new font follow the umask, read from nowhere but the
// system: here /proc is hidden under an empty tmpfs.
TEST_F(SharedMachineTest, TheUmaskIsHonouredWithoutProc)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a tool built with the sanitizers needs /proc itself";
#endif
    const std::string input = files.file("in.bin");
    writeFileBytes(input, encodeFf(test::makeUniformFont(12, 4)));
    const std::string font = files.file("new.FF");
    const ToolRun run = test::runProgram(
        {"/usr/bin/unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
         "mount -t tmpfs none /proc && umask 077 && exec \"$0\" pack \"$1\" \"$2\"",
         test::toolPath(), input, font},
        scratch.path());
    if (run.exitCode != 0 && !fs::exists(font)) {
        GTEST_SKIP() << "no mount namespace here: " << run.err;
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat st = {};
    ASSERT_EQ(::stat(font.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillfax
