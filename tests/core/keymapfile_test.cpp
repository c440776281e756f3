// The key-map file: its bytes, where it is looked up, and load and save on
// real folders, including the failures of each file step.

#include "charcodes/KeyMapFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/UserError.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::errorOf;

using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<KeyMapRow>;
using test::FaultyFileSystem;
using test::FsStep;
using test::TempDir;

// A map whose rows are `rows`, the cursor on `current`. The first row may be
// empty only when it is the only one.
KeyMap mapOf(const Rows& rows, std::size_t current = 0)
{
    KeyMap map;
    for (const KeyMapRow& row : rows) {
        // A new KeyMap already holds one blank row. The first pair fills that row instead of going
        // below it, so mapOf(kAbCd) gives exactly two rows with no blank one on top.
        map.addPairAtEnd(row.key, row.value);
    }
    // The cursor is set last because the row it names must exist first: with kAbCd, row 1 is there
    // only after the second pair is added.
    map.setCurrentRow(current);
    return map;
}

// The rows of a KeyMap nobody has touched: one row, blank on both sides. Tests compare with it to
// show that a load added nothing.
const Rows kStart = {{"", ""}};
const Rows kAbCd = {{"a", "b"}, {"c", "d"}};

// ---- the bytes ----

struct DecodeCase {
    const char* name;
    Rows before;
    // Cursor row before decoding. It is 1 just in the case that decodes the same entries again,
    // where the cursor stands on the last filled row.
    std::size_t current;
    // One count byte, then two bytes for each entry, key before value. {2, 'a', 'b', 'c', 'd'} is
    // two entries: a shows b, c shows d.
    Bytes file;
    Rows after;
    // The exact error text, or nullopt when decoding must end without one.
    std::optional<std::string> error;
};

class DecodeKeyMapTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeKeyMapTest, AppendsTheEntriesAndKeepsWhatCameBeforeAnError)
{
    const DecodeCase& c = GetParam();
    KeyMap map = mapOf(c.before, c.current);
    // Decoding runs inside errorOf, which turns a failure into its text, so the rows can still be
    // compared afterwards. That second check matters most in the error cases: entries are added
    // one by one, and those before the bad one must stay.
    EXPECT_EQ(errorOf([&] { decodeKeyMapInto(c.file, map); }), c.error);
    EXPECT_EQ(map.rows(), c.after);
}

// The count byte decides how much is read. A count of 3 needs 1 + 2 * 3 = 7 bytes; with only 5 the
// two whole entries are added and then the read error comes. With a count of 1, bytes past the
// third are never looked at. An entry equal to a row already held is passed over silently, but the
// same key with another value stops the load, as 'a', 'x' does after 'c', 'd' has gone in.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeKeyMapTest,
    testing::Values(
        DecodeCase{
            "TwoEntriesFillTheStartRow", kStart, 0, {2, 'a', 'b', 'c', 'd'}, kAbCd, std::nullopt},
        DecodeCase{"NoEntries", kStart, 0, {0, 'a', 'b'}, kStart, std::nullopt},
        DecodeCase{"BytesAfterTheEntriesAreIgnored",
                   kStart,
                   0,
                   {1, 'a', 'b', 'c', 'd', 'e'},
                   {{"a", "b"}},
                   std::nullopt},
        DecodeCase{"BytesTakenWithoutConversion",
                   kStart,
                   0,
                   {1, 0xE9, 0x80},
                   {{"\xE9", "\x80"}},
                   std::nullopt},
        DecodeCase{"AppendedBelowRowsTheUserHas",
                   {{"x", "y"}},
                   0,
                   {1, 'a', 'b'},
                   {{"x", "y"}, {"a", "b"}},
                   std::nullopt},
        DecodeCase{"EmptyFile", kStart, 0, {}, kStart, std::string(kStreamReadError)},
        DecodeCase{"CountThreeWithTwoEntries",
                   kStart,
                   0,
                   {3, 'a', 'b', 'c', 'd'},
                   kAbCd,
                   std::string(kStreamReadError)},
        DecodeCase{"LastEntryWithoutItsValue",
                   kStart,
                   0,
                   {2, 'a', 'b', 'c'},
                   {{"a", "b"}},
                   std::string(kStreamReadError)},
        // A second Open of the same folder: every entry is there already.
        DecodeCase{
            "SameEntriesAgainAddNothing", kAbCd, 1, {2, 'a', 'b', 'c', 'd'}, kAbCd, std::nullopt},
        DecodeCase{"SameEntryTwiceInTheFile",
                   kStart,
                   0,
                   {2, 'a', 'b', 'a', 'b'},
                   {{"a", "b"}},
                   std::nullopt},
        DecodeCase{"KeyHeldWithAnotherValue",
                   {{"a", "b"}},
                   0,
                   {2, 'c', 'd', 'a', 'x'},
                   {{"a", "b"}, {"c", "d"}},
                   duplicateKeyMessage("a")},
        DecodeCase{"EqualsSignKeyStopsTheLoad",
                   kStart,
                   0,
                   {3, 'a', 'b', '=', 'x', 'c', 'd'},
                   {{"a", "b"}},
                   std::string(kKeyEqualsSignError)},
        DecodeCase{"EqualsSignValueIsFine", kStart, 0, {1, 'a', '='}, {{"a", "="}}, std::nullopt}),
    CaseName{});

struct EncodeCase {
    const char* name;
    Rows rows;
    Bytes file;
};

class EncodeKeyMapTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeKeyMapTest, WritesTheCountAndThePairsOfRowsWithAKey)
{
    const EncodeCase& c = GetParam();
    EXPECT_EQ(encodeKeyMap(mapOf(c.rows)), c.file);
}

// The count is of rows written, not rows held: three rows with one blank give 2. A row with a
// value but no key is dropped without an error, unlike a key without a value, which is refused.
INSTANTIATE_TEST_SUITE_P(
    Maps, EncodeKeyMapTest,
    testing::Values(
        EncodeCase{"StartRowOnly", kStart, {0}},
        EncodeCase{
            "TwoRowsAndAnEmptyOne", {{"a", "b"}, {"c", "d"}, {"", ""}}, {2, 'a', 'b', 'c', 'd'}},
        EncodeCase{"RowsWithoutAKeyAreSkipped", {{"", "v"}, {"a", "b"}, {"", ""}}, {1, 'a', 'b'}},
        EncodeCase{"BytesWrittenWithoutConversion", {{"\xE9", "\x80"}}, {1, 0xE9, 0x80}}),
    CaseName{});

struct RefusedCase {
    const char* name;
    Rows rows;
    std::string message;
};

class RefusedKeyMapTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedKeyMapTest, RefusesWhatWouldNotReadBack)
{
    const RefusedCase& c = GetParam();
    // The result is thrown away because only the refusal counts here. The whole map is refused,
    // even when an earlier row such as a, b could have been written.
    EXPECT_EQ(errorOf([&] { (void)encodeKeyMap(mapOf(c.rows)); }), c.message);
}

// A key or value has one byte in the file, so longer text has no place in it. The last case holds
// its key as the single byte E9, while the message shows it as the two UTF-8 bytes C3 A9; the row
// is refused for its value "cd", not for the key.
INSTANTIATE_TEST_SUITE_P(
    Maps, RefusedKeyMapTest,
    testing::Values(
        RefusedCase{"KeyWithoutValue",
                    {{"a", "b"}, {"c", ""}},
                    "The key map was not saved: the key \"c\" has no key to display"},
        RefusedCase{"LongerKey",
                    {{"ab", "c"}},
                    "The key map was not saved: the key \"ab\" and its key to display must be "
                    "one character each"},
        RefusedCase{"LongerValue",
                    {{"\xE9", "cd"}},
                    "The key map was not saved: the key \"\xC3\xA9\" and its key to display "
                    "must be one character each"}),
    CaseName{});

TEST(KeyMapCountTest, EveryOneByteKeyFitsTheCountByte)
{
    // All 256 bytes but "=": the most rows with one-character keys there can be.
    KeyMap map;
    // The counter is an int because an 8-bit one would wrap to 0 and never reach 256. Byte 0
    // counts as a key too: a string holding one zero byte has length 1 and is not empty.
    for (int b = 0; b < 256; ++b) {
        // "=" is no valid key, as the decode cases show, which leaves 255 keys, just what one
        // count byte can express.
        if (b != '=') {
            map.addPairAtEnd(std::string(1, static_cast<char>(b)), "v");
        }
    }
    const Bytes file = encodeKeyMap(map);
    // 1 count byte + 2 * 255 = 511 bytes. This is an ASSERT so that a shorter result ends the test
    // before the fixed offsets below are read.
    ASSERT_EQ(file.size(), kKeyMapMaxFileBytes);
    EXPECT_EQ(file[0], 255);
    // The last pair has index 254, so its key is at 1 + 2 * 254 = 509 and its value at 510. The
    // keys went in by rising byte value, which makes the last one 255.
    EXPECT_EQ(file[509], 255);
    EXPECT_EQ(file[510], 'v');
}

TEST(KeyMapCountTest, MoreThan255RowsWithAKeyAreRefused)
{
    KeyMap map;
    for (int i = 0; i < 256; ++i) {
        // Most of these keys, "10" to "255", are also longer than one character. The message
        // expected below is about the number of keys, so the count must be reported ahead of any
        // key's length.
        map.addPairAtEnd(std::to_string(i), "v");
    }
    map.addPairAtEnd("", "v");  // not counted
    EXPECT_EQ(errorOf([&] { (void)encodeKeyMap(map); }),
              "The key map was not saved: it holds 256 keys, and its file can hold at most 255");
}

// ---- the files ----

const Bytes kFiveBytes = {2, 'a', 'b', 'c', 'd'};
// Longer than what kAbCd saves to.
const Bytes kElevenBytes = {5, 'v', 'w', 'x', 'y', 'z', 'z', 'z', 'z', 'z', 'z'};

// A temporary folder with the font's folder "fonts" inside it, so that both
// places of the path rule are ours.
class KeyMapFileTest : public testing::Test {
protected:
    KeyMapFileTest() { std::filesystem::create_directory(root.file("fonts")); }

    const std::string& parent() const { return root.path(); }
    std::string workDir() const { return root.file("fonts"); }
    std::string inWork() const { return root.file("fonts/movrel.txt"); }
    // Names the same file as root.file("movrel.txt"), but spelled with the ".." the lookup puts
    // in. Results and messages are compared as text, so the shorter spelling would not match.
    std::string inParent() const { return root.file("fonts/../movrel.txt"); }
    // Lists everything in the folder, so a temporary file left behind by a save shows up.
    // Directory order is not defined; a test that expects more than one name would have to sort
    // first.
    std::vector<std::string> workEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workDir())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TempDir root;
    PosixFileSystem fs;
};

TEST_F(KeyMapFileTest, NoFileAnywhere)
{
    KeyMap map;
    // Finding no file is not an error: the map simply keeps its blank start row.
    LoadKeyMap(workDir(), map, fs);
    EXPECT_EQ(map.rows(), kStart);

    // With no file in either place, the save creates one in the working folder and not in the
    // parent. A map without keys still gives a file of one byte, the count 0, because an empty
    // file would fail to load.
    SaveKeyMap(workDir(), map, fs);
    EXPECT_EQ(root.read("fonts/movrel.txt"), Bytes{0x00});
    EXPECT_FALSE(root.exists("movrel.txt"));
}

TEST_F(KeyMapFileTest, FileInTheWorkingDirectory)
{
    root.write("fonts/movrel.txt", kFiveBytes);
    KeyMap map;
    LoadKeyMap(workDir(), map, fs);
    EXPECT_EQ(map.rows(), kAbCd);
}

TEST_F(KeyMapFileTest, WorkingDirectoryComesBeforeTheParent)
{
    // The two files hold different entries, so the loaded rows prove which one was read.
    root.write("fonts/movrel.txt", Bytes{1, 'a', 'b'});
    root.write("movrel.txt", Bytes{1, 'x', 'y'});
    EXPECT_EQ(findKeyMapFile(workDir(), fs), inWork());
    KeyMap map;
    LoadKeyMap(workDir(), map, fs);
    EXPECT_EQ(map.rows(), (Rows{{"a", "b"}}));
}

TEST_F(KeyMapFileTest, FileOnlyInTheParentIsReadAndWrittenThere)
{
    root.write("movrel.txt", kFiveBytes);
    EXPECT_EQ(findKeyMapFile(workDir(), fs), inParent());

    KeyMap map;
    LoadKeyMap(workDir(), map, fs);
    EXPECT_EQ(map.rows(), kAbCd);

    map.setCurrentRow(1);
    // Without this change the saved bytes would equal those already in the file, and a save that
    // did nothing would pass.
    map.setValue(1, "e");
    SaveKeyMap(workDir(), map, fs);
    EXPECT_EQ(root.read("movrel.txt"), (Bytes{2, 'a', 'b', 'c', 'e'}));
    // The save follows the same lookup as the load. It must not start a second file in the working
    // folder, which from then on would hide the parent's.
    EXPECT_TRUE(workEntries().empty());
}

TEST_F(KeyMapFileTest, AFolderOfThatNameDoesNotCount)
{
    // A folder with the right name is passed over, and the search goes on to the parent. The
    // second half puts a folder there as well, which leaves nothing to find and makes the load a
    // quiet no-op.
    std::filesystem::create_directory(inWork());
    root.write("movrel.txt", Bytes{1, 'x', 'y'});
    EXPECT_EQ(findKeyMapFile(workDir(), fs), inParent());

    std::filesystem::remove(root.file("movrel.txt"));
    std::filesystem::create_directory(root.file("movrel.txt"));
    EXPECT_EQ(findKeyMapFile(workDir(), fs), std::nullopt);
    KeyMap map;
    LoadKeyMap(workDir(), map, fs);
    EXPECT_EQ(map.rows(), kStart);
}

TEST_F(KeyMapFileTest, SavingWhereAFolderHasTheNameIsACreateError)
{
    std::filesystem::create_directory(inWork());
    const auto error = errorOf([&] { SaveKeyMap(workDir(), mapOf(kAbCd), fs); });
    ASSERT_TRUE(error.has_value());
    // rfind with position 0 tests whether the text starts with the given prefix. The message built
    // with an empty reason is that prefix; the reason after it is left open.
    EXPECT_EQ(error->rfind(cannotCreateMessage(inWork(), ""), 0), 0u) << *error;
    EXPECT_TRUE(std::filesystem::is_directory(inWork()));
}

struct LinkedCase {
    const char* name;
    std::string link;  // relative to the test folder
    // The link points to "nowhere", a name that does not exist, instead of to "victim".
    bool dangling;
    bool inParent;  // the message names the parent's file
};

class LinkedKeyMapTest : public KeyMapFileTest, public testing::WithParamInterface<LinkedCase> {};

// A mod folder shipping movrel.txt as a link to some other file: the save
// refuses it by name and the file it points to stays as it was.
TEST_P(LinkedKeyMapTest, SaveRefusesALinkAndLeavesItsTarget)
{
    const LinkedCase& c = GetParam();
    root.write("victim", kElevenBytes);
    const std::string target = root.file(c.dangling ? "nowhere" : "victim");
    ASSERT_EQ(::symlink(target.c_str(), root.file(c.link).c_str()), 0);

    const std::string named = c.inParent ? inParent() : inWork();
    EXPECT_EQ(errorOf([&] { SaveKeyMap(workDir(), mapOf(kAbCd), fs); }),
              "The key map was not saved: \"" + named +
                  "\" is a symbolic link, and a key map is never written through one.");
    EXPECT_EQ(root.read("victim"), kElevenBytes);
    // Opening a dangling link for creation would make the file it points to. This check shows that
    // the save did not do so.
    EXPECT_FALSE(root.exists("nowhere"));
}

// In the parent case the fonts folder is empty, so the save is led to the parent's link. The
// dangling case is the subtle one: a check that follows links reports no file there, so the link
// itself has to be noticed.
INSTANTIATE_TEST_SUITE_P(Links, LinkedKeyMapTest,
                         testing::Values(LinkedCase{"InTheFontsFolder", "fonts/movrel.txt", false,
                                                    false},
                                         LinkedCase{"InTheParent", "movrel.txt", false, true},
                                         LinkedCase{"Dangling", "fonts/movrel.txt", true, false}),
                         CaseName{});

TEST_F(KeyMapFileTest, ALongerFileIsReplacedWhole)
{
    const Bytes eleven = {5, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    root.write("fonts/movrel.txt", eleven);

    SaveKeyMap(workDir(), mapOf({{"a", "b"}, {"c", "d"}, {"", ""}}), fs);
    // The old file had 1 + 2 * 5 = 11 bytes and the new one has 1 + 2 * 2 = 5. Comparing the whole
    // content shows that no tail of the old entries is left.
    EXPECT_EQ(root.read("fonts/movrel.txt"), kFiveBytes);
    EXPECT_EQ(workEntries(), std::vector<std::string>{"movrel.txt"});

    // A new run reads only the two entries the count gives.
    KeyMap fresh;
    LoadKeyMap(workDir(), fresh, fs);
    EXPECT_EQ(fresh.rows(), kAbCd);
}

TEST_F(KeyMapFileTest, ACutShortFileKeepsTheRowsBeforeTheError)
{
    root.write("fonts/movrel.txt", Bytes{3, 'a', 'b', 'c', 'd'});
    KeyMap map;
    // The decoder alone gives just the general read error; the load names the file and the sizes
    // as well. Here 3 entries need 1 + 2 * 3 = 7 bytes and the file has 5.
    EXPECT_EQ(errorOf([&] { LoadKeyMap(workDir(), map, fs); }),
              "Stream read error: the key-map file \"" + inWork() +
                  "\" holds 5 bytes, too few for its count of 3 entries, which needs 7.");
    EXPECT_EQ(map.rows(), kAbCd);
}

TEST_F(KeyMapFileTest, AnEmptyFileIsAReadError)
{
    root.write("fonts/movrel.txt", Bytes{});
    KeyMap map;
    // An empty file lacks even the count byte, so it differs from a file holding the byte 0, which
    // loads as no entries.
    EXPECT_EQ(errorOf([&] { LoadKeyMap(workDir(), map, fs); }),
              "Stream read error: the key-map file \"" + inWork() + "\" is empty.");
    EXPECT_EQ(map.rows(), kStart);
}

TEST_F(KeyMapFileTest, ASecondOpenOfTheSameFolderAddsNothing)
{
    root.write("fonts/movrel.txt", kFiveBytes);
    KeyMap map;
    LoadKeyMap(workDir(), map, fs);
    EXPECT_EQ(errorOf([&] { LoadKeyMap(workDir(), map, fs); }), std::nullopt);
    EXPECT_EQ(map.rows(), kAbCd);
}

TEST_F(KeyMapFileTest, AConflictingKeyNamesTheKey)
{
    // The same key with a different value is a conflict, while an identical pair would be passed
    // over. The row already in the map wins and is not overwritten.
    root.write("fonts/movrel.txt", Bytes{1, 'a', 'x'});
    KeyMap map = mapOf({{"a", "b"}});
    EXPECT_EQ(errorOf([&] { LoadKeyMap(workDir(), map, fs); }),
              "A key with the name of \"a\" already exists");
    EXPECT_EQ(map.rows(), (Rows{{"a", "b"}}));
}

TEST_F(KeyMapFileTest, ARefusedSaveTouchesNoFile)
{
    const KeyMap noValue = mapOf({{"a", "b"}, {"c", ""}});
    FaultyFileSystem recording;

    // Nothing is created where there was no file ...
    EXPECT_TRUE(errorOf([&] { SaveKeyMap(workDir(), noValue, recording); }).has_value());
    // No step was recorded, so the map is checked and encoded before any file is created or
    // written. If the order were reversed, a refusal could leave an empty or cut file behind.
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_TRUE(workEntries().empty());

    // ... and an existing file stays as it was.
    root.write("fonts/movrel.txt", kFiveBytes);
    EXPECT_TRUE(errorOf([&] { SaveKeyMap(workDir(), noValue, recording); }).has_value());
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_EQ(root.read("fonts/movrel.txt"), kFiveBytes);
}

struct FailureCase {
    const char* name;
    bool fileExists;
    FsStep failing;
    std::string message;  // with NAME for the file and REASON for the system's reason
};

class KeyMapFileFailureTest : public KeyMapFileTest,
                              public testing::WithParamInterface<FailureCase> {};

// Every failure names the file and gives the system's reason.
TEST_P(KeyMapFileFailureTest, SaveReportsTheFailingStep)
{
    const FailureCase& c = GetParam();
    if (c.fileExists) {
        root.write("fonts/movrel.txt", kElevenBytes);
    }
    FaultyFileSystem faulty;
    faulty.failAt(c.failing);
    const auto error = errorOf([&] { SaveKeyMap(workDir(), mapOf(kAbCd), faulty); });

    std::string expected = c.message;
    // Every message in the table must contain both placeholders. If one were missing, find would
    // return npos and replace would throw. The lengths 4 and 6 are those of "NAME" and "REASON".
    expected.replace(expected.find("NAME"), 4, inWork());
    expected.replace(expected.find("REASON"), 6, test::kInjectedReason);
    EXPECT_EQ(error, expected);
}

const std::string kWriteError = "Stream write error: \"NAME\": REASON.";

// Failures in creating and renaming use the "Cannot create file" wording; failures in writing,
// committing and syncing the folder use the write error. All of them name movrel.txt itself, even
// when the failing step worked on a temporary file beside it.
INSTANTIATE_TEST_SUITE_P(
    Steps, KeyMapFileFailureTest,
    testing::Values(FailureCase{"CreateANewFile", false, FsStep::CreateNew,
                                "Cannot create file \"NAME\". REASON"},
                    FailureCase{"CreateBesideAFile", true, FsStep::CreateNew,
                                "Cannot create file \"NAME\". REASON"},
                    FailureCase{"WriteOfANewFile", false, FsStep::Write, kWriteError},
                    FailureCase{"WriteBesideAFile", true, FsStep::Write, kWriteError},
                    FailureCase{"Commit", true, FsStep::Commit, kWriteError},
                    FailureCase{"Rename", true, FsStep::Replace,
                                "Cannot create file \"NAME\". REASON"},
                    FailureCase{"SyncFolder", true, FsStep::SyncFolder, kWriteError}),
    CaseName{});

struct KeptCase {
    const char* name;
    FsStep failing;
};

class KeyMapFailedSaveTest : public KeyMapFileTest, public testing::WithParamInterface<KeptCase> {};

// Every failure before the rename leaves the old file as it was, or none
// where there was none, never an empty or half-written one, and no temporary file.
TEST_P(KeyMapFailedSaveTest, LeavesTheOldFileOrNone)
{
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "a file" : "no file");
        // Clears what the pass before left, so that the second pass starts without a file. On the
        // first pass there is nothing to remove, which std::filesystem::remove does not treat as
        // an error.
        std::filesystem::remove(inWork());
        if (existed) {
            root.write("fonts/movrel.txt", kElevenBytes);
        }
        // A new object for each pass, so that the fault is armed afresh and no state carries over.
        FaultyFileSystem faulty;
        faulty.failAt(GetParam().failing);
        EXPECT_TRUE(errorOf([&] { SaveKeyMap(workDir(), mapOf(kAbCd), faulty); }).has_value());
        if (existed) {
            EXPECT_EQ(root.read("fonts/movrel.txt"), kElevenBytes);
            // The content check alone would miss a temporary file left beside the old one; the
            // listing catches it.
            EXPECT_EQ(workEntries(), std::vector<std::string>{"movrel.txt"});
        } else {
            EXPECT_TRUE(workEntries().empty());
        }
    }
}

// SyncFolder is left out on purpose of the rule tested here: it comes after the rename, when the
// new file has already taken the old one's place.
INSTANTIATE_TEST_SUITE_P(Steps, KeyMapFailedSaveTest,
                         testing::Values(KeptCase{"Create", FsStep::CreateNew},
                                         KeptCase{"Write", FsStep::Write},
                                         KeptCase{"Commit", FsStep::Commit},
                                         KeptCase{"Rename", FsStep::Replace}),
                         CaseName{});

// A movrel.txt that is a second name of another file is replaced as a name:
// the other file keeps what it held.
TEST_F(KeyMapFileTest, AHardLinkedFileLeavesTheOtherNameAsItWas)
{
    root.write("shared", kElevenBytes);
    // Both names now lead to the same file data. Writing in place would change "shared" too, while
    // renaming a new file over movrel.txt changes only that one name.
    ASSERT_EQ(::link(root.file("shared").c_str(), inWork().c_str()), 0);
    SaveKeyMap(workDir(), mapOf(kAbCd), fs);
    EXPECT_EQ(root.read("fonts/movrel.txt"), kFiveBytes);
    EXPECT_EQ(root.read("shared"), kElevenBytes);
}

// The temporary file takes the permissions of the file it replaces.
TEST_F(KeyMapFileTest, KeepsThePermissionsOfTheFile)
{
    root.write("fonts/movrel.txt", kElevenBytes);
    // 0604 gives others more than the group, which a newly created file would hardly get by
    // default. Finding it after the save means that it was copied from the old file.
    ASSERT_EQ(::chmod(inWork().c_str(), 0604), 0);
    SaveKeyMap(workDir(), mapOf(kAbCd), fs);
    struct stat st = {};
    ASSERT_EQ(::stat(inWork().c_str(), &st), 0);
    // st_mode also holds the file type; the mask keeps only the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// A folder that takes no new file but a movrel.txt that may be written: the
// file is written over in place, cut to its new length.
TEST_F(KeyMapFileTest, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace)
{
    root.write("fonts/movrel.txt", kElevenBytes);
    FaultyFileSystem faulty;
    // The error code makes the difference. The same step failing with the default injected error
    // is reported to the user, but EACCES leads to writing over the existing file, here from 11
    // bytes down to 5.
    faulty.failAt(FsStep::CreateNew, 1, EACCES);
    SaveKeyMap(workDir(), mapOf(kAbCd), faulty);
    EXPECT_EQ(root.read("fonts/movrel.txt"), kFiveBytes);
    // Shows that the save took the in-place path, and that it reserved once on the way.
    EXPECT_EQ(faulty.count(FsStep::Reserve), 1);
}

struct OddFileCase {
    const char* name;
    // Holds both the file type and the permission bits, as mknod takes them in one value.
    mode_t mode;  // for mknod
    // The words the messages use for this type, with their article, since they are put in straight
    // after "It is ".
    std::string kind;
};

class OddKeyMapFileTest : public KeyMapFileTest, public testing::WithParamInterface<OddFileCase> {};

// A FIFO or a device as movrel.txt: Open and Save refuse it by name at once
// (a FIFO would hold either for ever) and leave it what it is.
TEST_P(OddKeyMapFileTest, IsRefusedWithoutWaitingOnIt)
{
    const OddFileCase& c = GetParam();
    // The device number matters only for the device case; mknod ignores it for a FIFO. Making a
    // device node usually needs special rights, so a refusal skips the test instead of failing it.
    if (::mknod(inWork().c_str(), c.mode, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod: " << std::strerror(errno);
    }
    // Unlike a folder, a FIFO or device does count as found. The search stops here, and load and
    // save can refuse it by name instead of going on to the parent.
    EXPECT_EQ(findKeyMapFile(workDir(), fs), inWork());
    KeyMap map;
    EXPECT_EQ(errorOf([&] { LoadKeyMap(workDir(), map, fs); }),
              cannotOpenMessage(inWork(), "It is " + c.kind + ", not a regular file."));
    EXPECT_EQ(errorOf([&] { SaveKeyMap(workDir(), mapOf(kAbCd), fs); }),
              cannotCreateMessage(inWork(), "It is " + c.kind +
                                                ", not a regular file. Only a regular file is "
                                                "replaced."));
    struct stat st = {};
    ASSERT_EQ(::lstat(inWork().c_str(), &st), 0);
    // Only the type is compared, because the umask may have taken permission bits away when the
    // node was made. A save that replaced it would show up as a regular file.
    EXPECT_EQ(st.st_mode & S_IFMT, c.mode & S_IFMT);
    EXPECT_EQ(workEntries(), std::vector<std::string>{"movrel.txt"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddKeyMapFileTest,
                         testing::Values(OddFileCase{"Fifo", S_IFIFO | 0644, "a FIFO"},
                                         OddFileCase{"Device", S_IFCHR | 0644,
                                                     "a character device"}),
                         CaseName{});

TEST_F(KeyMapFileTest, AFailedReadNamesTheFile)
{
    root.write("fonts/movrel.txt", kFiveBytes);
    FaultyFileSystem faulty;
    faulty.failAt(FsStep::Read);
    KeyMap map;
    // A read that fails in the system is reported as a file that cannot be opened, not as the
    // stream read error used for a file that is too short. No bytes reach the decoder, so the map
    // keeps its start row.
    EXPECT_EQ(errorOf([&] { LoadKeyMap(workDir(), map, faulty); }),
              cannotOpenMessage(inWork(), test::kInjectedReason));
    EXPECT_EQ(map.rows(), kStart);
}

}  // namespace
}  // namespace quillfax
