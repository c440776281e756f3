// A power cut before each step of a save: an ext4 image on a loop device is
// shut down without flushing its journal (nothing more reaches the "disk")
// just before the save's n-th file call, then mounted again. The font holds
// its old or its new bytes, never nothing or a mix, its backup is a whole
// earlier font, and the key map is the old one or the new one, never empty.
// Runs as root where loop devices are allowed; on CI a skip is a failure.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "charcodes/KeyMapFile.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::FaultyFileSystem;
using test::FsStep;

// The ext4 shutdown request and its "drop the journal" flag (linux/fs/ext4).
constexpr unsigned long kExt4IocShutdown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t kExt4GoingFlagsNoLogFlush = 0x2;

bool onCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// An ext4 image attached to a free loop device, mounted and unmounted at will.
class Ext4Disk {
public:
    // What this machine lacks for it, if anything.
    static std::optional<std::string> whyNot()
    {
        if (::geteuid() != 0) {
            return "not root";
        }
        if (::access("/dev/loop-control", R_OK | W_OK) != 0) {
            return std::string("no /dev/loop-control: ") + std::strerror(errno);
        }
        return std::nullopt;
    }

    explicit Ext4Disk(const test::TempDir& dir)
        : image_(dir.file("disk.img")), mountPoint_(dir.file("mnt"))
    {
        // The disk is mounted in a mount namespace of this test's own. A
        // namespace that another program makes meanwhile (unshare --mount)
        // would otherwise copy the mount and hold the shut-down file system
        // alive past the unmount, and the next mount would get it back.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            fail(std::string("no mount namespace of its own: ") + std::strerror(errno));
            return;
        }
        std::filesystem::create_directory(mountPoint_);
        const int fd = ::open(image_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::ftruncate(fd, 16 << 20) != 0) {
            fail("cannot make the image");
        }
        ::close(fd);
        const test::ToolRun mkfs =
            test::runProgram({"/sbin/mkfs.ext4", "-q", "-F", image_}, dir.path());
        if (mkfs.exitCode != 0) {
            fail("mkfs.ext4: " + mkfs.err);
        }
        attach();
    }

    ~Ext4Disk()
    {
        unmount();
        if (loopFd_ >= 0) {
            ::ioctl(loopFd_, LOOP_CLR_FD, 0);
            ::close(loopFd_);
        }
    }

    Ext4Disk(const Ext4Disk&) = delete;
    Ext4Disk& operator=(const Ext4Disk&) = delete;

    const std::string& path() const { return mountPoint_; }
    const std::string& error() const { return error_; }

    bool mount()
    {
        if (::mount(device_.c_str(), mountPoint_.c_str(), "ext4", 0, nullptr) != 0) {
            error_ = "mount " + device_ + ": " + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }

    void unmount()
    {
        if (mounted_) {
            if (::umount2(mountPoint_.c_str(), 0) != 0) {
                ADD_FAILURE() << "umount " << mountPoint_ << ": " << std::strerror(errno);
            }
            mounted_ = false;
        }
    }

    // Everything written so far reaches the image.
    void flush() const
    {
        const int fd = ::open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY);
        ::syncfs(fd);
        ::close(fd);
    }

    // The power cut: nothing written from now on reaches the image, and what
    // the journal holds that is not yet committed is lost.
    void cut() const
    {
        const int fd = ::open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY);
        std::uint32_t flags = kExt4GoingFlagsNoLogFlush;
        const int result = ::ioctl(fd, kExt4IocShutdown, &flags);
        ::close(fd);
        if (result != 0) {
            ADD_FAILURE() << "EXT4_IOC_SHUTDOWN: " << std::strerror(errno);
        }
    }

private:
    void fail(const std::string& what) { error_ = what; }

    void attach()
    {
        if (!error_.empty()) {
            return;
        }
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int image = ::open(image_.c_str(), O_RDWR | O_CLOEXEC);
        // Another program may take the free device first: try again.
        for (int attempt = 0; attempt < 20 && loopFd_ < 0 && control >= 0 && image >= 0;
             ++attempt) {
            const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                break;
            }
            const std::string device = "/dev/loop" + std::to_string(number);
            const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && ::ioctl(fd, LOOP_SET_FD, image) == 0) {
                loop_info64 info{};
                info.lo_flags = LO_FLAGS_AUTOCLEAR;  // gone with the last user, a crash included
                ::ioctl(fd, LOOP_SET_STATUS64, &info);
                loopFd_ = fd;
                device_ = device;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (loopFd_ < 0) {
            error_ = std::string("no loop device: ") + std::strerror(errno);
        }
        if (control >= 0) {
            ::close(control);
        }
        if (image >= 0) {
            ::close(image);
        }
    }

    std::string image_;
    std::string mountPoint_;
    std::string device_;
    std::string error_;
    int loopFd_ = -1;
    bool mounted_ = false;
};

Bytes readOrEmpty(const std::string& path)
{
    if (!std::filesystem::exists(path)) {
        return {};
    }
    const ByteBuffer bytes = test::readFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// One kind of save, with what it starts from and what it writes.
struct PowerCutCase {
    const char* name;
    std::string file;  // the file the save replaces, in the disk's "fonts"
    std::vector<std::pair<std::string, Bytes>> before;  // the folder before the save
    std::function<void(const std::string& folder, FileSystem& fs)> save;
    Bytes oldBytes;  // empty: no file before
    Bytes newBytes;
    std::vector<Bytes> backups;  // what a backup may hold; empty: none is expected
    bool swaps = true;           // false: a file system that cannot swap names
};

class PowerCutTest : public testing::TestWithParam<PowerCutCase> {};

TEST_P(PowerCutTest, BeforeEveryStepTheFilesAreWhole)
{
    const PowerCutCase& c = GetParam();
    test::TempDir dir;
    if (const auto why = Ext4Disk::whyNot()) {
        if (onCi()) {
            FAIL() << "the power-cut test must run on CI, but: " << *why;
        }
        GTEST_SKIP() << *why;
    }
    Ext4Disk disk(dir);
    if (!disk.error().empty()) {
        if (onCi()) {
            FAIL() << "the power-cut test must run on CI, but: " << disk.error();
        }
        GTEST_SKIP() << disk.error();
    }

    const std::string folder = disk.path() + "/fonts";
    const auto prepare = [&] {
        ASSERT_TRUE(disk.mount()) << disk.error();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        for (const auto& [name, bytes] : c.before) {
            test::writeFileBytes(folder + "/" + name, bytes);
        }
        disk.flush();
    };
    const auto arm = [&](FaultyFileSystem& fs) {
        if (!c.swaps) {
            fs.failAt(FsStep::Exchange, 1, EINVAL);
        }
    };

    int steps = 0;
    {
        prepare();
        FaultyFileSystem counting;
        arm(counting);
        c.save(folder, counting);
        steps = static_cast<int>(counting.calls().size());
        disk.unmount();
    }
    ASSERT_GT(steps, 4);

    int cutsWithOld = 0;
    int cutsWithNew = 0;
    // Cut before each call, and once after the save returned (steps + 1).
    for (int cut = 1; cut <= steps + 1; ++cut) {
        SCOPED_TRACE("power cut before call " + std::to_string(cut) + " of " +
                     std::to_string(steps));
        prepare();
        if (HasFatalFailure()) {
            return;
        }
        FaultyFileSystem cutting;
        arm(cutting);
        bool reported = false;
        if (cut <= steps) {
            cutting.beforeCall(cut, [&] { disk.cut(); });
        }
        try {
            c.save(folder, cutting);
            reported = true;
        } catch (const UserError&) {
        }
        if (cut > steps) {
            disk.cut();
        }
        disk.unmount();

        ASSERT_TRUE(disk.mount()) << disk.error();
        const Bytes now = readOrEmpty(folder + "/" + c.file);
        const bool isOld = !c.oldBytes.empty() && now == c.oldBytes;
        const bool isNew = now == c.newBytes;
        EXPECT_TRUE(isOld || isNew ||
                    (c.oldBytes.empty() && !std::filesystem::exists(folder + "/" + c.file)))
            << "the file holds " << now.size() << " bytes of neither content";
        // A save that said it succeeded holds what it wrote.
        if (reported) {
            EXPECT_TRUE(isNew) << "reported saved, but the new bytes are not there";
        }
        const std::string backup = folder + "/" + c.file + ".bak";
        if (std::filesystem::exists(backup)) {
            const Bytes held = readOrEmpty(backup);
            EXPECT_NE(std::find(c.backups.begin(), c.backups.end(), held), c.backups.end())
                << "the backup holds " << held.size() << " bytes of no earlier file";
        }
        cutsWithOld += isOld ? 1 : 0;
        cutsWithNew += isNew ? 1 : 0;

        // The next save on the mended disk goes through and clears what was left.
        PosixFileSystem real;
        EXPECT_NO_THROW(c.save(folder, real));
        EXPECT_EQ(readOrEmpty(folder + "/" + c.file), c.newBytes);
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + temporaryNameFor(c.file)));
        disk.unmount();
        if (HasFailure()) {
            return;
        }
    }
    std::printf("%s: %d power cuts, %d left the old bytes, %d the new ones, %d none, 0 lost\n",
                c.name, steps + 1, cutsWithOld, cutsWithNew, steps + 1 - cutsWithOld - cutsWithNew);
    EXPECT_GT(cutsWithOld + (c.oldBytes.empty() ? 1 : 0), 0);
    EXPECT_GT(cutsWithNew, 0);
}

Bytes asBytes(const ByteBuffer& buffer) { return {buffer.begin(), buffer.end()}; }

const Bytes kOldFont = asBytes(buildContainer(test::randomBytes(30000, 1)));
const Bytes kOldBackup = asBytes(buildContainer(test::randomBytes(20000, 2)));
const ByteBuffer kNewUnpacked = test::randomBytes(40000, 3);
const Bytes kNewFont = asBytes(buildContainer(kNewUnpacked));

void saveFont(const std::string& folder, FileSystem& fs)
{
    writeContainer(folder + "/A.FF", kNewUnpacked, fs, {});
}

KeyMap twoRows()
{
    KeyMap map;
    map.addPairAtEnd("a", "b");
    map.addPairAtEnd("c", "d");
    return map;
}

void saveKeyMap(const std::string& folder, FileSystem& fs) { SaveKeyMap(folder, twoRows(), fs); }

const Bytes kOldKeyMap = {5, 'v', 'w', 'x', 'y', 'z', 'z', 'z', 'z', 'z', 'z'};
const Bytes kNewKeyMap = {2, 'a', 'b', 'c', 'd'};

INSTANTIATE_TEST_SUITE_P(
    Saves, PowerCutTest,
    testing::Values(
        PowerCutCase{"SecondSave",
                     "A.FF",
                     {{"A.FF", kOldFont}, {"A.FF.bak", kOldBackup}},
                     saveFont,
                     kOldFont,
                     kNewFont,
                     {kOldFont, kOldBackup}},
        PowerCutCase{
            "FirstSave", "A.FF", {{"A.FF", kOldFont}}, saveFont, kOldFont, kNewFont, {kOldFont}},
        PowerCutCase{"WithoutSwap",
                     "A.FF",
                     {{"A.FF", kOldFont}, {"A.FF.bak", kOldBackup}},
                     saveFont,
                     kOldFont,
                     kNewFont,
                     {kOldFont, kOldBackup},
                     false},
        PowerCutCase{"KeyMap",
                     "movrel.txt",
                     {{"movrel.txt", kOldKeyMap}},
                     saveKeyMap,
                     kOldKeyMap,
                     kNewKeyMap,
                     {}},
        // No file before: none or the new one, never an empty one.
        PowerCutCase{"FirstKeyMap", "movrel.txt", {}, saveKeyMap, {}, kNewKeyMap, {}}),
    test::CaseName{});

}  // namespace
}  // namespace quillfax
