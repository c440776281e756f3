// quillfax-font run as a process on font files made by our own code.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "base/FileSystem.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "font/Ff.h"
#include "font/FontFile.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

namespace fs = std::filesystem;
// Ordered, so that a member out of place shows.
using Json = nlohmann::ordered_json;
using Bytes = quillfax::ByteBuffer;
using test::CaseName;
using test::concat;
using test::randomBytes;
using test::readFileBytes;
using test::ToolRun;
using test::writeFileBytes;

// A case of a table whose input is some bytes: FF data, a file's contents.
struct BytesCase {
    // The name generator turns this into the last part of the test's name. GoogleTest accepts
    // letters, digits and underscores there and no duplicates within a suite, so a new row needs a
    // fresh name without spaces or dashes.
    const char* name;
    // A function rather than the bytes themselves: the building code runs inside the test that
    // calls it, so an exception there counts as that test's failure.
    std::function<Bytes()> bytes;
};

// Looked for with rfind(kUsageStart, 0) where help must come first. With position 0 the search can
// match at index 0 and nowhere else, which makes it a starts-with check.
constexpr const char* kUsageStart = "Usage: quillfax-font ";

// The message the editor shows for a failed Open of `path`; "" when it opens.
std::string openMessage(const std::string& path)
{
    // The file is opened in this process by the library and the text of its error is kept, so the
    // tool's standard error can be compared with it without a second copy of the wording.
    PosixFileSystem files;
    return test::errorOf([&] { openFontFile(path, files); }).value_or("");
}

std::string unpackMessage(const std::string& path)
{
    // The counterpart of openMessage for unpack, which stops at the container's contents. A file
    // whose container is sound but whose FF data is not gives "" here and a message from
    // openMessage.
    PosixFileSystem files;
    return test::errorOf([&] { readFontFileData(path, files); }).value_or("");
}

using FontToolTest = test::ToolTest;

// --- usage ------------------------------------------------------------------

TEST_F(FontToolTest, HelpGoesToStandardOutput)
{
    // The last list shows that --help wins over the argument count: info without a file is a usage
    // error with exit code 2, but info --help exits with 0.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"info", "--help"}}) {
        SCOPED_TRACE(args.back());
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.rfind(kUsageStart, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(FontToolTest, VersionNamesTheProgramAndTheProjectVersion)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"info", "--version"}}) {
        SCOPED_TRACE(args.front());
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 0);
        // The whole output is compared, so a further line or a missing line break fails the test.
        // QUILLFAX_VERSION comes from the build, which keeps this right when the version changes.
        EXPECT_EQ(result.out, std::string("quillfax-font ") + QUILLFAX_VERSION + "\n");
        EXPECT_EQ(result.err, "");
    }
}

struct UsageCase {
    const char* name;
    // "@" stands for a path in the scratch folder, which is not known when the table is made.
    // Other arguments reach the tool as they are, the empty string included.
    std::vector<std::string> args;
    // How the message after "quillfax-font: " begins. The check is for a prefix, so a row may
    // leave out the end, as ResaveWithTwoFiles does with its count of arguments given.
    const char* problem;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would not do here,
// as it brings a second testing::Test base beside the one FontToolTest already has.
class UsageErrorTest : public FontToolTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, PrintsUsageToStandardErrorAndExits2)
{
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // font.ff is not created for these tests. A tool that opened the file before checking its
        // arguments would report a missing file and exit with 1, not 2.
        args.push_back(arg == "@" ? path("font.ff") : arg);
    }
    const ToolRun result = run(args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(std::string("quillfax-font: ") + GetParam().problem, 0), 0u)
        << result.err;
    EXPECT_NE(result.err.find(kUsageStart), std::string::npos) << result.err;
    // The message stays in sight: a pointer to --help, not the whole help.
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), 5) << result.err;
    // A usage error must be found before anything is written: neither an output file nor a
    // temporary one may appear in the folder.
    EXPECT_TRUE(folder().empty());
}

// The empty first argument leaves out the instantiation prefix, so a test is called
// UsageErrorTest.PrintsUsageToStandardErrorAndExits2/NoCommand. This works once per suite, since a
// second instantiation would need a name of its own.
INSTANTIATE_TEST_SUITE_P(
    , UsageErrorTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command given"},
        UsageCase{"UnknownCommand", {"show", "@"}, "unknown command \"show\""},
        UsageCase{"InfoWithoutFile", {"info"}, "info takes 1 argument, 0 given"},
        UsageCase{"DumpWithTwoFiles", {"dump", "@", "@"}, "dump takes 1 argument, 2 given"},
        UsageCase{"ResaveWithTwoFiles", {"resave", "@", "x"}, "resave takes 1 argument"},
        UsageCase{"UnpackWithoutOut", {"unpack", "@"}, "unpack takes 2 arguments, 1 given"},
        UsageCase{"PackWithThree", {"pack", "a", "@", "b"}, "pack takes 2 arguments, 3 given"},
        UsageCase{"PackToAnEmptyName", {"pack", "@", ""}, "a file name is empty"},
        UsageCase{"InfoOfAnEmptyName", {"info", ""}, "a file name is empty"}),
    CaseName{});

// --- info -------------------------------------------------------------------

struct InfoCase {
    const char* name;
    std::function<Bytes()> file;
    // The complete standard output, not a part of it: a new line in info's output means a change
    // to infoText and with it to all rows.
    std::string expected;
};

class InfoTest : public FontToolTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoTest, PrintsTheNumbersOfTheOpenedFont)
{
    writeFileBytes(path("font.ff"), GetParam().file());
    const ToolRun result = run({"info", path("font.ff")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, GetParam().expected);
}

Bytes twoGlyphFontWithMaxWidth(std::uint8_t maxWidth)
{
    Bytes ff = test::twoGlyphFontBytes();
    // FF data starts with the height in byte 0 and the max width in byte 1, followed by 128 width
    // bytes from byte 2. The glyphs keep their widths of 3 and 5, so a value below 5 contradicts
    // the data.
    ff[1] = maxWidth;
    return ff;
}

// The unpacked size comes before the packed size. Both are std::size_t, so swapped arguments
// compile and show up only as a failing comparison.
std::string infoText(int height, int maxWidth, int present, std::size_t unpacked,
                     std::size_t packed)
{
    return "height: " + std::to_string(height) + "\nmax width: " + std::to_string(maxWidth) +
           "\npresent glyphs: " + std::to_string(present) +
           "\nunpacked size: " + std::to_string(unpacked) +
           "\npacked size: " + std::to_string(packed) + "\n";
}

// 392 is the 386-byte header plus the glyph rows. Pixels take 2 bits and rows are filled up to
// whole bytes: glyph 0, 3 wide, has 2 rows of 1 byte, and glyph 2, 5 wide, has 2 rows of 2 bytes,
// so 386 + 2 + 4 = 392. In EveryGlyphPresent a row of 6 pixels is 12 bits, again 2 bytes, which
// gives 386 + 128 * 9 * 2 = 2690.
INSTANTIATE_TEST_SUITE_P(
    , InfoTest,
    ::testing::Values(
        InfoCase{"TwoGlyphFont", [] { return buildContainer(test::twoGlyphFontBytes()); },
                 infoText(2, 5, 2, 392, fabLiteralPackedSize(392))},
        // The max width shown is the one the Open leaves: raised to the widest glyph.
        InfoCase{"MaxWidthBelowWidestGlyph",
                 [] { return buildContainer(twoGlyphFontWithMaxWidth(1)); },
                 infoText(2, 5, 2, 392, fabLiteralPackedSize(392))},
        InfoCase{"MaxWidthAboveWidestGlyph",
                 [] { return buildContainer(twoGlyphFontWithMaxWidth(200)); },
                 infoText(2, 200, 2, 392, fabLiteralPackedSize(392))},
        // The packed size is the file's, so bytes after the end marker count.
        InfoCase{"BytesAfterTheEndMarker",
                 [] {
                     const Bytes container = buildContainer(test::twoGlyphFontBytes());
                     // The five bytes raise the packed size by 5 and leave the unpacked size at
                     // 392, because unpacking stops at the end marker.
                     return concat({container, Bytes(5, 0xAB)});
                 },
                 infoText(2, 5, 2, 392, fabLiteralPackedSize(392) + 5)},
        InfoCase{"EveryGlyphPresent",
                 [] { return buildContainer(encodeFf(test::makeUniformFont(9, 6))); },
                 infoText(9, 6, 128, 386 + 128 * 9 * 2, fabLiteralPackedSize(386 + 128 * 9 * 2))},
        InfoCase{"NoGlyphs", [] { return buildContainer(encodeFf(test::makeFont(4, {}))); },
                 infoText(4, 0, 0, 386, 449)}),
    CaseName{});

// --- dump -------------------------------------------------------------------

std::vector<std::string> keysOf(const Json& object)
{
    // The order of the result is the order in the text, because ordered_json keeps members as they
    // were read. With plain nlohmann::json they would come out sorted by name and a moved member
    // would go unnoticed.
    std::vector<std::string> keys;
    for (const auto& member : object.items()) {
        keys.push_back(member.key());
    }
    return keys;
}

// The sizes are compared first because the loop indexes the array. A failed ASSERT leaves this
// helper but not its caller, which goes on with its next check. Both sides are widened to 64 bits,
// so byte-sized entries are compared and printed as numbers rather than characters.
void expectNumbers(const Json& array, const auto& expected)
{
    ASSERT_TRUE(array.is_array());
    ASSERT_EQ(array.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(array[i].is_number_integer()) << "entry " << i;
        EXPECT_EQ(array[i].get<std::int64_t>(), static_cast<std::int64_t>(expected[i]))
            << "entry " << i;
    }
}

std::string pixelDigits(const TLetter& letter)
{
    std::string digits;
    for (const std::uint8_t pixel : letter.pixels) {
        // One digit for each pixel, rows joined without a separator. This holds for values up to
        // 9, and 2-bit pixels reach 3 at most. A glyph without pixels gives "".
        digits += static_cast<char>('0' + pixel);
    }
    return digits;
}

void expectJsonIsFont(const Json& json, const Ttipofont1& font)
{
    // Comparing the list of keys, in order, catches missing, extra and moved members at once. It
    // has to be an ASSERT: at() on a const object throws for a missing key.
    ASSERT_EQ(keysOf(json), (std::vector<std::string>{"height", "maxWidth", "glyphCount", "widths",
                                                      "offsets", "glyphs"}));
    EXPECT_EQ(json.at("height"), font.height);
    EXPECT_EQ(json.at("maxWidth"), font.maxWidth);
    // glyphCount counts the slots of the tables, present or not. For the two-glyph font dump says
    // 128, while info gives 2 present glyphs.
    EXPECT_EQ(json.at("glyphCount"), 128);
    expectNumbers(json.at("widths"), font.widths);
    expectNumbers(json.at("offsets"), font.offsets);
    const Json& glyphs = json.at("glyphs");
    ASSERT_TRUE(glyphs.is_array());
    ASSERT_EQ(glyphs.size(), font.letters.size());
    for (std::size_t i = 0; i < font.letters.size(); ++i) {
        SCOPED_TRACE("glyph " + std::to_string(i));
        const Json& glyph = glyphs[i];
        const TLetter& letter = font.letters[i];
        ASSERT_EQ(keysOf(glyph),
                  (std::vector<std::string>{"present", "width", "height", "pixels"}));
        ASSERT_TRUE(glyph.at("present").is_boolean());
        EXPECT_EQ(glyph.at("present"), letter.present != 0);
        EXPECT_EQ(glyph.at("width"), letter.width);
        EXPECT_EQ(glyph.at("height"), letter.height);
        EXPECT_EQ(glyph.at("pixels"), pixelDigits(letter));
    }
}

class DumpTest : public FontToolTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(DumpTest, PrintsTheDecodedFontAsJson)
{
    const Bytes ff = GetParam().bytes();
    test::writeContainerFile(path("font.ff"), ff);
    const ToolRun result = run({"dump", path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The expected font is decoded here from the same FF bytes, so this compares the tool's JSON
    // with the library's reading. Output that is not JSON makes parse throw, which fails the test.
    // That the decoded pixels themselves are right is checked by DumpShowsTheGlyphsPixelsRowByRow.
    expectJsonIsFont(Json::parse(result.out), decodeFf(ff));
}

Bytes twoGlyphFontSharingData()
{
    // Glyph 2 reads its rows from glyph 0's bytes.
    Bytes ff = test::twoGlyphFontBytes();
    // Entries are 2 bytes, so glyph 2's is 4 bytes into the table; it changes from 388 to 386. The
    // glyph needs 2 rows of 2 bytes, now bytes 386 to 389, which is still inside the 392 bytes, so
    // the font opens.
    storeU16LE(ff, kFfOffsetTable + 2 * 2, 386);
    return ff;
}

INSTANTIATE_TEST_SUITE_P(
    , DumpTest,
    ::testing::Values(BytesCase{"TwoGlyphFont", test::twoGlyphFontBytes},
                      // The offsets shown are the file's, not the ones a save would write.
                      BytesCase{"SharedGlyphData", twoGlyphFontSharingData},
                      BytesCase{"ManyWidths",
                                [] {
                                    // Widths on both sides of a byte boundary: 4 and 8 pixels fill
                                    // 1 and 2 bytes exactly, 5 needs 2 bytes and 13 needs 4. 0 is
                                    // an absent glyph between present ones, and 255 is the largest
                                    // width a byte can hold, with rows of 64 bytes.
                                    const std::vector<int> widths{1, 4, 5, 0, 8, 13, 255};
                                    return encodeFf(test::makeFont(3, widths));
                                }},
                      BytesCase{"NoGlyphs", [] { return encodeFf(test::makeFont(0, {})); }}),
    CaseName{});

TEST_F(FontToolTest, DumpShowsTheGlyphsPixelsRowByRow)
{
    test::writeContainerFile(path("font.ff"), test::twoGlyphFontBytes());
    const ToolRun result = run({"dump", path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Json json = Json::parse(result.out);
    const Json& glyphs = json.at("glyphs");
    // Two rows of 3 pixels, 123 and 031. Glyph 2 below has two rows of 5, 11112 and 30001. The
    // bits that fill up a row's last byte must not show as pixels.
    EXPECT_EQ(glyphs.at(0).at("pixels"), "123031");
    EXPECT_EQ(glyphs.at(2).at("pixels"), "1111230001");
    EXPECT_EQ(glyphs.at(1).at("present"), false);
    EXPECT_EQ(glyphs.at(1).at("pixels"), "");
    const Json& offsets = json.at("offsets");
    EXPECT_EQ(offsets.at(0), 386);
    // Absent glyphs have offsets too: glyph 1 has the place where glyph 2's data starts, 386 + 2 =
    // 388, and the glyphs from 3 on have the end of the data, 392.
    EXPECT_EQ(offsets.at(1), 388);
    EXPECT_EQ(offsets.at(3), 392);
    EXPECT_EQ(offsets.at(127), 392);
}

// Scripts and diffs read the dump line by line: the head, each table and each glyph on a line.
TEST_F(FontToolTest, DumpKeepsItsLayout)
{
    test::writeContainerFile(path("font.ff"), test::twoGlyphFontBytes());
    const ToolRun result = run({"dump", path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Compared as text because parsing would hide line breaks and spaces. The first three entries
    // of each table are written out and the loops from 3 to 127 add the other 125.
    std::string expected = "{\"height\":2,\"maxWidth\":5,\"glyphCount\":128,\n\"widths\":[3,0,5";
    for (int i = 3; i < 128; ++i) {
        expected += ",0";
    }
    expected += "],\n\"offsets\":[386,388,388";
    for (int i = 3; i < 128; ++i) {
        expected += ",392";
    }
    expected += "],\n\"glyphs\":[\n"
                "{\"present\":true,\"width\":3,\"height\":2,\"pixels\":\"123031\"},\n"
                "{\"present\":false,\"width\":0,\"height\":0,\"pixels\":\"\"},\n"
                "{\"present\":true,\"width\":5,\"height\":2,\"pixels\":\"1111230001\"}";
    for (int i = 3; i < 128; ++i) {
        expected += ",\n{\"present\":false,\"width\":0,\"height\":0,\"pixels\":\"\"}";
    }
    expected += "\n]}\n";
    EXPECT_EQ(result.out, expected);
}

TEST_F(FontToolTest, DumpFailsWhenStandardOutputCannotBeWritten)
{
    // Every write to /dev/full fails as if the disk were full. The device is a Linux one, hence
    // the skip elsewhere.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    test::writeContainerFile(path("font.ff"), test::twoGlyphFontBytes());
    // Called directly because run() has no place for the file that standard output goes to. A dump
    // that ignored the failed write would exit with 0 and leave a script with a cut or empty file.
    const ToolRun result = test::runTool({"dump", path("font.ff")}, scratch_.path(), "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot write the output"), std::string::npos) << result.err;
}

// --- resave -----------------------------------------------------------------

TEST_F(FontToolTest, ResaveWritesWhatSaveAndCompressWritesAndKeepsTheOldFile)
{
    // Not as a save writes it: shared glyph data and a max width below the widest glyph.
    Bytes ff = twoGlyphFontSharingData();
    // Below the widest glyph, which is 5 wide: opening raises it to 5, and the save writes the
    // raised value.
    ff[1] = 1;
    // The three bytes after the end marker are dropped by the save but must be in the backup. This
    // tells a backup that is the old file from one packed anew from the opened font.
    const Bytes original = concat({buildContainer(ff), Bytes(3, 0x55)});
    const Bytes expected = buildContainer(encodeFf(decodeFf(ff)));
    // Without a difference between the two, a resave that left the font file untouched would pass
    // the comparison below.
    ASSERT_NE(expected, original);
    writeFileBytes(path("font.ff"), original);

    ToolRun result = run({"resave", path("font.ff")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFileBytes(path("font.ff")), expected);
    EXPECT_EQ(readFileBytes(path("font.ff.bak")), original);
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "font.ff.bak"}));

    // A second save replaces the backup with the first save's file.
    result = run({"resave", path("font.ff")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Saving what a save wrote gives the same bytes again. Unlike pack, resave does not skip a
    // save that changes nothing, so the backup moves on and the original bytes are gone after this
    // run.
    EXPECT_EQ(readFileBytes(path("font.ff")), expected);
    EXPECT_EQ(readFileBytes(path("font.ff.bak")), expected);
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "font.ff.bak"}));
}

TEST_F(FontToolTest, ResaveWarnsButSavesWhenNoBackupCanBeMade)
{
    // A backup name taken by a folder that cannot be deleted: both renames fail.
    fs::create_directories(path("font.ff.bak/keep"));
    // The max width of 1 becomes 5 on opening, so the saved file differs from the one before and
    // the comparison below shows that the save took place.
    const Bytes ff = twoGlyphFontWithMaxWidth(1);
    test::writeContainerFile(path("font.ff"), ff);

    const ToolRun result = run({"resave", path("font.ff")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The complete standard error: one warning and no error. The lost backup does not count as a
    // failure, so the exit code stays 0.
    EXPECT_EQ(result.err, "quillfax-font: warning: " +
                              backupRenameMessage(path("font.ff"), "Is a directory") + "\n");
    EXPECT_EQ(readFileBytes(path("font.ff")), buildContainer(encodeFf(decodeFf(ff))));
    // The subfolder keeps font.ff.bak from being empty, so a plain delete or rename cannot remove
    // it. It must still be there after the save has tried.
    EXPECT_TRUE(fs::is_directory(path("font.ff.bak/keep")));
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "font.ff.bak"}));
}

// --- pack and unpack --------------------------------------------------------

class PackRoundTripTest : public FontToolTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(PackRoundTripTest, UnpackGivesBackWhatWasPacked)
{
    const Bytes input = GetParam().bytes();
    writeFileBytes(path("in.bin"), input);
    // An older, longer file under the output name: it must be replaced whole.
    writeFileBytes(path("out.bin"), Bytes(input.size() + 100, 0xEE));

    ToolRun result = run({"pack", path("in.bin"), path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    // The tool's file must be byte for byte what the library builds. A round trip alone would also
    // pass if pack and unpack shared the same mistake.
    EXPECT_EQ(readFileBytes(path("font.ff")), buildContainer(input));

    result = run({"unpack", path("font.ff"), path("out.bin")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFileBytes(path("out.bin")), input);
    // No backup on either side: font.ff did not exist before the pack, and unpack replaces out.bin
    // without keeping the older file. The older output is therefore lost for good.
    EXPECT_EQ(folder(), (std::set<std::string>{"in.bin", "font.ff", "out.bin"}));
}

// 17 bytes is the least that pack accepts; PackFailureTest has 16. The 600 random bytes show that
// pack does not look at whether its input is a font.
INSTANTIATE_TEST_SUITE_P(
    , PackRoundTripTest,
    ::testing::Values(BytesCase{"SeventeenBytes", [] { return randomBytes(17, 0); }},
                      BytesCase{"NotAFont", [] { return randomBytes(600, 3); }},
                      BytesCase{"HeaderOnlyFont", [] { return encodeFf(test::makeFont(4, {})); }},
                      BytesCase{"TwoGlyphFont", test::twoGlyphFontBytes}),
    CaseName{});

TEST_F(FontToolTest, PackKeepsThePreviousFileAsBackup)
{
    const Bytes previous = buildContainer(test::twoGlyphFontBytes());
    writeFileBytes(path("font.ff"), previous);
    writeFileBytes(path("in.bin"), randomBytes(40, 9));

    const ToolRun result = run({"pack", path("in.bin"), path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFileBytes(path("font.ff")), buildContainer(randomBytes(40, 9)));
    EXPECT_EQ(readFileBytes(path("font.ff.bak")), previous);
}

struct PackOverCase {
    const char* name;
    // Gets the input because most rows are made from it: the same data, one byte more, one byte
    // less.
    std::function<Bytes(const Bytes& input)> file;  // what the font file holds before
    bool saved;
};

class PackOverTest : public FontToolTest, public ::testing::WithParamInterface<PackOverCase> {};

// Packing the bytes the font file unpacks to already changes nothing: the
// backup stays the way back to the font before.
TEST_P(PackOverTest, SavesOnlyWhenTheUnpackedDataChanges)
{
    const Bytes input = test::twoGlyphFontBytes();
    writeFileBytes(path("in.bin"), input);
    const Bytes previous = GetParam().file(input);
    writeFileBytes(path("font.ff"), previous);
    // Recognisable bytes that are neither the input nor the previous file, so the test can tell a
    // backup left alone from one that was replaced.
    const Bytes backup = randomBytes(30, 5);
    writeFileBytes(path("font.ff.bak"), backup);

    const ToolRun result = run({"pack", path("in.bin"), path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Both outcomes exit with 0, so a script has to read standard error to learn that nothing was
    // saved. When the save is skipped, the font file and the backup both keep their bytes.
    if (GetParam().saved) {
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(readFileBytes(path("font.ff")), buildContainer(input));
        EXPECT_EQ(readFileBytes(path("font.ff.bak")), previous);
    } else {
        EXPECT_EQ(result.err, "quillfax-font: warning: \"" + path("font.ff") +
                                  "\" holds the bytes of \"" + path("in.bin") +
                                  "\" already, so it was not saved\n");
        EXPECT_EQ(readFileBytes(path("font.ff")), previous);
        EXPECT_EQ(readFileBytes(path("font.ff.bak")), backup);
    }
    EXPECT_EQ(folder(), (std::set<std::string>{"in.bin", "font.ff", "font.ff.bak"}));
}

// The rows differ in what font.ff unpacks to. NoContainer stores the raw input, which cannot be
// unpacked at all: the pack then saves over it and keeps it as the backup, instead of failing.
INSTANTIATE_TEST_SUITE_P(
    , PackOverTest,
    ::testing::Values(
        PackOverCase{"TheSameContainer", [](const Bytes& in) { return buildContainer(in); }, false},
        // The same data, though a pack would write other bytes.
        PackOverCase{"TheSameDataAndBytesAfterTheEndMarker",
                     [](const Bytes& in) {
                         // The file's bytes differ from a fresh pack but unpack to the same data.
                         // A comparison of packed files would save here and lose the older backup.
                         const Bytes tail(5, 0xAB);
                         return concat({buildContainer(in), tail});
                     },
                     false},
        PackOverCase{"OtherData", [](const Bytes&) { return buildContainer(randomBytes(40, 8)); },
                     true},
        PackOverCase{"TheDataAndOneByteMore",
                     [](const Bytes& in) {
                         // One zero byte more, 393 against 392: the comparison has to include the
                         // length, or the longer data would pass for the same.
                         const Bytes longer = concat({in, Bytes(1, 0)});
                         return buildContainer(longer);
                     },
                     true},
        PackOverCase{
            "TheDataWithoutItsLastByte",
            [](const Bytes& in) { return buildContainer(Bytes(in.begin(), in.end() - 1)); }, true},
        PackOverCase{"NoContainer", [](const Bytes& in) { return in; }, true}),
    CaseName{});

TEST_F(FontToolTest, UnpackKeepsDataThatIsNoFont)
{
    // unpack checks the container only; FF data too short to be a font still comes out.
    test::writeContainerFile(path("font.ff"), randomBytes(20, 1));
    const ToolRun result = run({"unpack", path("font.ff"), path("out.bin")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFileBytes(path("out.bin")), randomBytes(20, 1));
}

struct PackFailureCase {
    const char* name;
    // Makes in.bin, or leaves it out for MissingInput. It runs inside the test because the path
    // belongs to the test's own scratch folder.
    std::function<void(const std::string& inPath)> makeInput;
    std::function<std::string(const std::string& inPath)> message;
};

class PackFailureTest : public FontToolTest,
                        public ::testing::WithParamInterface<PackFailureCase> {};

TEST_P(PackFailureTest, LeavesTheFontFileAlone)
{
    const Bytes previous = buildContainer(test::twoGlyphFontBytes());
    writeFileBytes(path("font.ff"), previous);
    GetParam().makeInput(path("in.bin"));
    // Taken after makeInput, so the input file is in the set when there is one. The same set
    // afterwards shows that neither a backup nor a temporary file was made.
    const std::set<std::string> before = folder();

    const ToolRun result = run({"pack", path("in.bin"), path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quillfax-font: " + GetParam().message(path("in.bin")) + "\n");
    EXPECT_EQ(readFileBytes(path("font.ff")), previous);
    EXPECT_EQ(folder(), before);
}

// Size is the whole input's length. The limit is on the input alone, so a file of 16 bytes is
// refused and one of 17 is packed.
std::string tooShortMessage(const std::string& inPath, int size)
{
    return "Cannot pack \"" + inPath + "\": it holds " + std::to_string(size) +
           " bytes, at least 17 are needed.";
}

INSTANTIATE_TEST_SUITE_P(
    , PackFailureTest,
    ::testing::Values(
        PackFailureCase{"EmptyInput", [](const std::string& in) { writeFileBytes(in, {}); },
                        [](const std::string& in) { return tooShortMessage(in, 0); }},
        PackFailureCase{"SixteenBytes",
                        [](const std::string& in) { writeFileBytes(in, randomBytes(16, 0)); },
                        [](const std::string& in) { return tooShortMessage(in, 16); }},
        PackFailureCase{"MissingInput", [](const std::string&) {},
                        [](const std::string& in) {
                            return cannotOpenMessage(in, "No such file or directory");
                        }}),
    CaseName{});

TEST_F(FontToolTest, UnpackThatCannotWriteItsOutputLeavesNoFileBehind)
{
    test::writeFontFile(path("font.ff"), test::twoGlyphFont());
    fs::create_directory(path("folder"));
    // A missing folder fails at once; a folder under the output name fails
    // only when the written temporary file is put in its place.
    for (const std::string out : {"no-such-folder/out.bin", "folder"}) {
        SCOPED_TRACE(out);
        const ToolRun result = run({"unpack", path("font.ff"), path(out)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // Both ways of failing begin with the same words, although one comes before anything is
        // written and the other after.
        EXPECT_EQ(result.err.rfind("quillfax-font: Cannot create file \"", 0), 0u) << result.err;
        EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "folder"}));
        // The temporary file must be deleted, not moved into the folder that has the output's
        // name.
        EXPECT_TRUE(fs::is_empty(path("folder")));
    }
}

// --- files that cannot be opened --------------------------------------------

struct BadFileCase {
    const char* name;
    // No value: the file does not exist.
    std::function<std::optional<Bytes>()> file;
    // The container itself is sound, only its FF data is not: unpack works.
    bool containerSound;
};

class BadFileTest : public FontToolTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, EveryCommandReportsTheEditorsMessageAndChangesNothing)
{
    const std::optional<Bytes> file = GetParam().file();
    if (file) {
        writeFileBytes(path("font.ff"), *file);
    }
    const std::string fontPath = path("font.ff");
    const std::string openError = openMessage(fontPath);
    // An empty message would mean that the library opens the file, so the row would not be a bad
    // file at all.
    ASSERT_NE(openError, "");

    std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
        {{"info", fontPath}, openError},
        {{"dump", fontPath}, openError},
        {{"resave", fontPath}, openError},
    };
    // For a sound container unpack succeeds and writes out.bin, which would break the checks on
    // the folder below, so it is left out of the runs.
    if (!GetParam().containerSound) {
        runs.push_back({{"unpack", fontPath, path("out.bin")}, unpackMessage(fontPath)});
    }
    for (const auto& [args, message] : runs) {
        SCOPED_TRACE(args[0]);
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quillfax-font: " + message + "\n");
        if (file) {
            // A failed resave counts here as well: the font file keeps its bytes, and no backup
            // appears beside it.
            EXPECT_EQ(readFileBytes(fontPath), *file);
            EXPECT_EQ(folder(), (std::set<std::string>{"font.ff"}));
        } else {
            EXPECT_TRUE(folder().empty());
        }
    }
}

Bytes validFile() { return buildContainer(test::twoGlyphFontBytes()); }

Bytes withDeclaredSize(std::uint32_t size)
{
    Bytes file = validFile();
    // The declared unpacked size is 4 bytes, little-endian, at offset 18. The packed stream still
    // yields 392 bytes, so with 1000 declared it ends 608 bytes early.
    storeU32LE(file, 18, size);
    return file;
}

Bytes ffHeaderWithUnstoredGlyph()
{
    // A header and nothing else, 386 bytes with indexes 0 to 385. Glyph 0 is 4 pixels wide and 1
    // high, so it needs the one byte at offset 386, just past the end. A bounds check that is off
    // by one would let it through.
    Bytes ff(kFfHeaderSize, 0);
    ff[0] = 1;  // height
    ff[2] = 4;  // glyph 0: one row of one byte, past the end of the data
    storeU16LE(ff, kFfOffsetTable, 386);
    return ff;
}

INSTANTIATE_TEST_SUITE_P(
    , BadFileTest,
    ::testing::Values(
        BadFileCase{"Missing", [] { return std::optional<Bytes>(); }, false},
        BadFileCase{"Empty", [] { return std::optional<Bytes>(Bytes{}); }, false},
        BadFileCase{"ShorterThanTheHeader",
                    [] {
                        Bytes file = validFile();
                        file.resize(100);
                        return std::optional<Bytes>(file);
                    },
                    false},
        BadFileCase{"SignatureEndsWrong",
                    [] {
                        Bytes file = validFile();
                        // The bytes before this one stay as they were, so a check of the first
                        // letters alone would accept the file.
                        file[13] = 0x01;
                        return std::optional<Bytes>(file);
                    },
                    false},
        BadFileCase{"StreamEndsBeforeTheEndMarker",
                    [] {
                        Bytes file = validFile();
                        // The header is whole and ten bytes of the packed stream remain, so the
                        // error can come only from reading the stream, not from the header checks.
                        file.resize(kMadspackBodyOffset + 10);
                        return std::optional<Bytes>(file);
                    },
                    false},
        BadFileCase{"CopyBeforeTheFirstByte",
                    [] {
                        // A short form (flags 0 0 0 0) copying 1 byte back from nothing.
                        Bytes file = validFile();
                        file.resize(kMadspackBodyOffset);
                        // These three bytes are the entire stream. No output exists when the copy
                        // is reached, so it would read before the start of the buffer.
                        file.insert(file.end(), {0x00, 0x00, 0xFF});
                        return std::optional<Bytes>(file);
                    },
                    false},
        BadFileCase{"FewerBytesThanDeclared",
                    [] { return std::optional<Bytes>(withDeclaredSize(1000)); }, false},
        BadFileCase{"FfShorterThanItsHeader",
                    [] { return std::optional<Bytes>(buildContainer(randomBytes(385, 0))); }, true},
        BadFileCase{
            "GlyphRowsPastTheEnd",
            [] { return std::optional<Bytes>(buildContainer(ffHeaderWithUnstoredGlyph())); },
            true}),
    CaseName{});

// The exact texts, independent of the core that makes them.
TEST_F(FontToolTest, MessagesNameTheFile)
{
    Bytes notContainer = validFile();
    // A lower-case first letter is enough to refuse the file: the signature is compared with
    // regard to case.
    notContainer[0] = 'm';
    writeFileBytes(path("plain.ff"), notContainer);
    ToolRun result = run({"info", path("plain.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: " + path("plain.ff") + "is NOT a MADSPACK 2.0 file.\n");

    result = run({"dump", path("absent.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Cannot open file \"" + path("absent.ff") +
                              "\". No such file or directory\n");
}

}  // namespace
}  // namespace quillfax
