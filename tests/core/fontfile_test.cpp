/*
 * Checks how a font travels between its model, its FF bytes, the packed container and the disk.
 * Saving encodes the font, then replaces the caller's unpacked bytes, then writes the container;
 * opening goes back through the same layers and returns both the font and the bytes. The failure
 * tests hold that order in place: they stop a save at the encoding or at the write and compare the
 * bytes, the file and the directory with what was there before. Damage in the container or in the
 * FF data must surface as one message that names the file.
 */
#include "font/FontFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "base/UserError.h"
#include "font/Ff.h"
#include "pack/Madspack.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using Bytes = quillfax::ByteBuffer;
using test::makeFont;
using test::twoGlyphFont;
using test::twoGlyphFontBytes;

class FontFileTest : public testing::Test {
protected:
    test::TempDir dir;
    PosixFileSystem fs;
    std::vector<std::string> notices;
    // Gathers what a save reports, so that a test can require silence. The lambda holds a pointer
    // to the fixture and is valid only while the fixture lives.
    std::function<void(const std::string&)> notice = [this](const std::string& m) {
        notices.push_back(m);
    };
    // Built from dir, so it has to be declared after it: members are initialised in declaration
    // order.
    const std::string path = dir.file("FONTCONV.FF");
};

TEST_F(FontFileTest, OpenGivesTheFontAndItsFfBytes)
{
    const Ttipofont1 font = makeFont(9, {4, 0, 7, 12, 1});
    test::writeFontFile(path, font);

    const LoadedFont loaded = openFontFile(path, fs);

    EXPECT_EQ(loaded.font, font);
    EXPECT_EQ(loaded.unpacked, encodeFf(font));
}

TEST_F(FontFileTest, SaveWritesTheEncodedFontAndOpenReadsItBack)
{
    Ttipofont1 font = twoGlyphFont();
    // Encoding raises the value in the written bytes to the widest glyph, 5, but leaves the model
    // at 2. That is why the reopened font is compared with a fresh twoGlyphFont() and not with
    // this one.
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
    Bytes file;
    std::string detail;
};

class FontFileDamaged : public FontFileTest, public testing::WithParamInterface<DamagedCase> {};

// Whichever layer finds the damage, the message names the file once.
TEST_P(FontFileDamaged, NamesTheFileAndWhatIsWrong)
{
    const DamagedCase& c = GetParam();
    dir.write("FONTCONV.FF", c.file);
    try {
        openFontFile(path, fs);
        FAIL() << "opened a damaged font";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Damaged);
        EXPECT_EQ(std::string(e.what()), damagedFontMessage(path, c.detail));
        // The literal text is checked as well, since a change inside damagedFontMessage would
        // alter both sides of the comparison above.
        EXPECT_EQ(std::string(e.what()), "The font file \"" + path + "\" is damaged: " + c.detail);
    }
}

// A container of `unpacked` whose header declares `declared` unpacked bytes.
Bytes declaring(const Bytes& unpacked, std::uint32_t declared)
{
    Bytes file = buildContainer(unpacked);
    // Only the declared count changes. The packed body still holds its 392 bytes for the two-glyph
    // font, so declaring 1000 puts the two in conflict.
    storeU32LE(file, 18, declared);
    return file;
}

// A valid header followed by a FAB body whose first token copies from before the start.
Bytes copyBeforeTheFirstByte()
{
    Bytes file = buildContainer(twoGlyphFontBytes());
    // Keeps the header made for the 392 bytes and drops the packed body, so unpacking starts with
    // the bytes added next, when there is no output yet to copy from.
    file.resize(kMadspackBodyOffset);
    file.insert(file.end(), {0x00, 0x00, 0xFF});
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, FontFileDamaged,
    testing::Values(DamagedCase{"FfShorterThanTheHeader", buildContainer(Bytes(100, 0)),
                                "the font data is shorter than its 386-byte header"},
                    DamagedCase{"FfGlyphCutShort",
                                [] {
                                    Bytes ff = twoGlyphFontBytes();
                                    // Glyph 2 has two rows of two bytes from offset 388 and so
                                    // ends at 392; with 391 bytes its last row is cut. The
                                    // container is built after the cut and agrees with its
                                    // content, which leaves the damage to the FF decoder.
                                    ff.pop_back();
                                    return buildContainer(ff);
                                }(),
                                "the rows of glyph 2 reach past the end of the font data"},
                    DamagedCase{"ContainerDeclaresMore", declaring(twoGlyphFontBytes(), 1000),
                                "it declares 1000 unpacked bytes but holds only " +
                                    std::to_string(twoGlyphFontBytes().size())},
                    DamagedCase{"FabCopyBeforeTheFirstByte", copyBeforeTheFirstByte(),
                                "a copy at unpacked byte 0 reaches back 1 byte, before the first "
                                "byte"}),
    [](const auto& p) { return p.param.name; });

TEST_F(FontFileTest, ReadingTheDataNamesTheFileOfADamagedContainer)
{
    const Bytes ff = twoGlyphFontBytes();
    dir.write("FONTCONV.FF", buildContainer(ff));
    EXPECT_EQ(readFontFileData(path, fs), ff);

    dir.write("FONTCONV.FF", declaring(ff, 1000));
    EXPECT_EQ(test::errorOf([&] { readFontFileData(path, fs); }),
              damagedFontMessage(path, "it declares 1000 unpacked bytes but holds only " +
                                           std::to_string(ff.size())));
}

TEST_F(FontFileTest, ContainerErrorsPassThroughUnchanged)
{
    Bytes notAContainer = buildContainer(twoGlyphFontBytes());
    notAContainer[13] = 0x01;
    dir.write("OTHER.FF", notAContainer);
    const std::string other = dir.file("OTHER.FF");
    try {
        openFontFile(other, fs);
        FAIL() << "opened a file without the signature";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NotAContainer);
        EXPECT_EQ(std::string(e.what()), other + "is NOT a MADSPACK 2.0 file.");
    }

    try {
        openFontFile(dir.file("MISSING.FF"), fs);
        FAIL() << "opened a missing file";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::FileIo);
        // rfind limited to position 0 gives 0 only if the message starts with this text; whatever
        // follows it is left open.
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot open file \"" + dir.file("MISSING.FF") + "\". ", 0),
            0u)
            << e.what();
    }
}

TEST_F(FontFileTest, TooLargeFontTouchesNeitherTheUnpackedDataNorAnyFile)
{
    test::writeFontFile(path, twoGlyphFont());
    const std::vector<std::uint8_t> fileBefore = dir.read("FONTCONV.FF");
    const auto entriesBefore = dir.entries();
    Bytes unpacked = twoGlyphFontBytes();

    // Glyph 5 would begin at 386 + 227 * 288 = 65,762.
    const Ttipofont1 tooLarge = makeFont(227, {255, 255, 255, 255, 125, 1});
    // The one-pixel-wide glyph 5 is what makes the font too large, because a slot without data
    // needs no offset. The encoding must fail before the caller's bytes are assigned.
    EXPECT_EQ(test::errorKindOf([&] { saveFontFile(path, tooLarge, unpacked, fs, notice); }),
              ErrorKind::TooLarge);

    EXPECT_EQ(unpacked, twoGlyphFontBytes());
    EXPECT_EQ(dir.read("FONTCONV.FF"), fileBefore);
    EXPECT_EQ(dir.entries(), entriesBefore);
}

TEST_F(FontFileTest, FailedWriteLeavesTheFileAndKeepsTheNewEncoding)
{
    test::writeFontFile(path, twoGlyphFont());
    const std::vector<std::uint8_t> fileBefore = dir.read("FONTCONV.FF");
    const auto entriesBefore = dir.entries();
    const Ttipofont1 edited = makeFont(5, {3, 3, 3});
    Bytes unpacked = twoGlyphFontBytes();

    test::FaultyFileSystem faulty;
    // The write comes after the encoding, so the caller's bytes are already the new ones when it
    // fails, while the old file must survive.
    faulty.failAt(test::FsStep::Write);
    EXPECT_THROW(saveFontFile(path, edited, unpacked, faulty, notice), UserError);

    EXPECT_EQ(unpacked, encodeFf(edited)) << "the unpacked data follows the model, as after a copy";
    EXPECT_EQ(dir.read("FONTCONV.FF"), fileBefore);
    EXPECT_EQ(dir.entries(), entriesBefore);
}

}  // namespace
}  // namespace quillfax
