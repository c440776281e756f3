#include "font/FontFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "font/Ff.h"
#include "pack/Madspack.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"

namespace quillfax {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testfonts::makeFont;
using testfonts::twoGlyphFont;
using testfonts::twoGlyphFontBytes;

class FontFileTest : public testing::Test {
protected:
    test::TempDir dir;
    PosixFileSystem fs;
    std::vector<std::string> notices;
    std::function<void(const std::string&)> notice = [this](const std::string& m) {
        notices.push_back(m);
    };
    const std::string path = dir.file("FONTCONV.FF");
};

TEST_F(FontFileTest, OpenGivesTheFontAndItsFfBytes)
{
    const Ttipofont1 font = makeFont(9, {4, 0, 7, 12, 1});
    testfonts::writeFontFile(path, font);

    const LoadedFont loaded = openFontFile(path, fs);

    EXPECT_EQ(loaded.font, font);
    EXPECT_EQ(loaded.unpacked, encodeFf(font));
}

TEST_F(FontFileTest, SaveWritesTheEncodedFontAndOpenReadsItBack)
{
    Ttipofont1 font = twoGlyphFont();
    font.maxWidth = 2;
    Bytes unpacked = {9, 9, 9};  // the previous font's bytes

    saveFontFile(path, font, unpacked, fs, notice);

    EXPECT_EQ(unpacked, twoGlyphFontBytes());
    EXPECT_EQ(dir.read("FONTCONV.FF"), buildContainer(twoGlyphFontBytes()));
    EXPECT_TRUE(notices.empty());
    const LoadedFont loaded = openFontFile(path, fs);
    EXPECT_EQ(loaded.font, twoGlyphFont()) << "reopened with the max width raised to 5";
    EXPECT_EQ(loaded.unpacked, unpacked);
}

struct DamagedCase {
    std::string name;
    Bytes unpacked;
    std::string detail;
};

class FontFileDamaged : public FontFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(FontFileDamaged, NamesTheFileAndWhatIsWrong)
{
    const DamagedCase& c = GetParam();
    testfonts::writeContainerFile(path, c.unpacked);
    try {
        openFontFile(path, fs);
        FAIL() << "opened a damaged font";
    } catch (const FfDamagedError& e) {
        EXPECT_EQ(std::string(e.what()), "The font file \"" + path + "\" is damaged: " + c.detail);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FfData, FontFileDamaged,
    testing::Values(DamagedCase{"ShorterThanTheHeader", Bytes(100, 0),
                                "the font data is shorter than its 386-byte header"},
                    DamagedCase{"GlyphCutShort",
                                [] {
                                    Bytes ff = twoGlyphFontBytes();
                                    ff.pop_back();
                                    return ff;
                                }(),
                                "the rows of glyph 2 reach past the end of the font data"}),
    [](const auto& p) { return p.param.name; });

TEST_F(FontFileTest, ContainerErrorsPassThroughUnchanged)
{
    Bytes notAContainer = buildContainer(twoGlyphFontBytes());
    notAContainer[13] = 0x01;
    dir.write("OTHER.FF", notAContainer);
    const std::string other = dir.file("OTHER.FF");
    try {
        openFontFile(other, fs);
        FAIL() << "opened a file without the signature";
    } catch (const NotMadspackError& e) {
        EXPECT_EQ(std::string(e.what()), other + "is NOT a MADSPACK 2.0 file.");
    }

    try {
        openFontFile(dir.file("MISSING.FF"), fs);
        FAIL() << "opened a missing file";
    } catch (const UserError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot open file \"" + dir.file("MISSING.FF") + "\". ", 0),
            0u)
            << e.what();
    }
}

TEST_F(FontFileTest, TooLargeFontTouchesNeitherTheUnpackedDataNorAnyFile)
{
    testfonts::writeFontFile(path, twoGlyphFont());
    const Bytes fileBefore = dir.read("FONTCONV.FF");
    const auto entriesBefore = dir.entries();
    Bytes unpacked = twoGlyphFontBytes();

    // Glyph 5 would begin at 386 + 227 * 288 = 65,762.
    const Ttipofont1 tooLarge = makeFont(227, {255, 255, 255, 255, 125, 1});
    EXPECT_THROW(saveFontFile(path, tooLarge, unpacked, fs, notice), FontTooLargeError);

    EXPECT_EQ(unpacked, twoGlyphFontBytes());
    EXPECT_EQ(dir.read("FONTCONV.FF"), fileBefore);
    EXPECT_EQ(dir.entries(), entriesBefore);
}

TEST_F(FontFileTest, FailedWriteLeavesTheFileAndKeepsTheNewEncoding)
{
    testfonts::writeFontFile(path, twoGlyphFont());
    const Bytes fileBefore = dir.read("FONTCONV.FF");
    const Ttipofont1 edited = makeFont(5, {3, 3, 3});
    Bytes unpacked = twoGlyphFontBytes();

    test::FaultyFileSystem faulty;
    faulty.failAt(test::FsStep::Write);
    EXPECT_THROW(saveFontFile(path, edited, unpacked, faulty, notice), UserError);

    EXPECT_EQ(unpacked, encodeFf(edited)) << "the unpacked data follows the model, as after a copy";
    EXPECT_EQ(dir.read("FONTCONV.FF"), fileBefore);
    // The backup is made first, of the font as it still is.
    EXPECT_EQ(dir.read("FONTCONV.FF.bak"), fileBefore);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"FONTCONV.FF", "FONTCONV.FF.bak"}));
}

}  // namespace
}  // namespace quillfax
