// quillfax-font's export, import and preview run as a process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "exchange/Bdf.h"
#include "exchange/GlyphSheet.h"
#include "exchange/Png.h"
#include "exchange/Preview.h"
#include "exchange/SheetPng.h"
#include "font/FontFile.h"
#include "font/GlyphOps.h"
#include "pack/Madspack.h"
#include "tests/app/ToolProcess.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TrueTypeFont.h"

namespace quillfax {
namespace {

using test::asSavedAndLoaded;
using test::CaseName;
using test::previewFont;
using test::readFileBytes;
using test::ToolRun;
using test::writeFileBytes;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Bytes = std::vector<std::uint8_t>;

// Copies the characters by iterator and not as a C string, so a zero byte inside the text would
// not end it early.
Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Reads a font in the test's own process, not through the tool, so what the tool wrote is checked
// on its own. A file that cannot be opened as a font raises an error here, which the damaged-font
// test relies on.
Ttipofont1 openFont(const std::string& path)
{
    PosixFileSystem files;
    return openFontFile(path, files).font;
}

// The two helpers return void because gtest's ASSERT macros need that. A failed ASSERT leaves just
// the helper: the calling test is marked as failed but runs on to its next line.
class ExchangeTest : public test::ToolTest {
protected:
    // Runs the tool and expects it to succeed without a word.
    void runQuietly(const std::vector<std::string>& args) const
    {
        const ToolRun result = run(args);
        // The tool's error output is streamed into the failure message, as the exit code alone
        // would not say what went wrong.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
    }

    // Runs an import and expects it to succeed, warning at most of the codes
    // that have no glyph (a BDF names only the present glyphs).
    void runImport(const std::vector<std::string>& args) const
    {
        const ToolRun result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
        // A sheet import stays silent here, while a BDF import of a font with fewer than 128
        // glyphs warns. Silence is accepted for either kind, so the format tests can share this
        // helper.
        if (!result.err.empty()) {
            // MatchesRegex has to match the whole text, so a second warning line after this one
            // would fail the test.
            EXPECT_THAT(result.err, ::testing::MatchesRegex("quillfax-font: warning: [0-9]+ codes "
                                                            "of 1 to 128 have no glyph in .* and "
                                                            "stay absent\n"));
        }
    }
};

// --- usage ------------------------------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    // The text between the program name and the blank line before the usage. The test adds both
    // ends itself, so a case must give the message complete and without a line break at its end.
    std::string problem;
};

class ExchangeUsageTest : public ExchangeTest, public ::testing::WithParamInterface<UsageCase> {};

// The files named in the cases are not created by the test. A tool that opened its input first
// would report a missing file with exit code 1, so exit code 2 with the expected text shows that
// the arguments alone decided.
TEST_P(ExchangeUsageTest, IsAUsageErrorBeforeAnyFileIsTouched)
{
    const ToolRun result = run(GetParam().args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, StartsWith("quillfax-font: " + GetParam().problem + "\n\nUsage: "));
}

// Some cases look alike but take different paths. In "dir.png/font" the dot belongs to the folder,
// so the file has no extension. --mono takes no value, so "yes" counts as a third argument beside
// in.ttf and font.ff. Values come both as "--size 0" and as "--size=256", and options stand before
// or after the files, so both spellings and positions are covered. "caf\xC3" ends in the first
// byte of a two-byte UTF-8 character whose second byte is absent. The suite prefix is empty, which
// gtest allows once for a suite.
INSTANTIATE_TEST_SUITE_P(
    , ExchangeUsageTest,
    ::testing::Values(
        UsageCase{"ExportToAnotherFormat",
                  {"export", "font.ff", "font.txt"},
                  "export takes the format from the extension, .bdf or .png: \"font.txt\""},
        UsageCase{"ExportWithoutExtension",
                  {"export", "font.ff", "dir.png/font"},
                  "export takes the format from the extension, .bdf or .png: \"dir.png/font\""},
        UsageCase{"SizeZero",
                  {"import", "in.ttf", "font.ff", "--size", "0"},
                  "--size takes a whole number of pixels from 1 to 255, not \"0\""},
        UsageCase{"SizeTooLarge",
                  {"import", "in.ttf", "font.ff", "--size=256"},
                  "--size takes a whole number of pixels from 1 to 255, not \"256\""},
        UsageCase{"SizeNotANumber",
                  {"import", "--size", "12px", "in.ttf", "font.ff"},
                  "--size takes a whole number of pixels from 1 to 255, not \"12px\""},
        UsageCase{
            "SizeWithoutValue", {"import", "in.ttf", "font.ff", "--size"}, "--size needs a value"},
        UsageCase{"OverhangOfAnotherKind",
                  {"import", "in.bdf", "font.ff", "--overhang", "crop"},
                  "--overhang takes fit, clip or refuse, not \"crop\""},
        UsageCase{"InksTwiceTheSame",
                  {"import", "in.bdf", "font.ff", "--inks", "1,1,2"},
                  "--inks takes the inks 1, 2 and 3 in some order, as 3,2,1, not \"1,1,2\""},
        UsageCase{"InksTooFew",
                  {"export", "font.ff", "out.bdf", "--inks=1,2"},
                  "--inks takes the inks 1, 2 and 3 in some order, as 3,2,1, not \"1,2\""},
        UsageCase{"InksOfZero",
                  {"import", "in.bdf", "font.ff", "--inks", "0,1,2"},
                  "--inks takes the inks 1, 2 and 3 in some order, as 3,2,1, not \"0,1,2\""},
        UsageCase{"InksForAGlyphSheet",
                  {"export", "font.ff", "out.png", "--inks", "1,2,3"},
                  "a glyph sheet keeps the inks as they are: --inks does not apply to it"},
        UsageCase{"MonoWithAValue",
                  {"import", "in.ttf", "font.ff", "--mono", "yes"},
                  "import takes 2 arguments, 3 given"},
        UsageCase{"SizeOfExport",
                  {"export", "font.ff", "out.bdf", "--size", "9"},
                  "export has no option --size; its option is --inks"},
        UsageCase{"MisspeltOption",
                  {"import", "in.ttf", "font.ff", "--szie", "3"},
                  "import has no option --szie; its options are --size, --face, --instance, "
                  "--mono, --overhang and --inks"},
        UsageCase{"MisspeltOptionWithItsValue",
                  {"import", "--szie=3", "in.ttf", "font.ff"},
                  "import has no option --szie; its options are --size, --face, --instance, "
                  "--mono, --overhang and --inks"},
        UsageCase{"OptionOfACommandWithoutOptions",
                  {"info", "font.ff", "--verbose"},
                  "info has no option --verbose; it takes none"},
        UsageCase{"FaceNotANumber",
                  {"import", "in.ttc", "font.ff", "--face", "first"},
                  "--face takes the number of a face, from 0, not \"first\""},
        UsageCase{"FaceNegative",
                  {"import", "in.ttc", "font.ff", "--face=-1"},
                  "--face takes the number of a face, from 0, not \"-1\""},
        UsageCase{"InstanceEmpty",
                  {"import", "in.ttf", "font.ff", "--instance="},
                  "--instance takes the name of an instance, as Bold"},
        UsageCase{"ImportWithoutFont", {"import", "in.bdf"}, "import takes 2 arguments, 1 given"},
        UsageCase{"ImportToAnEmptyName", {"import", "in.bdf", ""}, "a file name is empty"},
        UsageCase{"PreviewWithoutText",
                  {"preview", "font.ff", "out.png"},
                  "preview takes 3 arguments, 2 given"},
        UsageCase{"PreviewOfEmptyText",
                  {"preview", "font.ff", "", "out.png"},
                  "the preview TEXT is empty"},
        UsageCase{"PreviewOfBrokenUtf8",
                  {"preview", "font.ff", "caf\xC3", "out.png"},
                  "the preview TEXT is not valid UTF-8"},
        UsageCase{"ScaleZero",
                  {"preview", "font.ff", "A", "out.png", "--scale", "0"},
                  "--scale takes a whole number from 1 to 32, not \"0\""},
        UsageCase{"ScaleTooLarge",
                  {"preview", "--scale=33", "font.ff", "A", "out.png"},
                  "--scale takes a whole number from 1 to 32, not \"33\""},
        UsageCase{"ScaleNotANumber",
                  {"preview", "font.ff", "A", "out.png", "--scale", "2x"},
                  "--scale takes a whole number from 1 to 32, not \"2x\""},
        UsageCase{"ScaleEmpty",
                  {"preview", "font.ff", "A", "out.png", "--scale="},
                  "--scale takes a whole number from 1 to 32, not \"\""},
        UsageCase{"ScaleWithoutValue",
                  {"preview", "font.ff", "A", "out.png", "--scale"},
                  "--scale needs a value"},
        UsageCase{"ScaleOfAnotherCommand",
                  {"export", "font.ff", "out.png", "--scale", "2"},
                  "export has no option --scale; its option is --inks"}),
    CaseName{});

TEST_F(ExchangeTest, HelpDescribesTheExchangeCommands)
{
    const ToolRun result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // The spaces and line breaks inside these strings are part of the check: a change to the
    // wrapping or the column alignment of the help text fails here too.
    for (const char* text :
         {"export FILE OUT.bdf [--inks A,B,C]", "export FILE OUT.png",
          "import IN FONT [--size PX] [--face N] [--instance NAME] [--mono]\n"
          "                 [--overhang fit|clip|refuse] [--inks A,B,C]",
          "--face N         the face of a collection", "--instance NAME  the named instance",
          "preview FILE TEXT OUT.png [--scale N]", "--overhang fit   (the default) lose no ink",
          "The\n                   default 3,2,1 makes full coverage ink 1",
          "Cell k (column k % 16, row k / 16"}) {
        EXPECT_THAT(result.out, HasSubstr(text));
    }
}

// --- export and import ------------------------------------------------------

Ttipofont1 exchangeFont()
{
    // Height 7 and eight codes, chosen for their edges: width 1, width 0 for code 4, which makes
    // it absent, and 254 and 255, the top of what a width can hold. Index i in the font is code i
    // + 1.
    Ttipofont1 font = test::makeFont(7, {1, 4, 5, 0, 254, 255, 3, 9});
    // Code 7 is 3 pixels wide with no ink at all. It is present but blank, and an export or import
    // that took blank for absent would lose it, while code 4 must stay absent.
    std::fill(font.letters[6].pixels.begin(), font.letters[6].pixels.end(), 0);
    return font;
}

// The parameter is the extension, used both to choose the export format and to name the file in
// the expected folder listing, so its case has to be kept.
class FormatTest : public ExchangeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FormatTest, ExportAndImportGiveBackTheSameFont)
{
    const std::string exported = path(std::string("font.") + GetParam());
    test::writeFontFile(path("font.ff"), exchangeFont());
    runQuietly({"export", path("font.ff"), exported});
    runImport({"import", exported, path("new.ff")});
    // The imported font has been through a save and a load, so the expected one is put through the
    // same before they are compared.
    EXPECT_EQ(openFont(path("new.ff")), asSavedAndLoaded(exchangeFont()));
    // A new font file: nothing to back up and nothing to warn about.
    EXPECT_EQ(folder(),
              (std::set<std::string>{"font.ff", std::string("font.") + GetParam(), "new.ff"}));
}

TEST_P(FormatTest, ImportKeepsThePreviousFontAsBackup)
{
    const std::string exported = path(std::string("font.") + GetParam());
    test::writeFontFile(path("font.ff"), exchangeFont());
    runQuietly({"export", path("font.ff"), exported});
    // The old font must differ from the imported one. With equal glyphs the import would save
    // nothing, and there would be no backup to check.
    const Bytes previous = test::fontFileBytes(test::twoGlyphFont());
    writeFileBytes(path("old.ff"), previous);

    runImport({"import", exported, path("old.ff")});
    // Compares bytes and not just glyphs, so the import has to write the same file that the test
    // support code makes for this font.
    EXPECT_EQ(readFileBytes(path("old.ff")), test::fontFileBytes(exchangeFont()));
    EXPECT_EQ(readFileBytes(path("old.ff.bak")), previous);
}

TEST_P(FormatTest, ExportReplacesAnOlderFileWhole)
{
    const std::string exported = path(std::string("font.") + GetParam());
    // Far longer than the export of two small glyphs. If the tool wrote over the old file without
    // shortening it, a tail of these bytes would remain behind the new content.
    writeFileBytes(exported, Bytes(100000, 0xEE));
    test::writeFontFile(path("font.ff"), test::twoGlyphFont());
    runQuietly({"export", path("font.ff"), exported});
    runImport({"import", exported, path("new.ff")});
    EXPECT_EQ(openFont(path("new.ff")), test::twoGlyphFont());
    // The replaced export gets no backup, unlike a replaced font: the folder holds the three files
    // and no .bak.
    EXPECT_EQ(folder(),
              (std::set<std::string>{"font.ff", std::string("font.") + GetParam(), "new.ff"}));
}

// An import that brings the glyphs the font has already changes nothing: the
// backup stays the way back to the font before.
TEST_P(FormatTest, ImportOfTheFontsOwnExportChangesNothing)
{
    const std::string exported = path(std::string("font.") + GetParam());
    test::writeFontFile(path("font.ff"), exchangeFont());
    runQuietly({"export", path("font.ff"), exported});
    const auto before = readFileBytes(path("font.ff"));
    // Three bytes that no save of this font would produce, so a backup that was rewritten is told
    // from one that was left alone.
    writeFileBytes(path("font.ff.bak"), Bytes{'o', 'l', 'd'});
    const auto backup = readFileBytes(path("font.ff.bak"));

    const ToolRun result = run({"import", exported, path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Compares the beginning alone, because for a BDF the warning about codes without a glyph can
    // follow on the next line.
    EXPECT_THAT(result.err, StartsWith("quillfax-font: warning: no glyph changed, so \"" +
                                       path("font.ff") + "\" was not saved\n"));
    EXPECT_EQ(readFileBytes(path("font.ff")), before);
    EXPECT_EQ(readFileBytes(path("font.ff.bak")), backup);
}

// The extension in any case.
INSTANTIATE_TEST_SUITE_P(, FormatTest, ::testing::Values("bdf", "png", "BDF", "Png"));

// Describes what stands at the target before the same sheet is imported over it, and whether that
// import has to write.
struct ImportOverCase {
    const char* name;
    std::function<Bytes()> file;  // what the font file holds before
    bool saved;
};

class ImportOverTest : public ExchangeTest, public ::testing::WithParamInterface<ImportOverCase> {};

TEST_P(ImportOverTest, SavesOnlyWhenAGlyphChanges)
{
    test::writeFontFile(path("source.ff"), exchangeFont());
    // The sheet is used here, not a BDF, because it brings no warning about absent codes. The
    // error output can therefore be compared exactly in both branches below.
    runQuietly({"export", path("source.ff"), path("sheet.png")});
    writeFileBytes(path("font.ff"), GetParam().file());
    writeFileBytes(path("font.ff.bak"), Bytes{'o', 'l', 'd'});
    const auto previous = readFileBytes(path("font.ff"));
    const auto backup = readFileBytes(path("font.ff.bak"));

    const ToolRun result = run({"import", path("sheet.png"), path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    if (GetParam().saved) {
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(openFont(path("font.ff")), asSavedAndLoaded(exchangeFont()));
        // The backup must be the earlier file byte for byte, even where that file was no font at
        // all, as in the NoFont case. The "old" backup is replaced by it.
        EXPECT_EQ(readFileBytes(path("font.ff.bak")), previous);
    } else {
        EXPECT_EQ(result.err, "quillfax-font: warning: no glyph changed, so \"" + path("font.ff") +
                                  "\" was not saved\n");
        EXPECT_EQ(readFileBytes(path("font.ff")), previous);
        EXPECT_EQ(readFileBytes(path("font.ff.bak")), backup);
    }
}

Bytes fontFileWith(const std::function<void(Ttipofont1&)>& change)
{
    // Starts from the font that the sheet holds, so the change made by the caller is the one
    // difference the import can find.
    Ttipofont1 font = exchangeFont();
    change(font);
    return test::fontFileBytes(font);
}

// The cases cover what counts as a difference: a pixel, a width, and a glyph being there or not.
// The pixel is changed by flipping its lowest bit, which always gives another value and keeps an
// ink within 0 to 3: 0 and 1 swap, as do 2 and 3. NoFont holds 300 bytes that are not a font, and
// the import is expected to replace them instead of failing.
INSTANTIATE_TEST_SUITE_P(
    , ImportOverTest,
    ::testing::Values(
        ImportOverCase{"TheSameGlyphs", [] { return test::fontFileBytes(exchangeFont()); }, false},
        // The glyphs are compared, not the file: FAB data after the end marker
        // is no glyph.
        ImportOverCase{"TheSameGlyphsAndBytesAfterTheEndMarker",
                       [] {
                           Bytes file = test::fontFileBytes(exchangeFont());
                           file.insert(file.end(), 5, 0xAB);
                           return file;
                       },
                       false},
        ImportOverCase{
            "OnePixelDiffers",
            [] { return fontFileWith([](Ttipofont1& f) { f.letters[1].pixels[0] ^= 1; }); }, true},
        ImportOverCase{"OneWidthDiffers",
                       [] { return fontFileWith([](Ttipofont1& f) { setGlyphWidth(f, 1, 5); }); },
                       true},
        ImportOverCase{"AGlyphAbsent",
                       [] { return fontFileWith([](Ttipofont1& f) { setGlyphWidth(f, 2, 0); }); },
                       true},
        ImportOverCase{"NoFont", [] { return Bytes(300, 0x5A); }, true}),
    CaseName{});

// The name passed to writeBdf shows what the tool takes from the path: the file name without
// folder and extension, with its space and capitals kept.
TEST_F(ExchangeTest, ExportedBdfIsTheGreymapOfTheFont)
{
    test::writeFontFile(path("Two Glyphs.FF"), test::twoGlyphFont());
    runQuietly({"export", path("Two Glyphs.FF"), path("out.bdf")});
    EXPECT_EQ(readFileBytes(path("out.bdf")),
              bytesOf(writeBdf(test::twoGlyphFont(), "Two Glyphs")));
}

// The font has glyphs for codes 1 and 3. Moving code 3 to 200, outside the range, leaves one
// usable glyph, so 128 - 1 = 127 codes are counted. The glyph at 200 is passed over without an
// error of its own.
TEST_F(ExchangeTest, ImportCountsTheCodesWithoutAGlyph)
{
    std::string bdf = writeBdf(test::twoGlyphFont(), "x");
    const std::size_t at = bdf.find("ENCODING 3\n");
    // 11 is the length of "ENCODING 3" with its line break. The break is part of the search so
    // that a longer number starting with 3 is not taken for it.
    bdf.replace(at, 11, "ENCODING 200\n");
    writeFileBytes(path("in.bdf"), bytesOf(bdf));

    const ToolRun result = run({"import", path("in.bdf"), path("font.ff")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quillfax-font: warning: 127 codes of 1 to 128 have no glyph in \"" +
                              path("in.bdf") + "\" and stay absent\n");
    const Ttipofont1 font = openFont(path("font.ff"));
    EXPECT_EQ(font.widths[0], 3);
    // Index 2 is code 3, whose glyph was moved away.
    EXPECT_EQ(font.letters[2].present, 0);
}

// --- damaged and foreign inputs ---------------------------------------------

struct BadInputCase {
    const char* name;
    const char* inName;
    std::function<Bytes()> input;  // empty: the file does not exist
    std::string message;           // after `quillfax-font: Cannot import "IN": `
};

class BadInputTest : public ExchangeTest, public ::testing::WithParamInterface<BadInputCase> {};

// The target exists beforehand with a good font, so a failure that had already begun to write
// would show in its bytes.
TEST_P(BadInputTest, FailsClearlyAndLeavesTheFontAlone)
{
    const std::string in = path(GetParam().inName);
    if (GetParam().input) {
        writeFileBytes(in, GetParam().input());
    }
    const Bytes font = test::fontFileBytes(test::twoGlyphFont());
    writeFileBytes(path("font.ff"), font);
    // Taken after the input and the font are in place, so the later comparison catches a temporary
    // file or a backup left by the failed import.
    const std::set<std::string> before = folder();

    const ToolRun result = run({"import", in, path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err,
                StartsWith("quillfax-font: Cannot import \"" + in + "\": " + GetParam().message));
    EXPECT_EQ(readFileBytes(path("font.ff")), font);
    EXPECT_EQ(folder(), before);
}

Bytes bdfWithAWideGlyph()
{
    std::string bdf = writeBdf(test::twoGlyphFont(), "x");
    // The glyph of code 3 is the one 5 pixels wide. Its advance becomes 300, beyond the 255 that a
    // font file can hold, while the rest of the BDF stays well formed. The 10 is the length of the
    // text replaced.
    bdf.replace(bdf.find("DWIDTH 5 0"), 10, "DWIDTH 300 0");
    return bytesOf(bdf);
}

// Cut at the end of a line half-way through, as a copy that stopped.
Bytes cutBdf()
{
    // rfind gives the last line break at or before the middle, and the + 1 keeps that break. The
    // file thus ends on a whole line and still opens as a BDF, with the later glyphs absent, so
    // the error comes from the missing glyphs and not from a broken line.
    const std::string bdf = writeBdf(exchangeFont(), "x");
    return bytesOf(bdf.substr(0, bdf.rfind('\n', bdf.size() / 2) + 1));
}

Bytes sheetWithAForeignColour()
{
    SheetPicture sheet = drawSheet(test::twoGlyphFont());
    // The index is y * width + x with x 8 and y 2, the picture position that the error message
    // names. The sheet has six colours, indexes 0 to 5, so 6 is the first index beyond them and
    // refers to the green added to the palette below.
    sheet.colours[2 * static_cast<std::size_t>(sheet.width) + 8] = 6;  // glyph 0, x 1, y 1
    std::vector<std::uint32_t> palette(kSheetRgb.begin(), kSheetRgb.end());
    palette.push_back(0x00FF00);
    return encodeIndexedPng({sheet.width, sheet.height, sheet.colours}, palette);
}

Bytes somePicture()
{
    // Uses the palette of a glyph sheet, with index 0 for each pixel. Its colours are therefore
    // all known, and the import has to refuse it for not being a sheet, not for a foreign colour.
    IndexedPicture picture{64, 48, Bytes(64 * 48, 0)};
    return encodeIndexedPng(picture, kSheetRgb);
}

Bytes jpegStart()
{
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    // The rest is filler: the import has to turn the file down by what its beginning shows, and
    // 600 bytes keep it from being refused merely as empty or tiny.
    jpeg.resize(600, 0x42);
    return jpeg;
}

// Every glyph past the font's codes, as a font of another script.
Bytes bdfOutsideTheCodes()
{
    std::string bdf = writeBdf(test::twoGlyphFont(), "x");
    // One code goes above the range 1 to 128 and the other to 0, just below it. The line break in
    // each search matters: without it the second search would find the "ENCODING 300" that the
    // first replacement has just made.
    bdf.replace(bdf.find("ENCODING 1\n"), 11, "ENCODING 300\n");
    bdf.replace(bdf.find("ENCODING 3\n"), 11, "ENCODING 0\n");
    return bytesOf(bdf);
}

// 5 glyphs of 255 x 255: glyph 4 would begin at byte 65,666 of the FF data.
Bytes bdfTooLargeForTheOffsets()
{
    // Messages count glyphs from 0, so glyph 4 is the fifth and last. Its start at 65,666 is past
    // 65,535, the most that a 16-bit offset can hold, while four such glyphs or fewer would not
    // reach it.
    return bytesOf(writeBdf(test::makeFont(255, {255, 255, 255, 255, 255}), "x"));
}

// The messages are compared as beginnings, so what follows them on the line is left open. The
// closing words of the truncated BDF and the Jpeg cases come from FreeType itself, and another
// wording there would fail these cases though the import still refuses the file. The same picture
// is given under both extensions and must bring the same message.
INSTANTIATE_TEST_SUITE_P(
    , BadInputTest,
    ::testing::Values(
        BadInputCase{"BdfGlyph300PixelsWide", "in.bdf", bdfWithAWideGlyph,
                     "code 3 would be 300 pixels wide; a font file holds widths of 0 to 255"},
        BadInputCase{"TruncatedBdf", "in.bdf", cutBdf,
                     "FreeType finds it damaged or cut short: Font glyphs corrupted"},
        BadInputCase{"NoGlyphInRange", "in.bdf", bdfOutsideTheCodes,
                     "it has no glyph for any of the codes 1 to 128"},
        // The content tells the kind, not the name.
        BadInputCase{"PictureNamedBdf", "in.bdf", somePicture,
                     "this is not a glyph sheet of quillfax-font"},
        BadInputCase{
            "BdfTooLargeForAFontFile", "in.bdf", bdfTooLargeForTheOffsets,
            "The font is too large to save: the data of glyph 4 would begin at byte 65666"},
        BadInputCase{"PngWithAnUnknownColour", "in.png", sheetWithAForeignColour,
                     "pixel (8, 2) of glyph 0 (code 1) has the colour #00FF00, which is none of "
                     "the six colours of a glyph sheet"},
        BadInputCase{"PngThatIsNotOurs", "in.png", somePicture,
                     "this is not a glyph sheet of quillfax-font"},
        BadInputCase{"Jpeg", "in.png", jpegStart,
                     "FreeType cannot read it as a font (BDF, PCF, PSF, Unifont .hex, .FON, .FNT, "
                     "TrueType, OpenType, Type 1, WOFF, WOFF2 or .dfont, any of them also "
                     "gzip-compressed), nor is it a glyph sheet PNG: unknown file format"},
        BadInputCase{"Empty", "in.png", [] { return Bytes{}; }, "it is empty"}),
    CaseName{});

// --- the options an import error advises --------------------------------------

struct AdviceCase {
    const char* name;
    const char* inName;
    std::function<Bytes()> input;
    // Added after the two file names, as a user might type them; an empty list runs the import
    // with its defaults.
    std::vector<std::string> options;
    std::string advice;  // the end of the message's line
};

class ImportAdviceTest : public ExchangeTest, public ::testing::WithParamInterface<AdviceCase> {};

// The import says which option would help; the tool names it by its flag.
TEST_P(ImportAdviceTest, NamesTheOptionByItsFlag)
{
    const std::string in = path(GetParam().inName);
    writeFileBytes(in, GetParam().input());
    std::vector<std::string> args = {"import", in, path("font.ff")};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const ToolRun result = run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, StartsWith("quillfax-font: Cannot import \"" + in + "\": "));
    // The line break after the advice pins it to the end of a line, while the text before it may
    // be worded freely.
    EXPECT_THAT(result.err, HasSubstr(GetParam().advice + "\n"));
}

Bytes outlineFont()
{
    test::TtFont font;
    // Glyph 0 is the one TrueType reserves for missing characters, so it is left without an
    // outline and "A" is mapped to glyph 1.
    font.glyphs.push_back({500, {}, {}});
    font.glyphs.push_back({500, {test::ttRectangle(100, 0, 400, 600)}, {}});
    font.cmap['A'] = 1;
    return test::writeTrueType(font);
}

// Glyph "A" with its ink a row above its cell of 1 x 4.
Bytes bdfWithInkAboveTheCell()
{
    // Ascent 3 and descent 1 make the cell 4 rows high, from 1 below the baseline to 3 above it.
    // BBX 1 1 0 3 places a single pixel whose lower edge is at 3, which is where the cell ends, so
    // the ink lies in the row above. Bitmap 80 sets the leftmost pixel.
    return bytesOf("STARTFONT 2.1\nFONT -x-Test-Medium-R-Normal--4-40-72-72-C-10-ISO8859-1\n"
                   "SIZE 4 72 72\nFONTBOUNDINGBOX 1 5 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 3\n"
                   "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
                   "SWIDTH 1000 0\nDWIDTH 1 0\nBBX 1 1 0 3\nBITMAP\n80\nENDCHAR\nENDFONT\n");
}

// Each input is sound in itself and fails for want of a suitable option: a bitmap font 4 pixels
// high asked for 9, an outline font without a size, and ink outside the cell while overhang is
// refused.
INSTANTIATE_TEST_SUITE_P(
    , ImportAdviceTest,
    ::testing::Values(
        AdviceCase{"BitmapSizeItDoesNotHave",
                   "in.bdf",
                   [] { return bytesOf(writeBdf(test::makeFont(4, {3}), "x")); },
                   {"--size", "9"},
                   "it has no size of 9 pixels; its size is 4 (cell 4 high); --size PX picks one"},
        AdviceCase{"OutlineWithoutSize",
                   "in.ttf",
                   outlineFont,
                   {},
                   "it is an outline font; give the pixel size to render it at with --size PX"},
        AdviceCase{"RefusedOverhang",
                   "in.bdf",
                   bdfWithInkAboveTheCell,
                   {"--overhang", "refuse"},
                   "(advance x ascent + descent); --overhang fit keeps it, --overhang clip cuts "
                   "it"}),
    CaseName{});

TEST_F(ExchangeTest, ATruncatedBdfGivesFreeTypesReasonAndWritesNothing)
{
    writeFileBytes(path("in.bdf"), cutBdf());
    const ToolRun result = run({"import", path("in.bdf"), path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("FreeType finds it damaged or cut short: "));
    // There was no font at the target before, so the folder must still hold the input alone: a
    // failed import may not leave a partial font behind.
    EXPECT_TRUE(folder() == (std::set<std::string>{"in.bdf"}));
}

TEST_F(ExchangeTest, AFileLargerThanAnyFontIsRefusedWithoutReadingIt)
{
    // Sparse: it takes no room on the disk, and reading it would take 256 MiB.
    writeFileBytes(path("huge.bdf"), bytesOf("STARTFONT 2.1\n"));
    // One byte more than 256 MiB, the smallest size the tool has to refuse. The content begins
    // like a BDF, so the size is the reason for the refusal.
    std::filesystem::resize_file(path("huge.bdf"), (256u << 20) + 1);
    const ToolRun result = run({"import", path("huge.bdf"), path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Cannot import \"" + path("huge.bdf") +
                              "\": it is larger than 256 MiB, far more than any font needs\n");
    // The limit is 64 MiB, counted in KiB, a quarter of the file's size. A tool that loaded the
    // file before checking its length would go well past it, as the empty part of a sparse file
    // still fills memory once it is read.
    EXPECT_LT(result.maxResidentKb, 64 * 1024);
    EXPECT_TRUE(folder() == (std::set<std::string>{"huge.bdf"}));
}

// The counterpart of the picture named .bdf among the bad inputs: here the misleading name must
// not stop a good import.
TEST_F(ExchangeTest, ABdfNamedPngImportsAsTheBdfItIs)
{
    writeFileBytes(path("in.png"), bytesOf(writeBdf(exchangeFont(), "x")));
    const ToolRun result = run({"import", path("in.png"), path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(openFont(path("font.ff")), test::asSavedAndLoaded(exchangeFont()));
}

// This usage error cannot be found from the arguments alone. A file named .png may be a BDF, for
// which --inks does apply, so the tool has to look at the content first. It still ends with exit
// code 2 and the usage text, and writes no font.
TEST_F(ExchangeTest, TheOptionsOfImportAreAUsageErrorForAGlyphSheet)
{
    writeFileBytes(path("in.png"), encodeSheetPng(exchangeFont()));
    const ToolRun result = run({"import", path("in.png"), path("font.ff"), "--inks", "1,2,3"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, StartsWith("quillfax-font: \"" + path("in.png") +
                                       "\" is a glyph sheet, which keeps its inks and cells as "
                                       "they are: --inks does not apply to it\n\nUsage: "));
    EXPECT_TRUE(folder() == (std::set<std::string>{"in.png"}));
}

TEST_F(ExchangeTest, AMissingInputIsTheSystemsReason)
{
    const ToolRun result = run({"import", path("absent.png"), path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    // The expected text is built with the program's own message function, so the test pins the
    // reason given by the system and not the wording around it.
    EXPECT_EQ(result.err, "quillfax-font: " +
                              cannotOpenMessage(path("absent.png"), "No such file or directory") +
                              "\n");
    EXPECT_TRUE(folder().empty());
}

TEST_F(ExchangeTest, ExportAndPreviewOfADamagedFontWriteNothing)
{
    Bytes damaged = test::fontFileBytes(test::twoGlyphFont());
    // Keeps everything before the body and its first 10 bytes, so the file begins as a font file
    // does and breaks off inside its data.
    damaged.resize(kMadspackBodyOffset + 10);
    writeFileBytes(path("font.ff"), damaged);
    // The message is taken from opening the same file in this process, so the tool is held to the
    // text of the library. If the file did open, the placeholder would make the comparisons below
    // fail instead of leaving nothing to compare.
    const std::string openMessage =
        test::errorOf([&] { openFont(path("font.ff")); }).value_or("(it opens)");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", path("font.ff"), path("out.bdf")},
          {"export", path("font.ff"), path("out.png")},
          {"preview", path("font.ff"), "Ab", path("out.png")}}) {
        // Says in a failure which round of the loop it belongs to. args[2] is the output for
        // export but the text for preview, which is enough to tell the three apart.
        SCOPED_TRACE(args[0] + " " + args[2]);
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "quillfax-font: " + openMessage + "\n");
        EXPECT_EQ(folder(), (std::set<std::string>{"font.ff"}));
    }
}

// --- preview ----------------------------------------------------------------

IndexedPicture readPreview(const std::string& path)
{
    const auto png = readFileBytes(path);
    PngReader reader(png, path, 10000, 10000);
    // Turns the colours of the picture into positions in kPreviewRgb, so the tests compare small
    // numbers and do not depend on the order of the palette in the file.
    MatchedPicture matched = reader.match(kPreviewRgb);
    // An EXPECT and not an ASSERT, since the function returns a value and gtest's ASSERT can be
    // used just where void is returned.
    EXPECT_FALSE(matched.firstUnmatched) << "a colour that is not the editor's";
    return matched.picture;
}

std::uint8_t pixelAt(const IndexedPicture& picture, int x, int y)
{
    // The pixels lie row by row. at() throws when the position is past the end of the picture, but
    // an x beyond the width would land in the next row unnoticed.
    return picture.indices.at(static_cast<std::size_t>(y * picture.width + x));
}

TEST_F(ExchangeTest, PreviewDrawsTheTextInTheEditorsColours)
{
    test::writeFontFile(path("font.ff"), previewFont());
    runQuietly({"preview", path("font.ff"), "bA", path("out.png"), "--scale", "3"});
    const IndexedPicture picture = readPreview(path("out.png"));
    // "b" is 3 pixels wide and "A" is 2, both 2 high, and the scale is 3, so the picture is 15 x 6
    // with no margin and no gap between the letters.
    ASSERT_EQ(picture.width, (3 + 2) * 3);
    ASSERT_EQ(picture.height, 2 * 3);
    // Each glyph pixel is a 3 x 3 square: "b" from x 0, "A" from x 9.
    EXPECT_EQ(pixelAt(picture, 0, 0), 3);
    // Dividing by the scale gives the glyph pixel: (5, 2) is column 1, row 0 of "b". Several of
    // the points lie on the far edge of their square, here its right and lower edge, so a square
    // drawn too small or shifted would be noticed.
    EXPECT_EQ(pixelAt(picture, 5, 2), 2);
    EXPECT_EQ(pixelAt(picture, 4, 4), 1);
    EXPECT_EQ(pixelAt(picture, 8, 5), 0);
    EXPECT_EQ(pixelAt(picture, 9, 0), 1);
    EXPECT_EQ(pixelAt(picture, 14, 2), 2);
    // x 11 is the last column of the first square of "A", as 9 + 2 = 11, and y 3 is the first line
    // of its second row.
    EXPECT_EQ(pixelAt(picture, 11, 3), 3);
    EXPECT_EQ(pixelAt(picture, 14, 5), 0);
}

TEST_F(ExchangeTest, PreviewCountsTheCharactersWithoutAGlyph)
{
    test::writeFontFile(path("font.ff"), previewFont());
    // The three bytes after "A" are one character in UTF-8, so the text has three characters, not
    // five. The literal is split before "c" because c is a hexadecimal digit and would otherwise
    // be read as part of the last escape.
    const ToolRun result = run({"preview", path("font.ff"),
                                "A\xE2\x82\xAC"
                                "c",
                                path("out.png")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quillfax-font: warning: 2 characters have no glyph in \"" +
                              path("font.ff") + "\" and are drawn as a box\n");
    const IndexedPicture picture = readPreview(path("out.png"));
    // Without --scale a glyph pixel is one picture pixel: "A" takes 2 columns and the two boxes 4
    // each.
    EXPECT_EQ(picture.width, 2 + 4 + 4);
    EXPECT_EQ(pixelAt(picture, 2, 0), 4);
    // Column 9 is the last of the second box and row 1 the bottom one; with the check before it,
    // the corners of both boxes are covered. Index 4 is the colour of the box, apart from the inks
    // 0 to 3.
    EXPECT_EQ(pixelAt(picture, 9, 1), 4);
}

TEST_F(ExchangeTest, ThePictureInTheReadmeIsThePreviewOfTheSampleFont)
{
    // The command the README shows, run on the sample font.
    const std::string docsPicture = QUILLFAX_SOURCE_DIR "/docs/preview.png";
    // Text, scale and font must stay the same as in the command that made the picture, and a
    // change to the sample font or to the drawing calls for a new picture too.
    runQuietly({"preview", QUILLFAX_SOURCE_DIR "/samples/QuillfaxSans.FF",
                "Quillfax Sans: THE QUICK BROWN FOX, the lazy dog (1234567890)!", path("out.png"),
                "--scale", "3"});
    const IndexedPicture made = readPreview(path("out.png"));
    const IndexedPicture committed = readPreview(docsPicture);
    EXPECT_EQ(made.width, committed.width);
    EXPECT_EQ(made.height, committed.height);
    // Compares pixels and not file bytes, so a different compression of the PNG does no harm. The
    // comparison sits inside EXPECT_TRUE so that a failure prints the advice and not the long
    // lists of pixels.
    EXPECT_TRUE(made.indices == committed.indices)
        << "docs/preview.png is not what the README's command makes; run it again";
}

}  // namespace
}  // namespace quillfax
