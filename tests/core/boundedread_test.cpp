// Reading outside data whole: refused by size before a byte is read, a
// stream stopped at the limit, a shortage of memory told with the file's name.

#include "base/BoundedRead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/UserError.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::errorOf;
using test::FaultyFileSystem;
using test::FsStep;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

struct SizeCase {
    const char* name;
    std::size_t fileSize;
    std::size_t limit;
    bool read;  // false: refused as too large
};

class ReadAtMostSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ReadAtMostSize, RefusesByTheSizeBeforeReading)
{
    const SizeCase& c = GetParam();
    TempDir dir;
    const ByteBuffer content = test::randomBytes(c.fileSize, 3);
    dir.write("in", content);
    for (const ReadFrom from : {ReadFrom::RegularFile, ReadFrom::FileOrStream}) {
        FaultyFileSystem fs;
        const auto bytes = readAtMost(dir.file("in"), c.limit, fs, from);
        EXPECT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*bytes, content);
        }
        // Too large by its size: not one byte is read.
        EXPECT_EQ(fs.count(FsStep::Read) + fs.count(FsStep::ReadStream), c.read ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadAtMostSize,
                         testing::Values(SizeCase{"Empty", 0, 10, true},
                                         SizeCase{"Within", 9, 10, true},
                                         SizeCase{"AtTheLimit", 10, 10, true},
                                         SizeCase{"OneByteOver", 11, 10, false},
                                         SizeCase{"FarOver", 100000, 10, false}),
                         CaseName{});

// A stream has no size: it is read one byte past the limit and no further.
TEST(ReadAtMost, StopsAStreamAtTheLimit)
{
    PosixFileSystem fs;
    EXPECT_EQ(readAtMost("/dev/zero", 4096, fs, ReadFrom::FileOrStream), std::nullopt);
}

TEST(ReadAtMost, ReadsAStreamThatEndsWithinTheLimit)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ByteBuffer content = test::randomBytes(70000, 4);
    std::thread writer([&] { dir.write("fifo", content); });
    PosixFileSystem fs;
    const auto bytes = readAtMost(fifo, 70000, fs, ReadFrom::FileOrStream);
    writer.join();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, content);
}

TEST(ReadAtMost, ARegularFileOnlyRefusesAStream)
{
    PosixFileSystem fs;
    EXPECT_EQ(errorOf([&] { readAtMost("/dev/zero", 4096, fs, ReadFrom::RegularFile); }),
              "Cannot open file \"/dev/zero\". It is a character device, not a regular file.");
}

// No memory for the bytes: the error names the file, where a bare
// std::bad_alloc would leave the user with "out of memory" alone.
TEST(ReadAtMost, NoMemoryForTheBytesNamesTheFile)
{
    TempDir dir;
    dir.write("in", test::randomBytes(100, 5));
    for (const ReadFrom from : {ReadFrom::RegularFile, ReadFrom::FileOrStream}) {
        FaultyFileSystem fs;
        fs.failAt(from == ReadFrom::RegularFile ? FsStep::Read : FsStep::ReadStream, 1, ENOMEM);
        const auto error = errorOf([&] { readAtMost(dir.file("in"), 1000, fs, from); });
        EXPECT_EQ(error, "Stream read error: \"" + dir.file("in") + "\": Cannot allocate memory.");
    }
}

}  // namespace
}  // namespace quillfax
