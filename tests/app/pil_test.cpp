// Glyph sheets through Python's PIL: PIL reads the sheet that quillfax-font
// exports, checks its palette indices and saves it again as a palette PNG
// without text chunks and as RGB; both import as the same font.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/FileSystem.h"
#include "exchange/GlyphSheet.h"
#include "font/FontFile.h"
#include "tests/app/Peers.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"

namespace quillfax {
namespace {

using Bytes = ByteBuffer;

class PilTest : public test::ToolTest {
protected:
    void SetUp() override
    {
        QUILLFAX_REQUIRE_PEER(test::pythonHasModule("PIL", scratch_.path()),
                              "Python's PIL is not installed (Debian: python3-pil); the round "
                              "trips through PIL are not run");
    }
};

bool hasChunk(const Bytes& png, const std::string& type)
{
    return std::search(png.begin(), png.end(), type.begin(), type.end()) != png.end();
}

// The colour type byte of the IHDR chunk: 3 for a palette, 2 for RGB.
int colourType(const Bytes& png) { return png.at(25); }

TEST_F(PilTest, PaletteAndRgbCopiesImportAsTheSameFont)
{
    const Ttipofont1 font = test::makeFont(8, {1, 4, 5, 254, 255, 0, 6, 3});
    test::writeFontFile(path("font.ff"), font);
    test::ToolRun result = run({"export", path("font.ff"), path("sheet.png")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    test::writeFileBytes(path("expected.raw"), drawSheet(font).colours);

    result = test::runPeerScript(
        "pil_resave.py",
        {path("sheet.png"), path("expected.raw"), path("palette.png"), path("rgb.png")},
        scratch_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const Bytes ours = test::readFileBytes(path("sheet.png"));
    const Bytes palette = test::readFileBytes(path("palette.png"));
    const Bytes rgb = test::readFileBytes(path("rgb.png"));
    EXPECT_TRUE(hasChunk(ours, "tEXt"));
    EXPECT_FALSE(hasChunk(palette, "tEXt"));
    EXPECT_EQ(colourType(palette), 3);
    EXPECT_EQ(colourType(rgb), 2);

    for (const char* copy : {"palette.png", "rgb.png"}) {
        SCOPED_TRACE(copy);
        const std::string fontName = std::string(copy) + ".ff";
        result = run({"import", path(copy), path(fontName)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        PosixFileSystem files;
        EXPECT_EQ(openFontFile(path(fontName), files).font, test::asSavedAndLoaded(font));
    }
}

}  // namespace
}  // namespace quillfax
