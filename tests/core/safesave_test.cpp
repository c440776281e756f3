// Replacing a file with a backup: the backup, the one temporary file, links,
// odd names, every failing step, and the save stopped dead after each of its steps.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/SafeSave.h"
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
using test::randomBytes;
using test::TempDir;
using Bytes = quillfax::ByteBuffer;
using Names = std::vector<std::string>;

std::string withName(std::string text, const std::string& name)
{
    for (auto at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at)) {
        text.replace(at, 4, name);
        at += name.size();
    }
    return text;
}

std::string nameOnly(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool isSymlink(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class SaveTest : public testing::Test {
protected:
    const Bytes oldFont = randomBytes(400, 10);
    const Bytes oldBackup = randomBytes(300, 11);
    const Bytes first = randomBytes(420, 12);
    const Bytes second = randomBytes(390, 13);

    TempDir dir;
    FaultyFileSystem fs;
    std::string name = dir.file("A.FF");
    std::vector<std::string> notices;

    SaveLimits limits{1 << 20};

    void save(const Bytes& bytes, FileSystem& through)
    {
        saveKeepingBackup(name, bytes, through, limits,
                          [this](const std::string& text) { notices.push_back(text); });
    }
    void save(const Bytes& bytes) { save(bytes, fs); }

    void makeFonts(bool withBackup) const
    {
        dir.write("A.FF", oldFont);
        if (withBackup) {
            dir.write("A.FF.bak", oldBackup);
        }
    }

    std::string tempName() const { return nameOnly(temporaryNameFor(name)); }

    // A save that went through without a notice: the new font, the backup,
    // and nothing else in the folder.
    void expectSaved(const Bytes& bytes, const Bytes& backup) const
    {
        EXPECT_EQ(dir.read("A.FF"), bytes);
        EXPECT_EQ(dir.read("A.FF.bak"), backup);
        EXPECT_EQ(entries(), fontAndBackup());
        EXPECT_TRUE(notices.empty());
    }
    Names entries() const { return dir.entries(); }
    Names fontAndBackup() const { return {"A.FF", "A.FF.bak"}; }
};

TEST(BackupNames, AppendToTheWholeName)
{
    EXPECT_EQ(backupName("/fonts/A.FF"), "/fonts/A.FF.bak");
    EXPECT_EQ(backupRenameMessage("/fonts/A.FF"), "Error renaming /fonts/A.FF in /fonts/A.FF.bak");
}

// The backup is made before the new bytes take the name, so that no kill
// leaves the old font only under a temporary name.
TEST_F(SaveTest, FirstSaveMakesTheBackupThenRenamesTheNewFontIn)
{
    makeFonts(false);
    save(first);
    const std::string temp = temporaryNameFor(name);
    const std::string old = temporaryNameFor(name, "old");
    const std::string backup = backupName(name);
    std::vector<std::pair<FsStep, std::string>> seen;
    for (const test::FsCall& call : fs.calls()) {
        if (call.step == FsStep::Link || call.step == FsStep::Replace ||
            call.step == FsStep::Exchange) {
            seen.emplace_back(call.step, call.path + " -> " + call.target);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<FsStep, std::string>>{
                        {FsStep::Link, name + " -> " + old},
                        {FsStep::Replace, old + " -> " + backup},
                        {FsStep::Replace, temp + " -> " + name}}));
    EXPECT_EQ(fs.count(FsStep::SyncFolder), 1);
    expectSaved(first, oldFont);
}

TEST_F(SaveTest, SecondSaveReplacesTheBackupWithoutDeletingItFirst)
{
    makeFonts(true);
    save(first);
    save(second);
    for (const test::FsCall& call : fs.calls()) {
        EXPECT_FALSE(call.step == FsStep::Remove && call.path == backupName(name));
    }
    expectSaved(second, first);
}

// Nothing to back up: an older backup is the only copy left of something and stays.
TEST_F(SaveTest, SaveUnderNewNameKeepsOlderBackup)
{
    dir.write("A.FF.bak", oldBackup);
    save(first);
    EXPECT_EQ(fs.count(FsStep::Link), 0);
    EXPECT_EQ(dir.read("A.FF"), first);
    EXPECT_EQ(dir.read("A.FF.bak"), oldBackup);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SaveTest, KeepsThePermissionsOfTheFont)
{
    makeFonts(false);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    save(first);
    struct stat st = {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Extended attributes the saver may set go with the file into its new bytes.
// An access ACL as the kernel stores it: owner rw, user 65534 r, group r,
// mask r, others nothing.
std::string accessAcl()
{
    std::string acl;
    const auto put = [&acl](std::uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            acl.push_back(static_cast<char>(value >> (8 * k)));
        }
    };
    put(2, 4);  // version
    for (const auto& [tag, perm, id] :
         std::vector<std::tuple<int, int, std::uint32_t>>{{0x01, 6, 0xFFFFFFFF},
                                                          {0x02, 4, 65534},
                                                          {0x04, 4, 0xFFFFFFFF},
                                                          {0x10, 4, 0xFFFFFFFF},
                                                          {0x20, 0, 0xFFFFFFFF}}) {
        put(static_cast<std::uint32_t>(tag), 2);
        put(static_cast<std::uint32_t>(perm), 2);
        put(id, 4);
    }
    return acl;
}

struct AttributeCase {
    const char* name;
    std::string attribute;
    std::string value;
};

class ExtendedAttributeTest : public SaveTest, public testing::WithParamInterface<AttributeCase> {};

// The extended attributes the saver may set go with the file into its new
// bytes: a user's note, and an ACL that lets another user read the font.
TEST_P(ExtendedAttributeTest, StaysWithTheFont)
{
    const AttributeCase& c = GetParam();
    makeFonts(false);
    if (::setxattr(name.c_str(), c.attribute.c_str(), c.value.data(), c.value.size(), 0) != 0) {
        GTEST_SKIP() << "no " << c.attribute << " here: " << std::strerror(errno);
    }
    save(first);
    char got[256] = {};
    const ssize_t n = ::getxattr(name.c_str(), c.attribute.c_str(), got, sizeof got);
    ASSERT_GE(n, 0) << std::strerror(errno);
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), c.value);
    EXPECT_EQ(dir.read("A.FF"), first);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, ExtendedAttributeTest,
    testing::Values(AttributeCase{"UserNote", "user.quillfax.note", "mod: greek translation"},
                    AttributeCase{"AccessAcl", "system.posix_acl_access", accessAcl()}),
    CaseName{});

TEST_F(SaveTest, NewFontGetsTheUsualPermissions)
{
    const mode_t previous = ::umask(027);
    save(first);
    ::umask(previous);
    struct stat st = {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SaveTest, RefusesAnEmptyNameBeforeTouchingAFile)
{
    makeFonts(false);
    name = "";
    EXPECT_THROW(save(first), std::invalid_argument);
    EXPECT_TRUE(fs.calls().empty());
    EXPECT_EQ(dir.read("A.FF"), oldFont);
}

TEST_F(SaveTest, TemporaryNameIsShortAndTheSameForTheSameFont)
{
    const std::string longName = dir.file(std::string(255, 'n'));
    EXPECT_EQ(temporaryNameFor(longName), temporaryNameFor(longName));
    EXPECT_NE(temporaryNameFor(longName), temporaryNameFor(name));
    EXPECT_LE(nameOnly(temporaryNameFor(longName)).size(), 32u);
    EXPECT_EQ(temporaryNameFor(longName).substr(0, dir.path().size() + 2), dir.path() + "/.");
    EXPECT_EQ(temporaryNameFor("A.FF").find('/'), std::string::npos);
}

// What an interrupted save can leave under the temporary name goes, and
// nothing is written through it.
TEST_F(SaveTest, StaleTemporaryFileIsRemovedByTheNextSave)
{
    for (const char* kind : {"junk", "link to a file", "second name of the font"}) {
        SCOPED_TRACE(kind);
        makeFonts(true);
        const std::string temp = temporaryNameFor(name);
        const std::string kindName = kind;
        dir.write("victim", "keep me");
        if (kindName == "junk") {
            dir.write(nameOnly(temp), Bytes(5000, 0xEE));
        } else if (kindName == "link to a file") {
            ASSERT_EQ(::symlink(dir.file("victim").c_str(), temp.c_str()), 0);
        } else {
            ASSERT_EQ(::link(name.c_str(), temp.c_str()), 0);
        }
        save(first);
        EXPECT_EQ(dir.read("A.FF"), first);
        EXPECT_EQ(dir.read("A.FF.bak"), oldFont);
        EXPECT_EQ(dir.read("victim"), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
        EXPECT_EQ(entries(), (Names{"A.FF", "A.FF.bak", "victim"}));
        ::unlink(dir.file("victim").c_str());
    }
}

// A stopped save can leave NAME.bak as a second name of the font. Renaming
// one name of a file over another of the same file does nothing, so the
// temporary name must still be cleared after it.
TEST_F(SaveTest, BackupThatIsASecondNameOfTheFontLeavesNoTemporaryFile)
{
    makeFonts(false);
    ASSERT_EQ(::link(name.c_str(), backupName(name).c_str()), 0);
    save(first);
    expectSaved(first, oldFont);
}

struct LinkCase {
    const char* name;
    std::string link;        // relative to the test folder
    std::string linkTarget;  // what the link holds
    std::string realFile;    // relative to the test folder
    std::string hop;         // a link between them, when not empty ("name=target")
};

class LinkedFontTest : public SaveTest, public testing::WithParamInterface<LinkCase> {};

// The edit reaches the file the link points to, the backup sits beside that
// file, and the link stays a link.
TEST_P(LinkedFontTest, SavesTheTargetAndKeepsTheLink)
{
    const LinkCase& c = GetParam();
    ASSERT_EQ(::mkdir(dir.file("fonts").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("mods").c_str(), 0755), 0);
    dir.write(c.realFile, oldFont);
    if (!c.hop.empty()) {
        const auto eq = c.hop.find('=');
        ASSERT_EQ(::symlink(c.hop.substr(eq + 1).c_str(), dir.file(c.hop.substr(0, eq)).c_str()),
                  0);
    }
    name = dir.file(c.link);
    const std::string target =
        c.linkTarget.front() == '/' ? dir.path() + c.linkTarget : c.linkTarget;
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);

    save(first);
    EXPECT_TRUE(isSymlink(name));
    EXPECT_EQ(dir.read(c.realFile), first);
    EXPECT_EQ(dir.read(c.realFile + ".bak"), oldFont);
    EXPECT_FALSE(dir.exists(c.link + ".bak"));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(dir.read(c.link), first);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFontTest,
    testing::Values(LinkCase{"SameFolder", "mods/L.FF", "A.FF", "mods/A.FF", ""},
                    LinkCase{"OtherFolder", "mods/L.FF", "../fonts/A.FF", "fonts/A.FF", ""},
                    LinkCase{"Absolute", "mods/L.FF", "/fonts/A.FF", "fonts/A.FF", ""},
                    LinkCase{"Chain", "mods/L.FF", "M.FF", "fonts/A.FF",
                             "mods/M.FF=../fonts/A.FF"}),
    CaseName{});

struct NameLengthCase {
    const char* name;
    std::size_t length;
    bool backupFits;
};

class NameLengthTest : public SaveTest, public testing::WithParamInterface<NameLengthCase> {};

// Any name the folder takes saves; where NAME.bak is longer than the folder
// allows, the backup notice says so and the save goes on.
TEST_P(NameLengthTest, SavesAnyNameTheFolderTakes)
{
    const NameLengthCase& c = GetParam();
    const std::string fileName(c.length, 'f');
    name = dir.file(fileName);
    dir.write(fileName, oldFont);
    save(first);
    EXPECT_EQ(dir.read(fileName), first);
    if (c.backupFits) {
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(dir.read(fileName + ".bak"), oldFont);
        EXPECT_EQ(entries(), (Names{fileName, fileName + ".bak"}));
    } else {
        EXPECT_EQ(notices, Names{backupRenameMessage(name, "File name too long")});
        EXPECT_EQ(entries(), Names{fileName});
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NameLengthTest,
                         testing::Values(NameLengthCase{"Longest", 255, false},
                                         NameLengthCase{"LongestWithBackup", 251, true}),
                         CaseName{});

const std::string kNoCopy = "no hard link (Operation not permitted) and no copy could be made";

// NAME.bak becomes a second name of the font; without hard links a copy.
TEST_F(SaveTest, TheBackupIsALinkOrACopy)
{
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "hard links" : "no hard links");
        makeFonts(true);
        FaultyFileSystem faulty;
        if (!hardLinks) {
            faulty.failAt(FsStep::Link, 1, EPERM);
        }
        save(first, faulty);
        EXPECT_EQ(faulty.count(FsStep::CreateNew), hardLinks ? 1 : 2);
        EXPECT_EQ(faulty.count(FsStep::Exchange), 0);
        expectSaved(first, oldFont);
    }
}

TEST_F(SaveTest, WithoutHardLinksAFailedCopyIsTheBackupNotice)
{
    makeFonts(true);
    fs.failAt(FsStep::Link, 1, EPERM);
    fs.failAt(FsStep::CreateNew, 2);  // the copy
    save(first);
    EXPECT_EQ(notices, Names{backupRenameMessage(name, kNoCopy)});
    EXPECT_EQ(dir.read("A.FF"), first);
    EXPECT_EQ(dir.read("A.FF.bak"), oldBackup);
    EXPECT_EQ(entries(), fontAndBackup());
}

// The copy that stands in for a hard link is bounded by the limit passed in:
// an old file above it gets no backup (the notice), never a cut one.
TEST_F(SaveTest, WithoutHardLinksNoCopyIsMadeAboveTheLimit)
{
    for (const std::size_t limit : {oldFont.size() - 1, oldFont.size()}) {
        SCOPED_TRACE(limit);
        makeFonts(true);
        notices.clear();
        limits.maxCopySize = limit;
        FaultyFileSystem faulty;
        faulty.failAt(FsStep::Link, 1, EPERM);
        save(first, faulty);
        EXPECT_EQ(dir.read("A.FF"), first);
        const bool copied = limit >= oldFont.size();
        EXPECT_EQ(dir.read("A.FF.bak"), copied ? oldFont : oldBackup);
        EXPECT_EQ(notices, copied ? Names{} : Names{backupRenameMessage(name, kNoCopy)});
        EXPECT_EQ(entries(), fontAndBackup());
    }
}

struct InPlaceCase {
    const char* name;
    int createError;
    bool fontExists;
    std::string error;  // empty: the font is written over in place
};

class FolderTakesNoNewFile : public SaveTest, public testing::WithParamInterface<InPlaceCase> {};

// A folder that refuses new files (and so the backup link) but holds a font
// the user may write: the notice, then the font is written over in place.
// A full folder or a missing font is no reason to write in place.
TEST_P(FolderTakesNoNewFile, WritesInPlaceOnlyWhenTheFolderRefuses)
{
    const InPlaceCase& c = GetParam();
    if (c.fontExists) {
        makeFonts(true);
    }
    fs.failAt(FsStep::CreateNew, 1, c.createError);
    const std::string reason = std::strerror(c.createError);
    if (c.error.empty()) {
        EXPECT_NO_THROW(save(first));
        EXPECT_EQ(notices, Names{backupRenameMessage(name) + ". Its folder takes no new file (" +
                                 reason + "), so " + name +
                                 " is written over in place, without a backup. A kill or power cut "
                                 "during the write can damage it."});
        EXPECT_EQ(dir.read("A.FF"), first);
    } else {
        EXPECT_EQ(errorOf([&] { save(first); }), withName(c.error, name) + reason);
        EXPECT_TRUE(notices.empty());
        if (c.fontExists) {
            EXPECT_EQ(dir.read("A.FF"), oldFont);
        }
    }
    if (c.fontExists) {
        EXPECT_EQ(dir.read("A.FF.bak"), oldBackup);
    }
}

// The in-place write comes only after the space for it is reserved, and the
// notice comes before the write: a full disk or a font that cannot be
// written changes nothing, and one error tells both reasons.
TEST_F(SaveTest, WritingInPlaceReservesFirstAndTellsBeforeTheWrite)
{
    makeFonts(true);
    fs.failAt(FsStep::CreateNew, 1, EACCES);
    std::vector<int> writesAtNotice;
    saveKeepingBackup(name, first, fs, limits, [&](const std::string&) {
        writesAtNotice.push_back(fs.count(FsStep::Write));
    });
    EXPECT_EQ(writesAtNotice, std::vector<int>{0});
    EXPECT_EQ(fs.count(FsStep::Reserve), 1);
    EXPECT_EQ(fs.count(FsStep::Create), 0);  // no create: it would cut the font first
    EXPECT_EQ(dir.read("A.FF"), first);
    EXPECT_EQ(dir.read("A.FF.bak"), oldBackup);
}

TEST_F(SaveTest, InPlaceOverALongerFontCutsItToTheNewLength)
{
    const Bytes longer = randomBytes(oldFont.size() * 3, 14);
    dir.write("A.FF", longer);
    fs.failAt(FsStep::CreateNew, 1, EACCES);
    save(first);
    EXPECT_EQ(dir.read("A.FF"), first);
}

struct InPlaceFailureCase {
    const char* name;
    FsStep step;
    int error;
    std::string message;  // NAME, REASON for the injected one
};

class InPlaceFailure : public SaveTest, public testing::WithParamInterface<InPlaceFailureCase> {};

TEST_P(InPlaceFailure, ChangesNothingAndSaysWhy)
{
    const InPlaceFailureCase& c = GetParam();
    makeFonts(true);
    fs.failAt(FsStep::CreateNew, 1, EACCES);
    fs.failAt(c.step, 1, c.error);
    std::string expected = withName(c.message, name);
    expected.replace(expected.find("REASON"), 6, std::strerror(c.error));
    EXPECT_EQ(errorOf([&] { save(first); }), expected);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(dir.read("A.FF"), oldFont);
    EXPECT_EQ(dir.read("A.FF.bak"), oldBackup);
    EXPECT_EQ(entries(), fontAndBackup());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InPlaceFailure,
    testing::Values(
        InPlaceFailureCase{"DiskFull", FsStep::Reserve, ENOSPC,
                           "Stream write error: \"NAME\": REASON. Its folder takes no new file, "
                           "and the space to write it over in place cannot be reserved; it was "
                           "not changed."},
        InPlaceFailureCase{"FontNotWritable", FsStep::OpenForOverwrite, EACCES,
                           "Cannot create file \"NAME\". Its folder takes no new file (Permission "
                           "denied), and the file itself cannot be written (REASON)."}),
    CaseName{});

INSTANTIATE_TEST_SUITE_P(Errors, FolderTakesNoNewFile,
                         testing::Values(InPlaceCase{"PermissionDenied", EACCES, true, ""},
                                         InPlaceCase{"NotPermitted", EPERM, true, ""},
                                         InPlaceCase{"NoFontToWriteOver", EACCES, false,
                                                     "Cannot create file \"NAME\". "},
                                         InPlaceCase{"FolderFull", ENOSPC, true,
                                                     "Cannot create file \"NAME\". "}),
                         CaseName{});

// ------------------------------------------- what stands under the name

// Makes under `path` something that is not a regular file.
using MakeOdd = std::function<void(const std::string& path)>;

void makeNode(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::mknod(path.c_str(), mode, makedev(1, 3)), 0) << std::strerror(errno);
}

void makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

struct OddTargetCase {
    const char* name;
    MakeOdd make;
    std::string kind;
    mode_t type;  // what lstat must still see afterwards
};

class OddTarget : public SaveTest, public testing::WithParamInterface<OddTargetCase> {
protected:
    void expectUntouched() const
    {
        const OddTargetCase& c = GetParam();
        struct stat st = {};
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(entries(), Names{"A.FF"});
    }
    std::string refusal() const
    {
        return "Cannot create file \"" + name + "\". It is " + GetParam().kind +
               ", not a regular file. Only a regular file is replaced.";
    }
};

// Only a regular file is ever replaced: a device, FIFO, socket, folder or link
// loop under the name is refused by name, and nothing is written anywhere.
TEST_P(OddTarget, SaveRefusesItAndWritesNothing)
{
    GetParam().make(name);
    EXPECT_EQ(errorOf([&] { save(first); }), refusal());
    EXPECT_EQ(fs.count(FsStep::CreateNew), 0);
    expectUntouched();
}

TEST_P(OddTarget, ReplacingWithoutBackupRefusesItToo)
{
    GetParam().make(name);
    EXPECT_EQ(errorOf([&] { writeFileReplacing(name, first, fs); }), refusal());
    EXPECT_EQ(errorOf([&] { saveReplacing(name, first, fs); }), refusal());
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddTarget,
    testing::Values(
        OddTargetCase{"CharacterDevice", [](const std::string& p) { makeNode(p, S_IFCHR | 0666); },
                      "a character device", S_IFCHR},
        OddTargetCase{"BlockDevice", [](const std::string& p) { makeNode(p, S_IFBLK | 0600); },
                      "a block device", S_IFBLK},
        OddTargetCase{"Fifo", [](const std::string& p) { makeNode(p, S_IFIFO | 0644); }, "a FIFO",
                      S_IFIFO},
        OddTargetCase{"Socket", makeSocket, "a socket", S_IFSOCK},
        OddTargetCase{"Folder",
                      [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
                      "a folder", S_IFDIR},
        OddTargetCase{"LinkLoop",
                      [](const std::string& p) {
                          ASSERT_EQ(::symlink("A.FF", p.c_str()), 0);  // itself
                      },
                      "a symbolic link that leads round in a loop", S_IFLNK}),
    CaseName{});

// Something under a temporary name that the save may not remove (a folder,
// another user's file in a shared folder) neither blocks nor redirects it:
// the save takes a name no one else knows, and leaves the thing alone.
TEST_F(SaveTest, ATemporaryNameTakenBySomethingElseIsLeftAlone)
{
    for (const std::string use : {"tmp", "old"}) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(use + (folder ? ": a folder" : ": a file that stays"));
            for (const std::string& entry : entries()) {
                std::filesystem::remove_all(dir.file(entry));
            }
            makeFonts(true);
            const std::string taken = temporaryNameFor(name, use);
            FaultyFileSystem faulty;
            if (folder) {
                ASSERT_EQ(::mkdir(taken.c_str(), 0755), 0);
            } else {
                dir.write(nameOnly(taken), Bytes(5, 0x33));
                faulty.failAt(FsStep::Remove, use == "tmp" ? 1 : 2);
            }
            save(first, faulty);
            EXPECT_EQ(dir.read("A.FF"), first);
            EXPECT_EQ(dir.read("A.FF.bak"), oldFont);
            EXPECT_EQ(entries(), (Names{nameOnly(taken), "A.FF", "A.FF.bak"}));
            if (!folder) {
                EXPECT_EQ(dir.read(nameOnly(taken)), Bytes(5, 0x33));
            }
        }
    }
}

// A command's output that is a stream by nature is written to, not replaced.
TEST_F(SaveTest, OutputToADeviceIsWrittenAsAStream)
{
    makeNode(name, S_IFCHR | 0666);  // /dev/null's numbers
    writeOutputFile(name, first, fs);
    struct stat st = {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(entries(), Names{"A.FF"});
}

TEST_F(SaveTest, OutputToAFifoReachesItsReader)
{
    ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    Bytes received;
    std::thread reader([&] {
        const int fd = ::open(name.c_str(), O_RDONLY);
        std::uint8_t buffer[4096];
        ssize_t n = 0;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
            received.insert(received.end(), buffer, buffer + n);
        }
        ::close(fd);
    });
    writeOutputFile(name, first, fs);
    reader.join();
    EXPECT_EQ(received, first);
    struct stat st = {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// /dev/fd/N names a descriptor the shell opened: `>>` keeps what the file
// holds, `>` emptied it; either way the file is the same one, not replaced.
// Named directly or through links of the user's (out.bdf -> /dev/fd/N).
TEST_F(SaveTest, OutputToTheProgramsOwnDescriptorGoesWhereTheShellPointedIt)
{
    const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
    for (const int links : {0, 1, 2}) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(std::to_string(links) + (append ? " links, >>" : " links, >"));
            for (const std::string& entry : entries()) {
                ::unlink(dir.file(entry).c_str());
            }
            dir.write("A.FF", hello);
            struct stat before = {};
            ASSERT_EQ(::stat(name.c_str(), &before), 0);
            const int fd = ::open(name.c_str(), O_WRONLY | (append ? O_APPEND : O_TRUNC));
            ASSERT_GE(fd, 0);
            std::string output = "/dev/fd/" + std::to_string(fd);
            for (int k = 0; k < links; ++k) {
                const std::string link = dir.file("out" + std::to_string(k) + ".bdf");
                ASSERT_EQ(::symlink(output.c_str(), link.c_str()), 0);
                output = link;
            }
            writeOutputFile(output, first, fs);
            ::close(fd);
            Bytes expected = append ? hello : Bytes{};
            expected.insert(expected.end(), first.begin(), first.end());
            EXPECT_EQ(dir.read("A.FF"), expected);
            struct stat after = {};
            ASSERT_EQ(::stat(name.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(entries().size(), static_cast<std::size_t>(links + 1));
        }
    }
}

TEST_F(SaveTest, OutputToARegularFileReplacesIt)
{
    makeFonts(false);
    writeOutputFile(name, first, fs);
    EXPECT_EQ(dir.read("A.FF"), first);
    EXPECT_EQ(entries(), Names{"A.FF"});
}

// What a window asks before it saves over a font: is it still what was opened?
TEST_F(SaveTest, FileStillHoldsOnlyExactlyTheBytesItHeld)
{
    makeFonts(false);
    Bytes longer = oldFont;
    longer.push_back(0);
    Bytes changed = oldFont;
    changed[7] ^= 1;
    const std::vector<std::pair<Bytes, bool>> cases{
        {oldFont, true},
        {changed, false},
        {longer, false},
        {Bytes(oldFont.begin(), oldFont.end() - 1), false}};
    for (const auto& [bytes, holds] : cases) {
        EXPECT_EQ(fileStillHolds(name, bytes, fs), holds) << bytes.size();
    }
    EXPECT_FALSE(fileStillHolds(dir.file("missing.FF"), oldFont, fs));
    EXPECT_FALSE(fileStillHolds(dir.path(), oldFont, fs));
}

// ------------------------------------------- one save at a time

TEST_F(SaveTest, ASaveWhileTheFolderIsLockedTouchesNothing)
{
    makeFonts(true);
    const std::string temp = temporaryNameFor(name);
    dir.write(nameOnly(temp), Bytes(10, 0x22));  // another save's, in progress
    fs.failAt(FsStep::Lock, 1, EWOULDBLOCK);
    EXPECT_EQ(errorOf([&] { save(first); }), name + " is being saved by another program");
    EXPECT_EQ(fs.calls().size(), 2u);  // where the font is, and the lock
    EXPECT_EQ(dir.read("A.FF"), oldFont);
    EXPECT_EQ(dir.read(nameOnly(temp)), Bytes(10, 0x22));
}

// A folder that cannot be locked at all (a file system without locks) is no
// reason to refuse the save.
TEST_F(SaveTest, AFolderWithoutLocksStillSaves)
{
    makeFonts(true);
    fs.failAt(FsStep::Lock, 1, ENOLCK);
    save(first);
    expectSaved(first, oldFont);
}

TEST_F(SaveTest, TheLockIsHeldForTheWholeSave)
{
    makeFonts(true);
    PosixFileSystem other;
    std::vector<bool> lockedAt;
    for (int call = 3; call <= 12; ++call) {
        FaultyFileSystem probing;
        probing.beforeCall(call, [&] {
            std::error_code error;
            lockedAt.push_back(other.lockSavesOf(name, std::chrono::milliseconds(0), error) ==
                               nullptr);
        });
        save(first, probing);
    }
    EXPECT_EQ(lockedAt, std::vector<bool>(10, true));
}

enum class Content { Missing, OldFont, OldBackup, NewFont };

struct Failure {
    FsStep step;
    int nth;
    int error = EIO;
};

struct FailureCase {
    const char* name;
    std::vector<Failure> failures;
    std::string error;   // with NAME for the font file; empty: the save succeeds
    std::string notice;  // with NAME; empty: none
    Content font;
    Content backup;
};

class SaveFailure : public SaveTest, public testing::WithParamInterface<FailureCase> {
protected:
    Bytes contentOf(Content c) const
    {
        switch (c) {
        case Content::OldFont: return oldFont;
        case Content::OldBackup: return oldBackup;
        case Content::NewFont: return first;
        case Content::Missing: break;
        }
        return {};
    }

    void expectFile(const std::string& file, Content c) const
    {
        if (c == Content::Missing) {
            EXPECT_FALSE(dir.exists(file)) << file;
        } else {
            ASSERT_TRUE(dir.exists(file)) << file;
            EXPECT_EQ(dir.read(file), contentOf(c)) << file;
        }
    }
};

// A failure at each step: the font holds its old or its new bytes, the backup
// a complete font, the message names the file and the reason, and no
// temporary file stays behind.
TEST_P(SaveFailure, LosesNothing)
{
    const FailureCase& c = GetParam();
    makeFonts(true);
    for (const Failure& f : c.failures) {
        fs.failAt(f.step, f.nth, f.error);
    }

    const std::string error = withName(c.error, name);
    if (error.empty()) {
        EXPECT_NO_THROW(save(first));
    } else {
        EXPECT_EQ(errorOf([&] { save(first); }), error);
    }

    EXPECT_EQ(notices, c.notice.empty() ? Names{} : Names{withName(c.notice, name)});
    expectFile("A.FF", c.font);
    expectFile("A.FF.bak", c.backup);
    EXPECT_EQ(entries(), fontAndBackup());
}

const std::string kReason = test::kInjectedReason;

const std::string kCreateError = "Cannot create file \"NAME\". " + kReason;
const std::string kWriteError = "Stream write error: \"NAME\": " + kReason + ".";
const std::string kBackupNotice = backupRenameMessage("NAME", kReason);

INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFailure,
    testing::Values(
        // Until the backup is made nothing but the temporary file is touched.
        FailureCase{"CreateNew",
                    {{FsStep::CreateNew, 1}},
                    kCreateError,
                    "",
                    Content::OldFont,
                    Content::OldBackup},
        FailureCase{
            "Write", {{FsStep::Write, 1}}, kWriteError, "", Content::OldFont, Content::OldBackup},
        FailureCase{
            "Commit", {{FsStep::Commit, 1}}, kWriteError, "", Content::OldFont, Content::OldBackup},
        // The backup, once made, holds the font as it still is.
        FailureCase{"FontRename",
                    {{FsStep::Replace, 2}},
                    kCreateError,
                    "",
                    Content::OldFont,
                    Content::OldFont},
        // The font is saved: the old one could not become the backup, and the notice says why.
        FailureCase{"BackupLink",
                    {{FsStep::Link, 1}},
                    "",
                    kBackupNotice,
                    Content::NewFont,
                    Content::OldBackup},
        FailureCase{"BackupRename",
                    {{FsStep::Replace, 1}},
                    "",
                    kBackupNotice,
                    Content::NewFont,
                    Content::OldBackup},
        FailureCase{"BackupCopy",
                    {{FsStep::Link, 1, EPERM}, {FsStep::CreateNew, 2}},
                    "",
                    backupRenameMessage("NAME", kNoCopy),
                    Content::NewFont,
                    Content::OldBackup},
        // The font has its name: a folder that cannot be synced is a warning, not a failure.
        FailureCase{"SyncFolder",
                    {{FsStep::SyncFolder, 1}},
                    "",
                    folderNotSyncedMessage("NAME", kReason),
                    Content::NewFont,
                    Content::OldFont}),
    CaseName{});

// ------------------------------------------- stopped dead, as by a kill

struct StopCase {
    const char* name;
    bool hadBackup;
    bool hardLinks;  // false: a file system without hard links
};

class SaveStoppedDead : public SaveTest, public testing::WithParamInterface<StopCase> {
protected:
    void arm(FaultyFileSystem& faulty) const
    {
        if (!GetParam().hardLinks) {
            faulty.failAt(FsStep::Link, 1, EPERM);
        }
    }

    int stopsToTry_ = 0;

    std::size_t temporaryFiles() const
    {
        std::size_t n = 0;
        for (const std::string& entry : entries()) {
            n += entry == tempName() || entry == nameOnly(temporaryNameFor(name, "old")) ? 1u : 0u;
        }
        return n;
    }
};

// The save stopped after each of its calls (no clean-up runs, as in a kill):
// the font holds its old or its new bytes, the backup is a complete font,
// the font as it was is the font or the backup, at most the two temporary
// files are left, and the next save works and leaves nothing behind.
TEST_P(SaveStoppedDead, AfterEveryStepTheFontAndItsBackupAreWhole)
{
    const StopCase& c = GetParam();
    makeFonts(c.hadBackup);
    {
        FaultyFileSystem counting;
        arm(counting);
        save(first, counting);
        ASSERT_GT(counting.calls().size(), 5u);
        stopsToTry_ = static_cast<int>(counting.calls().size());
    }

    PosixFileSystem real;
    for (int stop = 0; stop <= stopsToTry_; ++stop) {
        SCOPED_TRACE("stopped after call " + std::to_string(stop));
        for (const std::string& entry : entries()) {
            ::unlink(dir.file(entry).c_str());
        }
        makeFonts(c.hadBackup);
        FaultyFileSystem stopping;
        arm(stopping);
        stopping.stopAfter(stop);
        const bool finished = [&] {
            try {
                save(first, stopping);
                return true;
            } catch (const test::Stopped&) {
                return false;
            } catch (const UserError& e) {
                ADD_FAILURE() << "a stopped save went on: " << e.what();
                return false;
            }
        }();
        EXPECT_EQ(finished, stop == stopsToTry_);

        const std::vector<std::uint8_t> font = dir.read("A.FF");
        EXPECT_TRUE(font == oldFont || font == first);
        if (dir.exists("A.FF.bak")) {
            const std::vector<std::uint8_t> backup = dir.read("A.FF.bak");
            EXPECT_TRUE(backup == oldFont || backup == oldBackup);
            EXPECT_TRUE(font == oldFont || backup == oldFont) << "the font before the save is lost";
        } else {
            EXPECT_FALSE(c.hadBackup);
            EXPECT_EQ(font, oldFont) << "the font before the save is lost";
        }
        EXPECT_LE(temporaryFiles(), 2u);

        save(second, real);
        EXPECT_EQ(dir.read("A.FF"), second);
        EXPECT_EQ(dir.read("A.FF.bak"), font);
        EXPECT_EQ(entries(), fontAndBackup());
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveStoppedDead,
                         testing::Values(StopCase{"SecondSave", true, true},
                                         StopCase{"FirstSave", false, true},
                                         StopCase{"WithoutHardLinks", true, false}),
                         CaseName{});

}  // namespace
}  // namespace quillfax
