// A BDF round trip through FontForge: what quillfax-font exports, FontForge
// opens and writes again in its own way, and quillfax-font imports that.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/FileSystem.h"
#include "font/FontFile.h"
#include "tests/app/Peers.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"

namespace quillfax {
namespace {

using ::testing::HasSubstr;

class FontForgeTest : public test::ToolTest {
protected:
    void SetUp() override
    {
        QUILLFAX_REQUIRE_PEER(test::pythonHasModule("fontforge", scratch_.path()),
                              "FontForge's Python module is not installed (Debian: fontforge-nox "
                              "python3-fontforge); the round trip through FontForge is not run");
    }
};

// Widths 1, 4, 5, 254 and 255, a glyph of only background, all four pixel
// values, and glyphs whose ink keeps off some edges of the cell, so that
// FontForge's cropping moves their boxes.
Ttipofont1 peerFont()
{
    Ttipofont1 font = test::makeFont(9, {1, 4, 5, 254, 255, 6, 0, 3});
    std::fill(font.letters[5].pixels.begin(), font.letters[5].pixels.end(), 0);
    font.letters[8] = test::letterFromRows(
        {"000000", "000000", "000000", "001200", "003100", "000000", "000000", "000000", "000000"});
    font.letters[9] = test::letterFromRows(
        {"00000", "00000", "00000", "00000", "00000", "00000", "00000", "00000", "00002"});
    font.letters[10] = test::letterFromRows(
        {"3000", "0000", "0000", "0000", "0000", "0000", "0000", "0000", "0000"});
    for (const std::size_t glyph : {8u, 9u, 10u}) {
        font.widths[glyph] = font.letters[glyph].width;
    }
    return font;
}

TEST_F(FontForgeTest, GivesBackExactlyTheSameGlyphsAndWidths)
{
    const Ttipofont1 font = peerFont();
    for (const int value : {0, 1, 2, 3}) {
        ASSERT_NE(std::find(font.letters[4].pixels.begin(), font.letters[4].pixels.end(), value),
                  font.letters[4].pixels.end());
    }
    test::writeFontFile(path("font.ff"), font);

    test::ToolRun result = run({"export", path("font.ff"), path("ours.bdf")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = test::runPeerScript("fontforge_resave.py", {path("ours.bdf"), path("theirs.bdf")},
                                 scratch_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // FontForge wrote it in its own way: each glyph cropped to its ink.
    const auto theirs = test::readFileBytes(path("theirs.bdf"));
    const std::string theirText(theirs.begin(), theirs.end());
    EXPECT_THAT(theirText, HasSubstr("SIZE 9 72 72 2"));
    EXPECT_THAT(theirText, HasSubstr("BBX 1 1 "));
    EXPECT_NE(theirs, test::readFileBytes(path("ours.bdf")));

    result = run({"import", path("theirs.bdf"), path("back.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quillfax-font: warning: 118 codes of 1 to 128 have no glyph in \"" +
                              path("theirs.bdf") + "\" and stay absent\n");
    PosixFileSystem files;
    EXPECT_EQ(openFontFile(path("back.ff"), files).font, test::asSavedAndLoaded(font));
}

}  // namespace
}  // namespace quillfax
