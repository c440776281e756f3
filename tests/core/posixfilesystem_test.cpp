#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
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

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

class PosixFileSystemTest : public testing::Test {
protected:
    TempDir dir;
    PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, ReadsAtMostMaxBytes)
{
    dir.write("f", "0123456789");
    EXPECT_EQ(fs.read(dir.file("f"), 100), bytesOf("0123456789"));
    EXPECT_EQ(fs.read(dir.file("f"), 10), bytesOf("0123456789"));
    EXPECT_EQ(fs.read(dir.file("f"), 4), bytesOf("0123"));
    EXPECT_EQ(fs.read(dir.file("f"), 0), Bytes{});
    dir.write("empty", "");
    EXPECT_EQ(fs.read(dir.file("empty"), 100), Bytes{});
}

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
    EXPECT_FALSE(fs.isFile("/dev/null"));
}

TEST_F(PosixFileSystemTest, CreateReplacesAnyContent)
{
    dir.write("f", "old content");
    auto file = fs.create(dir.file("f"));
    file->write(bytesOf("new"));
    file->commit();
    EXPECT_EQ(dir.read("f"), bytesOf("new"));

    fs.create(dir.file("g"))->commit();
    EXPECT_EQ(dir.read("g"), Bytes{});
}

TEST_F(PosixFileSystemTest, OpenForOverwriteKeepsTheRest)
{
    dir.write("f", "12345");
    auto file = fs.openForOverwrite(dir.file("f"));
    file->write(bytesOf("A"));
    file->write(bytesOf("B"));
    file->commit();
    EXPECT_EQ(dir.read("f"), bytesOf("AB345"));
}

TEST_F(PosixFileSystemTest, OpenForOverwriteNeverCreates)
{
    const std::string missing = dir.file("missing");
    EXPECT_EQ(errorOf([&] { fs.openForOverwrite(missing); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_FALSE(dir.exists("missing"));
}

TEST_F(PosixFileSystemTest, CreateInMissingFolderNamesFileAndReason)
{
    const std::string path = dir.file("no/such.FF");
    EXPECT_EQ(errorOf([&] { fs.create(path); }),
              "Cannot create file \"" + path + "\". No such file or directory");
    std::string temp;
    EXPECT_EQ(errorOf([&] { fs.createTemporary(path, temp); }),
              "Cannot create file \"" + path + "\". No such file or directory");
}

TEST_F(PosixFileSystemTest, WriteToFullDeviceIsAWriteError)
{
    auto file = fs.openForOverwrite("/dev/full");
    EXPECT_EQ(errorOf([&] { file->write(bytesOf("x")); }), "Stream write error");
}

TEST_F(PosixFileSystemTest, WritingAfterCommitIsAWriteError)
{
    auto file = fs.create(dir.file("f"));
    file->commit();
    EXPECT_EQ(errorOf([&] { file->write(bytesOf("x")); }), "Stream write error");
    EXPECT_EQ(errorOf([&] { file->commit(); }), "Stream write error");
}

TEST_F(PosixFileSystemTest, DroppedFileKeepsWhatWasWritten)
{
    fs.create(dir.file("f"))->write(bytesOf("partial"));
    EXPECT_EQ(dir.read("f"), bytesOf("partial"));
}

TEST_F(PosixFileSystemTest, LargeWriteIsStoredWhole)
{
    Bytes big(3 << 20);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 7);
    }
    auto file = fs.create(dir.file("big"));
    file->write(big);
    file->commit();
    EXPECT_EQ(fs.read(dir.file("big"), big.size() + 1), big);
}

TEST_F(PosixFileSystemTest, TemporaryFilesAreHiddenBesideTheTarget)
{
    dir.write("A.FF", "font");
    ASSERT_EQ(::chmod(dir.file("A.FF").c_str(), 0604), 0);
    std::string first;
    std::string second;
    auto a = fs.createTemporary(dir.file("A.FF"), first);
    auto b = fs.createTemporary(dir.file("A.FF"), second);
    EXPECT_NE(first, second);
    for (const std::string& temp : {first, second}) {
        EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(dir.path()));
        EXPECT_EQ(std::filesystem::path(temp).filename().string().rfind(".A.FF.", 0), 0u) << temp;
        EXPECT_EQ(fs.read(temp, 10), Bytes{});
        EXPECT_EQ(modeOf(temp), 0604u);
    }
    a->write(bytesOf("data"));
    a->commit();
    EXPECT_EQ(fs.read(first, 10), bytesOf("data"));
    EXPECT_EQ(dir.read("A.FF"), bytesOf("font"));
}

TEST_F(PosixFileSystemTest, TemporaryFileForARelativeName)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::string temp;
    fs.createTemporary("A.FF", temp)->commit();
    std::filesystem::current_path(previous);
    EXPECT_EQ(temp.rfind(".A.FF.", 0), 0u) << temp;
    EXPECT_TRUE(dir.exists(temp));
}

using RenameFunction =
    std::function<bool(PosixFileSystem&, const std::string&, const std::string&)>;

struct RenameVariant {
    const char* name;
    RenameFunction rename;
};

class NoReplaceRename : public PosixFileSystemTest,
                        public testing::WithParamInterface<RenameVariant> {
protected:
    bool rename(const std::string& from, const std::string& to)
    {
        return GetParam().rename(fs, dir.file(from), dir.file(to));
    }
};

TEST_P(NoReplaceRename, MovesToAFreeName)
{
    dir.write("a", "A");
    EXPECT_TRUE(rename("a", "b"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"b"});
    EXPECT_EQ(dir.read("b"), bytesOf("A"));
}

TEST_P(NoReplaceRename, NeverReplacesAnExistingFile)
{
    dir.write("a", "A");
    dir.write("b", "B");
    EXPECT_FALSE(rename("a", "b"));
    EXPECT_EQ(dir.read("a"), bytesOf("A"));
    EXPECT_EQ(dir.read("b"), bytesOf("B"));
}

TEST_P(NoReplaceRename, FailsWithoutASource)
{
    EXPECT_FALSE(rename("missing", "b"));
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NoReplaceRename,
    testing::Values(
        RenameVariant{"Kernel", [](PosixFileSystem& fs, const std::string& from,
                                   const std::string& to) { return fs.renameNoReplace(from, to); }},
        RenameVariant{"LinkFallback",
                      [](PosixFileSystem&, const std::string& from, const std::string& to) {
                          return renameNoReplaceByLink(from, to);
                      }}),
    CaseName{});

TEST_F(PosixFileSystemTest, RemoveTellsWhetherItRemoved)
{
    dir.write("f", "x");
    EXPECT_TRUE(fs.remove(dir.file("f")));
    EXPECT_FALSE(fs.remove(dir.file("f")));
}

TEST_F(PosixFileSystemTest, ReplaceOverwritesTheTarget)
{
    dir.write("new", "N");
    dir.write("old", "O");
    fs.replace(dir.file("new"), dir.file("old"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"old"});
    EXPECT_EQ(dir.read("old"), bytesOf("N"));

    const std::string target = dir.file("old");
    EXPECT_EQ(errorOf([&] { fs.replace(dir.file("missing"), target); }),
              "Cannot create file \"" + target + "\". No such file or directory");
    EXPECT_EQ(dir.read("old"), bytesOf("N"));
}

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
        fs.openForOverwrite(dir.file("g"))->commit();
        errorOf([&] { fs.openForOverwrite("/dev/full")->write(bytesOf("x")); });
        std::string temp;
        fs.createTemporary(dir.file("f"), temp)->write(bytesOf("t"));
        fs.remove(temp);
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace quillfax
