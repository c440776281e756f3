// Imports of TrueType fonts written table by table: the character maps of
// symbol fonts, fonts whose glyphs are all blank, glyphs far larger than any
// cell and composites that never end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/FontImport.h"
#include "exchange/FreeTypeImport.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TrueTypeFont.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::TtComponent;
using test::TtFont;
using ::testing::HasSubstr;

// 10 pixels to the em at --size 10: a unit is a tenth of a pixel.
TtFont baseFont()
{
    TtFont font;
    font.unitsPerEm = 1000;
    font.ascent = 800;
    font.descent = 200;
    font.glyphs.push_back({500, {}, {}});
    return font;
}

// Adds a glyph for `character`: a box of 4 x 6 pixels, or no outline at all.
int addGlyph(TtFont& font, std::uint16_t character, bool inked = true)
{
    test::TtGlyph glyph{500, {}, {}};
    if (inked) {
        glyph.contours.push_back(test::ttRectangle(100, 0, 500, 600));
    }
    font.glyphs.push_back(glyph);
    const int index = static_cast<int>(font.glyphs.size()) - 1;
    font.cmap[character] = index;
    return index;
}

FontImport importAt(const TtFont& font, int size, Overhang overhang = Overhang::Fit)
{
    ImportOptions options;
    options.size = size;
    options.overhang = overhang;
    const std::vector<std::uint8_t> file = test::writeTrueType(font);
    return importFont(file, "in.ttf", options);
}

std::string noticesOf(const FontImport& imported)
{
    std::string all;
    for (const std::string& notice : imported.notices) {
        all += notice + "\n";
    }
    return all;
}

bool present(const FontImport& imported, int code)
{
    return imported.font.letters[static_cast<std::size_t>(code - 1)].present != 0;
}

// --- symbol maps ------------------------------------------------------------

struct SymbolCase {
    const char* name;
    std::uint16_t character;  // where the symbol map keeps code 65
};

class SymbolMapTest : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolMapTest, GivesCodeCTheGlyphOfCodeCOfTheMap)
{
    TtFont font = baseFont();
    font.symbol = true;
    addGlyph(font, GetParam().character);
    const FontImport imported = importAt(font, 10);
    EXPECT_TRUE(present(imported, 65));
    EXPECT_EQ(imported.font.widths[64], 5);
}

INSTANTIATE_TEST_SUITE_P(, SymbolMapTest,
                         ::testing::Values(SymbolCase{"AtF000", 0xF041},
                                           SymbolCase{"AtTheBytes", 0x0041}),
                         CaseName{});

// --- results that cannot be edited ---------------------------------------------

struct RefusedCase {
    const char* name;
    std::function<TtFont()> font;
    std::string message;
};

class RefusedFontTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFontTest, IsAUserErrorSayingWhy)
{
    const std::optional<std::string> message =
        test::errorOf([&] { importAt(GetParam().font(), 10); });
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, HasSubstr("Cannot import \"in.ttf\": " + GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    , RefusedFontTest,
    ::testing::Values(
        RefusedCase{"AllBlank",
                    [] {
                        TtFont font = baseFont();
                        addGlyph(font, '\r', false);
                        addGlyph(font, ' ', false);
                        return font;
                    },
                    "of the codes 1 to 128 it has glyphs for codes 13 and 32, and they are all "
                    "blank"},
        // A composite that contains itself never ends: FreeType is not asked to load it.
        RefusedCase{"OnlyACompositeOfItself",
                    [] {
                        TtFont font = baseFont();
                        font.glyphs.push_back({500, {}, {TtComponent{1}}});
                        font.cmap['A'] = 1;
                        return font;
                    },
                    "FreeType cannot read any of its glyphs of the codes 1 to 128: code 65 "
                    "(\"A\") (a composite of more than 1000 glyph references)"}),
    CaseName{});

// --- glyphs made to hurt ----------------------------------------------------------

TEST(HostileGlyph, ACompositeOfTooManyReferencesStaysAbsentAndIsNamed)
{
    TtFont font = baseFont();
    const int box = addGlyph(font, 'B');
    // Ten levels of two references each: 2,046 in all.
    int below = box;
    for (int level = 0; level < 10; ++level) {
        font.glyphs.push_back({500, {}, {TtComponent{below}, TtComponent{below, 1, 0}}});
        below = static_cast<int>(font.glyphs.size()) - 1;
    }
    font.cmap['A'] = below;
    // Nine levels, 1,022 references, and eight, 510: one past the bound and one within.
    font.cmap['C'] = below - 1;
    font.cmap['D'] = below - 2;
    const FontImport imported = importAt(font, 10);
    EXPECT_FALSE(present(imported, 'A'));
    EXPECT_FALSE(present(imported, 'C'));
    EXPECT_TRUE(present(imported, 'B'));
    EXPECT_TRUE(present(imported, 'D'));
    EXPECT_THAT(noticesOf(imported),
                HasSubstr("FreeType cannot read 2 glyphs of \"in.ttf\", which stay absent: code 65 "
                          "(\"A\") (a composite of more than 1000 glyph references), code 67"));
}

TEST(HostileGlyph, AHugeGlyphClippedIsCutToItsCellUnrendered)
{
    // 16 units to the em: at 10 pixels a unit is 0.625 pixels, the cell 5 x (9 + 2).
    TtFont font;
    font.unitsPerEm = 16;
    font.ascent = 13;
    font.descent = 3;
    font.glyphs.push_back({8, {}, {}});
    font.glyphs.push_back({8, {test::ttRectangle(1, 0, 7, 9)}, {}});
    font.cmap['B'] = 1;
    // 20,000 pixels square: far past what is rendered whole.
    font.glyphs.push_back({8, {test::ttRectangle(-16000, -16000, 16000, 16000)}, {}});
    font.cmap['A'] = 2;
    const FontImport imported = importAt(font, 10, Overhang::Clip);
    const TLetter& a = imported.font.letters[64];
    ASSERT_EQ(a.width, 5);
    ASSERT_EQ(imported.font.height, 11);
    // The whole cell inked, full coverage: ink 1.
    EXPECT_EQ(std::vector<std::uint8_t>(a.pixels.begin(), a.pixels.end()),
              std::vector<std::uint8_t>(55, 1));
    EXPECT_THAT(noticesOf(imported),
                HasSubstr("cut ink outside the cells of 1 glyph (1 of them far larger than "
                          "their cells, rendered into them alone): code 65 (\"A\")"));
}

// A 1-bit BDF of cells 4 x 4 (3 rows above the baseline) whose glyph A is a
// bitmap of 1,000 x 500 pixels (FreeType's most for a BDF glyph is 64 KiB), all set, at the origin.
std::vector<std::uint8_t> bdfWithAHugeBitmap()
{
    std::string text =
        "STARTFONT 2.1\nFONT -Test-Font\nSIZE 4 72 72\nFONTBOUNDINGBOX 1000 500 0 -1\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 4 0\nBBX 1000 500 0 -1\n"
        "BITMAP\n";
    for (int row = 0; row < 500; ++row) {
        text += std::string(250, 'F') + "\n";
    }
    text += "ENDCHAR\nENDFONT\n";
    return {text.begin(), text.end()};
}

TEST(HostileGlyph, AHugeBitmapIsRefusedOrCutToItsCellBeforeItBecomesPixels)
{
    const std::vector<std::uint8_t> file = bdfWithAHugeBitmap();
    ImportOptions options;
    const std::optional<std::string> refused =
        test::errorOf([&] { importFont(file, "in.bdf", options); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_THAT(*refused, HasSubstr("Cannot import \"in.bdf\": code 65 (\"A\") would be 1000 "
                                    "pixels wide; a font file holds widths of 0 to 255"));

    options.overhang = Overhang::Clip;
    const FontImport clipped = importFont(file, "in.bdf", options);
    const TLetter& a = clipped.font.letters[64];
    ASSERT_EQ(a.width, 4);
    ASSERT_EQ(clipped.font.height, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(a.pixels.begin(), a.pixels.end()),
              std::vector<std::uint8_t>(16, 1));
    EXPECT_THAT(noticesOf(clipped), HasSubstr("cut ink outside the cells of 1 glyph (1 of them"));
}

}  // namespace
}  // namespace quillfax
