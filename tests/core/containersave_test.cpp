// Saving a font file: what the container adds to the save of base/SafeSave.h
// (whose own tests cover the backup, links and every failing step).

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/SafeSave.h"
#include "pack/Madspack.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::FaultyFileSystem;
using test::randomBytes;
using test::TempDir;
using Bytes = quillfax::ByteBuffer;
using Names = std::vector<std::string>;

// Runs writeContainer on real files in a temporary directory, through a file system that records
// its calls.
class ContainerSaveTest : public testing::Test {
protected:
    TempDir dir;
    FaultyFileSystem fs;
    // Initialised from dir, so dir has to be declared before it.
    std::string name = dir.file("A.FF");
    Names notices;

    // Reads name at the time of the call, which lets a test change the target first.
    void save(const Bytes& unpacked)
    {
        writeContainer(name, unpacked, fs,
                       [this](const std::string& text) { notices.push_back(text); });
    }
};

TEST_F(ContainerSaveTest, WritesTheContainerAndKeepsTheOldFontAsBackup)
{
    const Bytes oldFont = buildContainer(randomBytes(400, 10));
    const Bytes unpacked = randomBytes(420, 12);
    dir.write("A.FF", oldFont);
    save(unpacked);
    EXPECT_EQ(dir.read("A.FF"), buildContainer(unpacked));
    EXPECT_EQ(dir.read("A.FF.bak"), oldFont);
    EXPECT_EQ(readContainer(name, fs), unpacked);
    // The exact listing also proves that no temporary file is left behind.
    EXPECT_EQ(dir.entries(), (Names{"A.FF", "A.FF.bak"}));
    EXPECT_TRUE(notices.empty());
}

TEST_F(ContainerSaveTest, RefusesBadArgumentsBeforeTouchingAFile)
{
    const Bytes oldFont = buildContainer(randomBytes(400, 10));
    dir.write("A.FF", oldFont);
    // Sixteen bytes is one short of what the literal encoder accepts.
    EXPECT_THROW(save(Bytes(16, 0)), std::invalid_argument);
    name = "";
    EXPECT_THROW(save(randomBytes(420, 12)), std::invalid_argument);
    // Covers both refusals: neither reached the file system. The setup through dir is not recorded
    // in fs, or this list would not be empty.
    EXPECT_TRUE(fs.calls().empty());
    EXPECT_EQ(dir.read("A.FF"), oldFont);
}

}  // namespace
}  // namespace quillfax
