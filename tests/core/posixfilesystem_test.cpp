/*
 * Runs the POSIX file system class against real files, links, FIFOs and devices, so the expected
 * results come from the kernel and not from a fake. The fixture gives each test a folder and a
 * file system object; a test prepares names through the folder or raw system calls, acts through
 * the object, and reads the outcome back from the folder. Failures arrive in two ways: as errors
 * whose text errorOf returns, or as an error code, in some calls beside a null handle. A handle is
 * written first and committed last, because it takes no writes after that. Several tests rely on
 * Linux paths such as /proc/self/fd and /dev/full, and the end of the lock test runs only as root.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::errorOf;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Follows links and keeps only the nine permission bits. The struct starts zeroed, so a failed
// stat is reported as a test failure and yields mode 0 instead of an undefined value.
mode_t modeOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// GoogleTest builds a new fixture object for each test, so tests can reuse names such as "f"
// without seeing each other's files.
class PosixFileSystemTest : public testing::Test {
protected:
    TempDir dir;
    PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, ReadsAtMostMaxBytes)
{
    dir.write("f", "0123456789");
    EXPECT_EQ(fs.read(dir.file("f"), 100), bytesOf("0123456789"));
    // A limit equal to the size is the boundary: all ten bytes come back, with neither a cut nor
    // an error.
    EXPECT_EQ(fs.read(dir.file("f"), 10), bytesOf("0123456789"));
    EXPECT_EQ(fs.read(dir.file("f"), 4), bytesOf("0123"));
    EXPECT_EQ(fs.read(dir.file("f"), 0), Bytes{});
    dir.write("empty", "");
    EXPECT_EQ(fs.read(dir.file("empty"), 100), Bytes{});
}

// A reader that took its length from stat would return nothing here, so read has to go on until
// the end of the data or the limit.
TEST_F(PosixFileSystemTest, ReadsFilesThatHaveNoSize)
{
    // /proc files report size 0 and still have content.
    EXPECT_FALSE(fs.read("/proc/self/status", 1 << 20).empty());
}

TEST_F(PosixFileSystemTest, ReadFailuresNameTheFileAndReason)
{
    const std::string missing = dir.file("missing");
    EXPECT_EQ(errorOf([&] { fs.read(missing, 10); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
    // Linux lets a folder be opened read-only and refuses only the read itself, yet the caller
    // must get the same "Cannot open file" form.
    EXPECT_EQ(errorOf([&] { fs.read(dir.path(), 10); }),
              "Cannot open file \"" + dir.path() + "\". Is a directory");
}

TEST_F(PosixFileSystemTest, IsFileOnlyForRegularFiles)
{
    dir.write("f", "x");
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("f"), dir.file("link"));
    EXPECT_TRUE(fs.isFile(dir.file("f")));
    EXPECT_TRUE(fs.isFile(dir.file("link")));
    EXPECT_FALSE(fs.isFile(dir.file("sub")));
    EXPECT_FALSE(fs.isFile(dir.file("missing")));
    // Links are followed to a regular file, but existing is not enough: a device exists and still
    // does not count.
    EXPECT_FALSE(fs.isFile("/dev/null"));
}

TEST_F(PosixFileSystemTest, CreateReplacesAnyContent)
{
    // The old text is longer than the new one, so a create that did not empty the file would leave
    // "new content" behind it, not "new".
    dir.write("f", "old content");
    auto file = fs.create(dir.file("f"));
    file->write(bytesOf("new"));
    file->commit();
    EXPECT_EQ(dir.read("f"), bytesOf("new"));

    fs.create(dir.file("g"))->commit();
    EXPECT_EQ(dir.read("g"), Bytes{});
}

// Writes continue where the last one ended and nothing is truncated: A lands on offset 0, B on
// offset 1, and 345 stays, giving AB345.
TEST_F(PosixFileSystemTest, OpenForOverwriteKeepsTheRest)
{
    dir.write("f", "12345");
    std::error_code error;
    auto file = fs.openForOverwrite(dir.file("f"), error);
    ASSERT_NE(file, nullptr) << error.message();
    file->write(bytesOf("A"));
    file->write(bytesOf("B"));
    file->commit();
    EXPECT_EQ(dir.read("f"), bytesOf("AB345"));
}

TEST_F(PosixFileSystemTest, OpenForOverwriteNeverCreates)
{
    const std::string missing = dir.file("missing");
    std::error_code error;
    EXPECT_EQ(fs.openForOverwrite(missing, error), nullptr);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // The null handle alone would not show an empty file made by accident, so the folder is
    // checked as well.
    EXPECT_FALSE(dir.exists("missing"));
}

TEST_F(PosixFileSystemTest, CreateInMissingFolderNamesFileAndReason)
{
    const std::string path = dir.file("no/such.FF");
    EXPECT_EQ(errorOf([&] { fs.create(path); }),
              "Cannot create file \"" + path + "\". No such file or directory");
    std::error_code error;
    // The first path is the file to make, the second the one it stands for. Unlike create, which
    // throws, this call reports through the error code and a null result.
    EXPECT_EQ(fs.createNew(path, path, error), nullptr);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// The file system's reason and the file's name come with the given text.
TEST_F(PosixFileSystemTest, WriteToFullDeviceNamesFileAndReason)
{
    // /dev/full opens normally and fails writes with ENOSPC, which puts the error in the write and
    // not in the open.
    auto file = fs.openStream("/dev/full");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(errorOf([&] { file->write(bytesOf("x")); }),
              "Stream write error: \"/dev/full\": No space left on device.");
}

// After a commit the handle has no usable descriptor, so both a further write and a second commit
// fail with EBADF. Commit is therefore called once for each handle.
TEST_F(PosixFileSystemTest, WritingAfterCommitIsAWriteError)
{
    const std::string path = dir.file("f");
    auto file = fs.create(path);
    file->commit();
    const std::string error = "Stream write error: \"" + path + "\": Bad file descriptor.";
    EXPECT_EQ(errorOf([&] { file->write(bytesOf("x")); }), error);
    EXPECT_EQ(errorOf([&] { file->commit(); }), error);
}

TEST_F(PosixFileSystemTest, DroppedFileKeepsWhatWasWritten)
{
    // The handle is a temporary destroyed at the end of this statement, with no commit. Dropping
    // it is not a rollback: callers that need all or nothing must write under another name first.
    fs.create(dir.file("f"))->write(bytesOf("partial"));
    EXPECT_EQ(dir.read("f"), bytesOf("partial"));
}

// The kernel may accept only part of a big write, so 3 MiB (3145728 bytes) checks that the rest
// follows.
TEST_F(PosixFileSystemTest, LargeWriteIsStoredWhole)
{
    Bytes big(3 << 20);
    for (std::size_t i = 0; i < big.size(); ++i) {
        // The pattern runs through all 256 byte values before it repeats, for example i = 37 gives
        // 259, stored as 3. A piece lost or shifted by anything but a multiple of 256 shows up.
        big[i] = static_cast<std::uint8_t>(i * 7);
    }
    auto file = fs.create(dir.file("big"));
    file->write(big);
    file->commit();
    // The limit is one above the size, so a stray extra byte would be read and break the
    // comparison.
    EXPECT_EQ(fs.read(dir.file("big"), big.size() + 1), big);
}

// A new file standing in for another takes its permissions, and its write
// errors name the file it stands for.
TEST_F(PosixFileSystemTest, CreateNewTakesOverFromTheFileItStandsFor)
{
    dir.write("A.FF", "font");
    // 0604 differs from the 0644 that a plain 0666 gets under the common umask 022, so a match
    // shows that the mode came from A.FF.
    ASSERT_EQ(::chmod(dir.file("A.FF").c_str(), 0604), 0);
    std::error_code error;
    auto file = fs.createNew(dir.file(".new"), dir.file("A.FF"), error);
    ASSERT_NE(file, nullptr) << error.message();
    EXPECT_EQ(modeOf(dir.file(".new")), 0604u);
    file->write(bytesOf("data"));
    file->commit();
    EXPECT_EQ(dir.read(".new"), bytesOf("data"));
    EXPECT_EQ(dir.read("A.FF"), bytesOf("font"));
    // A second commit is the simplest way to provoke an error on this handle; the message must
    // show A.FF, the name a user knows, and not .new.
    EXPECT_EQ(errorOf([&] { file->commit(); }),
              "Stream write error: \"" + dir.file("A.FF") + "\": Bad file descriptor.");
}

// Nothing under the name may exist, so no link there is ever followed.
TEST_F(PosixFileSystemTest, CreateNewNeverOpensAnExistingName)
{
    dir.write("victim", "keep");
    dir.write("taken", "old");
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    // An open that creates without demanding a new name would follow this link and make "nowhere",
    // which the last check would find.
    ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
    for (const char* name : {"taken", "link", "dangling"}) {
        std::error_code error;
        EXPECT_EQ(fs.createNew(dir.file(name), dir.file(name), error), nullptr) << name;
        EXPECT_EQ(error, std::errc::file_exists) << name;
    }
    EXPECT_EQ(dir.read("victim"), bytesOf("keep"));
    EXPECT_EQ(dir.read("taken"), bytesOf("old"));
    EXPECT_FALSE(dir.exists("nowhere"));
}

// create and openForOverwrite write the name itself, never through a link.
TEST_F(PosixFileSystemTest, WritesNeverFollowALink)
{
    dir.write("victim", "keep");
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), link.c_str()), 0);
    // This is the text of ELOOP, which an open that refuses links gives for a single link too; no
    // real loop exists here.
    const std::string loop = "Too many levels of symbolic links";
    EXPECT_EQ(errorOf([&] { fs.create(link); }), "Cannot create file \"" + link + "\". " + loop);
    std::error_code error;
    EXPECT_EQ(fs.openForOverwrite(link, error), nullptr);
    EXPECT_EQ(error.message(), loop);
    EXPECT_EQ(dir.read("victim"), bytesOf("keep"));
}

TEST_F(PosixFileSystemTest, LinkGivesASecondNameAndNeverReplaces)
{
    dir.write("a", "A");
    dir.write("b", "B");
    // A false error code means success here, as it does for replace and syncFolderOf below.
    EXPECT_FALSE(fs.link(dir.file("a"), dir.file("second")));
    EXPECT_EQ(dir.read("second"), bytesOf("A"));
    EXPECT_EQ(fs.link(dir.file("a"), dir.file("b")), std::errc::file_exists);
    EXPECT_EQ(dir.read("b"), bytesOf("B"));
    EXPECT_EQ(fs.link(dir.file("missing"), dir.file("c")), std::errc::no_such_file_or_directory);
}

TEST_F(PosixFileSystemTest, RemoveTellsWhetherItRemoved)
{
    dir.write("f", "x");
    EXPECT_TRUE(fs.remove(dir.file("f")));
    // A name that is already gone is an ordinary false result, not an error.
    EXPECT_FALSE(fs.remove(dir.file("f")));
}

TEST_F(PosixFileSystemTest, ReplaceOverwritesTheTarget)
{
    dir.write("new", "N");
    dir.write("old", "O");
    EXPECT_FALSE(fs.replace(dir.file("new"), dir.file("old")));
    // Only "old" remains: the source name disappears with the rename, so no second copy is left to
    // clean up.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"old"});
    EXPECT_EQ(dir.read("old"), bytesOf("N"));
    EXPECT_EQ(fs.replace(dir.file("missing"), dir.file("old")),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(dir.read("old"), bytesOf("N"));
}

TEST_F(PosixFileSystemTest, SyncsTheFolderOfAnyName)
{
    EXPECT_FALSE(fs.syncFolderOf(dir.file("A.FF")));
    // A name without a slash belongs to the current folder, and "/A.FF" to the root. The named
    // file need not exist, only its folder.
    EXPECT_FALSE(fs.syncFolderOf("A.FF"));
    EXPECT_FALSE(fs.syncFolderOf("/A.FF"));
    EXPECT_EQ(fs.syncFolderOf(dir.file("no/A.FF")), std::errc::no_such_file_or_directory);
}

struct ResolveCase {
    const char* name;
    // Made in the order given. A link may name something that does not exist yet, so the order
    // within a chain does not matter.
    std::vector<std::pair<std::string, std::string>> links;  // name, what it holds
    std::string start;
    std::string expected;  // "DIR/" stands for the test folder
};

class ResolveLinksTest : public PosixFileSystemTest,
                         public testing::WithParamInterface<ResolveCase> {};

// A relative target counts from the folder of the link that holds it. In Chain, L leads to
// DIR/sub/M, which holds B.FF, so the result is DIR/sub/B.FF and not DIR/B.FF. The path is not
// tidied, hence DIR/sub/../A.FF, and the final name need not exist.
TEST_P(ResolveLinksTest, FollowsTheChainFromEachLinksFolder)
{
    const ResolveCase& c = GetParam();
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    for (const auto& [name, holds] : c.links) {
        // The folder's path is known only at run time, so the table writes "DIR/" for it:
        // "DIR/sub/A.FF" loses its first four characters and becomes the absolute path of
        // sub/A.FF. Other targets are stored as they stand and stay relative.
        const std::string target = holds.rfind("DIR/", 0) == 0 ? dir.file(holds.substr(4)) : holds;
        ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0);
    }
    const std::string expected =
        c.expected.rfind("DIR/", 0) == 0 ? dir.file(c.expected.substr(4)) : c.expected;
    EXPECT_EQ(fs.resolveLinks(dir.file(c.start)), expected);
    // In each case that has links the start is itself one, so an empty list is the only case where
    // isLink must be false.
    EXPECT_EQ(fs.isLink(dir.file(c.start)), !c.links.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ResolveLinksTest,
    testing::Values(ResolveCase{"NoLink", {}, "A.FF", "DIR/A.FF"},
                    ResolveCase{"Relative", {{"L", "sub/A.FF"}}, "L", "DIR/sub/A.FF"},
                    ResolveCase{
                        "FromSubfolder", {{"sub/L", "../A.FF"}}, "sub/L", "DIR/sub/../A.FF"},
                    ResolveCase{"Absolute", {{"L", "DIR/sub/A.FF"}}, "L", "DIR/sub/A.FF"},
                    ResolveCase{"Chain", {{"L", "sub/M"}, {"sub/M", "B.FF"}}, "L", "DIR/sub/B.FF"},
                    ResolveCase{"Dangling", {{"L", "gone.FF"}}, "L", "DIR/gone.FF"}),
    CaseName{});

// The size comes from the file system, so a huge file is never read for it.
TEST_F(PosixFileSystemTest, FileSizeOfRegularFilesOnly)
{
    dir.write("f", "12345");
    EXPECT_EQ(fs.fileSize(dir.file("f")), 5u);
    // Truncate grows the file without writing data. The size lies above 2147483647, so a signed
    // 32-bit size would come out wrong.
    ASSERT_EQ(::truncate(dir.file("f").c_str(), 3'000'000'000), 0);
    EXPECT_EQ(fs.fileSize(dir.file("f")), 3'000'000'000u);
    // No value, rather than 0, keeps these apart from an empty regular file.
    EXPECT_EQ(fs.fileSize(dir.path()), std::nullopt);
    EXPECT_EQ(fs.fileSize(dir.file("missing")), std::nullopt);
    EXPECT_EQ(fs.fileSize("/dev/zero"), std::nullopt);
}

// The iterator's own descriptor is counted too. It adds the same one to each call, so only the
// comparison of two counts has meaning.
std::size_t openDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator{}));
}

TEST_F(PosixFileSystemTest, ClosesEveryFileOnEveryPath)
{
    dir.write("f", "content");
    const std::size_t before = openDescriptors();
    for (int round = 0; round < 3; ++round) {
        fs.read(dir.file("f"), 100);
        errorOf([&] { fs.read(dir.file("missing"), 100); });
        errorOf([&] { fs.read(dir.path(), 100); });
        fs.create(dir.file("g"))->write(bytesOf("dropped without commit"));
        std::error_code error;
        // The line before left "g" in place, so this handle is not null and can be used unchecked.
        fs.openForOverwrite(dir.file("g"), error)->commit();
        errorOf([&] { fs.openStream("/dev/full")->write(bytesOf("x")); });
        fs.createNew(dir.file("t"), dir.file("f"), error)->write(bytesOf("t"));
        // "t" still exists, so this takes the failing path. The remove after it lets the next
        // round's first createNew succeed, whose result is used without a null check.
        fs.createNew(dir.file("t"), dir.file("f"), error);
        fs.remove(dir.file("t"));
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PosixFileSystemTest, KindOfFollowsLinksAndTellsEachKind)
{
    dir.write("f", "x");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("f", dir.file("to-f").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    // The link names itself, so following it never ends; that is told apart from a dangling link,
    // which counts as missing.
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    const std::vector<std::pair<std::string, FileKind>> cases{
        {dir.file("f"), FileKind::Regular},        {dir.file("to-f"), FileKind::Regular},
        {dir.path(), FileKind::Directory},         {dir.file("fifo"), FileKind::Fifo},
        {"/dev/null", FileKind::CharDevice},       {dir.file("missing"), FileKind::Missing},
        {dir.file("dangling"), FileKind::Missing}, {dir.file("loop"), FileKind::LinkLoop}};
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(fs.kindOf(path), kind) << path;
    }
}

// A FIFO with no writer would hold a plain open for ever; read refuses it at once.
TEST_F(PosixFileSystemTest, ReadRefusesAFifoWithoutWaiting)
{
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // If this test hangs instead of failing, the open is waiting for a writer.
    EXPECT_EQ(errorOf([&] { fs.read(fifo, 100); }),
              "Cannot open file \"" + fifo + "\". It is a FIFO, not a regular file.");
    EXPECT_EQ(errorOf([&] { fs.read("/dev/null", 100); }),
              "Cannot open file \"/dev/null\". It is a character device, not a regular file.");
    EXPECT_EQ(fs.readStream("/dev/null", 100), Bytes{});
}

TEST_F(PosixFileSystemTest, ReserveKeepsTheContentAndCutToShortens)
{
    dir.write("f", "0123456789");
    std::error_code error;
    auto file = fs.openForOverwrite(dir.file("f"), error);
    ASSERT_NE(file, nullptr);
    // Reserving 1 MiB must not change the visible length, or the next read would return zeros
    // after the ten bytes.
    EXPECT_FALSE(file->reserve(1 << 20));
    EXPECT_EQ(dir.read("f"), bytesOf("0123456789"));
    file->write(bytesOf("ab"));
    // Writing "ab" over ten bytes leaves "23456789" behind it; the cut to 2 removes that tail.
    file->cutTo(2);
    file->commit();
    EXPECT_EQ(dir.read("f"), bytesOf("ab"));
}

// Each open takes only its kind: overwriting a regular file, streaming to a
// FIFO or device; the other kind is turned away with nothing written.
TEST_F(PosixFileSystemTest, OpensTakeOnlyTheirKindOfFile)
{
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::error_code error;
    EXPECT_EQ(fs.openForOverwrite(dir.file("fifo"), error), nullptr);
    // Only the presence of an error is checked, not which one.
    EXPECT_TRUE(error);

    dir.write("f", "keep");
    // A regular file gives null without an exception, while a missing one throws, so a caller can
    // fall back to another way of writing only in the first case.
    EXPECT_EQ(fs.openStream(dir.file("f")), nullptr);
    EXPECT_EQ(dir.read("f"), bytesOf("keep"));
    const std::string missing = dir.file("missing");
    EXPECT_EQ(errorOf([&] { fs.openStream(missing); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
}

// One lock a file: a second taker waits, then is told another holds it;
// the lock goes with its holder.
TEST_F(PosixFileSystemTest, SaveLockIsExclusiveUntilReleased)
{
    const std::string font = dir.file("A.FF");
    std::error_code error;
    // The font itself does not exist here: the lock depends on its folder and name only.
    auto first = fs.lockSavesOf(font, std::chrono::milliseconds(0), error);
    ASSERT_NE(first, nullptr) << error.message();

    // A second object in the same process must be refused too, which locks owned by the process as
    // a whole would not do.
    PosixFileSystem other;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(other.lockSavesOf(font, std::chrono::milliseconds(100), error), nullptr);
    EXPECT_EQ(error, std::errc::operation_would_block);
    // Only the lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));

    // The lock file beside the font goes with the last holder.
    EXPECT_TRUE(std::filesystem::exists(lockNameFor(font)));
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(lockNameFor(font)));
    // The handle is a temporary, so this lock is released again at the end of the statement.
    EXPECT_NE(other.lockSavesOf(font, std::chrono::milliseconds(0), error), nullptr);
    EXPECT_EQ(other.lockSavesOf(dir.file("no/such/A.FF"), std::chrono::milliseconds(0), error),
              nullptr);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// The lock file opens only to those who may write the font (its mode follows
// the font's write bits), and one made by a user who may not write the font
// is not waited for, even while that user holds it.
TEST_F(PosixFileSystemTest, SaveLockIsOnlyForThoseWhoMayWrite)
{
    const std::string font = dir.file("A.FF");
    dir.write("A.FF", "x");
    // Group and others get read and write only where the font gives them write: 0664 becomes 0660,
    // while 0644 becomes 0600. The owner keeps 6 even for a read-only font, so 0444 also gives
    // 0600.
    for (const auto& [fontMode, lockMode] : std::vector<std::pair<mode_t, mode_t>>{
             {0644, 0600}, {0664, 0660}, {0666, 0666}, {0444, 0600}}) {
        // The mode is printed in decimal, so 0644 shows up as 420 in a failure.
        SCOPED_TRACE(fontMode);
        ASSERT_EQ(::chmod(font.c_str(), fontMode), 0);
        std::error_code error;
        // Released at the end of each round, which removes the lock file; the next round then
        // makes a new one with its own mode.
        const auto lock = fs.lockSavesOf(font, std::chrono::milliseconds(0), error);
        ASSERT_NE(lock, nullptr) << error.message();
        struct stat st = {};
        ASSERT_EQ(::stat(lockNameFor(font).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, lockMode);
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a lock file of another user";
    }
    ASSERT_EQ(::chmod(font.c_str(), 0644), 0);
    // O_EXCL also confirms that the loop above left no lock file behind.
    const int planted = ::open(lockNameFor(font).c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(planted, 0);
    // With the font at 0644 and owned by root, this user may only read it, so its lock file must
    // not count.
    ASSERT_EQ(::fchown(planted, 65534, 65534), 0);
    ASSERT_EQ(::flock(planted, LOCK_EX), 0);
    std::error_code error;
    // The planted lock is still held and the wait is zero, so success here means that the foreign
    // file was passed over, not waited out.
    EXPECT_NE(fs.lockSavesOf(font, std::chrono::milliseconds(0), error), nullptr)
        << error.message();
    ::close(planted);
}

}  // namespace
}  // namespace quillfax
