// The exchange layer of quillfax-font: PNG files, the glyph sheet as PNG, the preview.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange/GlyphSheet.h"
#include "exchange/Png.h"
#include "exchange/Preview.h"
#include "exchange/SheetPng.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::asSavedAndLoaded;
using test::CaseName;
using test::letterFromRows;
using test::previewFont;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

// The factor 7 walks through the colours along a row and `i / width` shifts each row's start, so
// swapped or sheared rows change the indices. With width 13 and 6 colours, pixel 5 gives 35 % 6 =
// 5 and pixel 13, the first of row 1, gives (91 + 1) % 6 = 2. `colours` must be 1 to 256: zero
// would divide by zero, and larger values would not fit an index byte.
IndexedPicture patternPicture(int width, int height, int colours)
{
    IndexedPicture picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        picture.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / width) % colours));
    }
    return picture;
}

// Multiplying by 0x010101 copies the number into red, green and blue: entry 3 is 0x030303. The
// entries are distinct up to 256, so a colour stands for exactly one index.
std::vector<std::uint32_t> greys(int count)
{
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < count; ++i) {
        palette.push_back(static_cast<std::uint32_t>(i) * 0x010101u);
    }
    return palette;
}

// Opens and matches in one call, so an error from either step reaches the caller. The name
// "in.png" and the limit of 5000 x 5000 come back in the messages that PngReadErrorTest expects.
MatchedPicture readPng(const Bytes& png, std::span<const std::uint32_t> palette)
{
    PngReader reader(png, "in.png", 5000, 5000);
    return reader.match(palette);
}

// The depth byte of the IHDR chunk: signature (8), length (4), type (4), width, height.
int pngDepth(const Bytes& png) { return png.at(24); }

// --- PNG --------------------------------------------------------------------

struct DepthCase {
    const char* name;
    int colours;
    int depth;
};

class PngDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PngDepthTest, WritesTheSmallestDepthAndReadsTheIndicesBack)
{
    // A width of 13 leaves the last byte of a row partly used at the depths below 8: 13, 26 and 52
    // bits. Unpacking that mistakes the padding for pixels would shift the rows after the first.
    const IndexedPicture picture = patternPicture(13, 5, GetParam().colours);
    const std::vector<std::uint32_t> palette = greys(GetParam().colours);
    const Bytes png = encodeIndexedPng(picture, palette);
    EXPECT_EQ(pngDepth(png), GetParam().depth);
    const MatchedPicture matched = readPng(png, palette);
    EXPECT_EQ(matched.picture.width, 13);
    EXPECT_EQ(matched.picture.height, 5);
    EXPECT_EQ(matched.picture.indices, picture.indices);
    EXPECT_FALSE(matched.firstUnmatched);

    // Matched by index against all colours but the last: that one's pixels
    // match nothing, and the first of them row by row is reported.
    const auto last = static_cast<std::uint8_t>(GetParam().colours - 1);
    // `last` is both the highest index and the number of entries before it, so `first(last)` cuts
    // exactly one colour off the end. The rest still agrees with the file's palette entry by
    // entry.
    const MatchedPicture fewer =
        readPng(png, std::span(palette).first(static_cast<std::size_t>(last)));
    Bytes expected = picture.indices;
    // A pixel without a match becomes kNoColour in its place; the other indices must stay as they
    // were.
    std::replace(expected.begin(), expected.end(), last, kNoColour);
    EXPECT_EQ(fewer.picture.indices, expected);
    // The distance from the start is a row-by-row pixel number, which % 13 and / 13 turn into x
    // and y. With 17 colours, index 16 first appears at pixel 12 (84 % 17), so the expected place
    // is (12, 0).
    const auto first = static_cast<int>(
        std::find(picture.indices.begin(), picture.indices.end(), last) - picture.indices.begin());
    ASSERT_TRUE(fewer.firstUnmatched);
    EXPECT_EQ(fewer.firstUnmatched->x, first % 13);
    EXPECT_EQ(fewer.firstUnmatched->y, first / 13);
    // The palette holds 0xRRGGBB and the report 0xRRGGBBAA, so the colour moves up a byte and gets
    // an opaque alpha: 0x030303 becomes 0x030303FF.
    EXPECT_EQ(fewer.firstUnmatched->rgba, (palette[last] << 8) | 0xFFu);
}

// The depths of an indexed PNG are 1, 2, 4 and 8 bits. Six colours would need 3 bits and so take
// 4, and seventeen is the first count that 4 bits cannot hold.
INSTANTIATE_TEST_SUITE_P(, PngDepthTest,
                         ::testing::Values(DepthCase{"TwoColours", 2, 1},
                                           DepthCase{"FourColours", 4, 2},
                                           DepthCase{"SixColours", 6, 4},
                                           DepthCase{"SeventeenColours", 17, 8}),
                         CaseName{});

TEST(PngRead, MatchesAnotherPaletteByColour)
{
    // The same colours in another order: indices differ, colours do not.
    const std::array<std::uint32_t, 3> ours = {0x000000, 0xFF0000, 0x00FF00};
    const std::array<std::uint32_t, 3> theirs = {0x00FF00, 0x000000, 0xFF0000};
    const Bytes png = encodeIndexedPng({3, 1, {0, 1, 2}}, theirs);
    const MatchedPicture matched = readPng(png, ours);
    // In their palette the three pixels are green, black and red. Green is entry 2 of ours, black
    // 0 and red 1.
    EXPECT_EQ(matched.picture.indices, (Bytes{2, 0, 1}));
    EXPECT_FALSE(matched.firstUnmatched);
}

TEST(PngRead, ReportsTheFirstPixelOfAnotherColour)
{
    const std::array<std::uint32_t, 2> ours = {0x000000, 0xFFFFFF};
    // Both orders have to give the same answer: in the first our palette is a prefix of the
    // file's, in the second every shared colour has another index.
    for (const bool ourPaletteFirst : {true, false}) {
        SCOPED_TRACE(ourPaletteFirst ? "by index" : "by colour");
        // By index: our palette with an extra entry; by colour: the extra entry first.
        const std::array<std::uint32_t, 3> withExtra =
            ourPaletteFirst ? std::array<std::uint32_t, 3>{0x000000, 0xFFFFFF, 0x123456}
                            : std::array<std::uint32_t, 3>{0x123456, 0x000000, 0xFFFFFF};
        const std::uint8_t extra = ourPaletteFirst ? 2 : 0;
        const std::uint8_t white = ourPaletteFirst ? 1 : 2;
        IndexedPicture picture{4, 2, Bytes(8, white)};
        // In a picture 4 wide, pixel 6 is (6 % 4, 6 / 4) = (2, 1). Pixel 7 has the same colour, so
        // a reader that kept the last mismatch instead of the first would report x 3.
        picture.indices[6] = extra;
        picture.indices[7] = extra;
        const MatchedPicture matched = readPng(encodeIndexedPng(picture, withExtra), ours);
        ASSERT_TRUE(matched.firstUnmatched);
        EXPECT_EQ(matched.firstUnmatched->x, 2);
        EXPECT_EQ(matched.firstUnmatched->y, 1);
        EXPECT_EQ(describeRgba(matched.firstUnmatched->rgba), "#123456");
        // The indices are those of our palette: white is 1 even in the round where the file stores
        // it as 2.
        EXPECT_EQ(matched.picture.indices, (Bytes{1, 1, 1, 1, 1, 1, kNoColour, kNoColour}));
    }
}

TEST(PngRead, DescribesColoursWithTheirAlphaWhenNotOpaque)
{
    // The lowest byte is the alpha. FF is left out of the text, any other value is appended, as 80
    // is in the second line.
    EXPECT_EQ(describeRgba(0x0066CCFFu), "#0066CC");
    EXPECT_EQ(describeRgba(0x0066CC80u), "#0066CC80");
}

struct BadPngCase {
    const char* name;
    // A callable, so a case's bytes are built when its test runs and not while the table is set
    // up.
    std::function<Bytes()> file;
    std::string message;
};

class PngReadErrorTest : public ::testing::TestWithParam<BadPngCase> {};

TEST_P(PngReadErrorTest, IsAClearUserError)
{
    const Bytes file = GetParam().file();
    const std::optional<std::string> message = test::errorOf([&] { readPng(file, greys(4)); });
    ASSERT_TRUE(message);
    // Only the start of the reason is fixed here; the message may go on with details after it.
    EXPECT_THAT(*message, HasSubstr("Cannot import \"in.png\": " + GetParam().message));
}

// A valid file that the damaged cases below start from, so that the one change each makes is what
// the reader trips over.
Bytes smallPng() { return encodeIndexedPng(patternPicture(40, 30, 4), greys(4)); }

INSTANTIATE_TEST_SUITE_P(
    , PngReadErrorTest,
    ::testing::Values(BadPngCase{"Empty", [] { return Bytes{}; }, "this is not a PNG picture"},
                      BadPngCase{"Jpeg", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}; },
                                 "this is a JPEG picture, not a PNG"},
                      BadPngCase{"Text",
                                 [] {
                                     const std::string text = "START";
                                     return Bytes(text.begin(), text.end());
                                 },
                                 "this is not a PNG picture"},
                      BadPngCase{"OnlyTheSignature",
                                 [] {
                                     Bytes png = smallPng();
                                     png.resize(8);
                                     return png;
                                 },
                                 "the PNG is damaged"},
                      BadPngCase{"CutShort",
                                 [] {
                                     Bytes png = smallPng();
                                     // The closing IEND chunk takes 12 bytes, so cutting 20 also
                                     // reaches into the chunk before it.
                                     png.resize(png.size() - 20);
                                     return png;
                                 },
                                 "the PNG is damaged"},
                      BadPngCase{"WrongChecksum",
                                 [] {
                                     Bytes png = smallPng();
                                     // Byte 29 follows the signature (8), the length (4), the type
                                     // (4) and the 13 bytes of IHDR data. Flipping one bit leaves
                                     // the header's values readable, so only checking the checksum
                                     // finds the damage.
                                     png[29] ^= 0x01;  // the IHDR chunk's checksum
                                     return png;
                                 },
                                 "the PNG is damaged"},
                      BadPngCase{
                          "LargerThanTheLimits",
                          [] { return encodeIndexedPng(patternPicture(5001, 1, 2), greys(2)); },
                          "the picture is larger than 5000 x 5000 pixels"}),
    CaseName{});

// --- the glyph sheet as PNG -------------------------------------------------

TEST(SheetPng, IsAFourBitPaletteOfTheSheetColours)
{
    const Bytes png = encodeSheetPng(test::twoGlyphFont());
    EXPECT_EQ(pngDepth(png), 4);
    const MatchedPicture matched = readPng(png, kSheetRgb);
    EXPECT_EQ(matched.picture.indices, drawSheet(test::twoGlyphFont()).colours);
}

TEST(SheetPng, ReadsBackTheSameFont)
{
    for (const Ttipofont1& font :
         {test::twoGlyphFont(), test::makeFont(11, {1, 4, 5, 254, 255, 0, 7}),
          test::makeUniformFont(3, 2)}) {
        // Both sides pass through the same helper, so a difference that it evens out does not fail
        // the comparison.
        EXPECT_EQ(asSavedAndLoaded(decodeSheetPng(encodeSheetPng(font), "sheet.png")),
                  asSavedAndLoaded(font));
    }
}

TEST(SheetPng, NamesThePixelGlyphAndColourOfAForeignColour)
{
    // Glyph 2 (code 3) lies in cell 3: x 19..23, y 1..2 of a sheet of cells 5 x 2.
    SheetPicture sheet = drawSheet(test::twoGlyphFont());
    // The offset is y * width + x for the pixel (21, 2). Index 6 is one past the sheet's colours 0
    // to 5 and gets its colour from the entry appended to the palette below.
    sheet.colours[2 * static_cast<std::size_t>(sheet.width) + 21] = 6;
    std::vector<std::uint32_t> palette(kSheetRgb.begin(), kSheetRgb.end());
    palette.push_back(0xFF00FF);
    const Bytes png = encodeIndexedPng({sheet.width, sheet.height, sheet.colours}, palette);
    EXPECT_EQ(test::errorOf([&] { decodeSheetPng(png, "sheet.png"); }),
              "Cannot import \"sheet.png\": pixel (21, 2) of glyph 2 (code 3) has the colour "
              "#FF00FF, which is none of the six colours of a glyph sheet");
}

TEST(SheetPng, APictureOfAnotherSizeIsNoSheet)
{
    // The picture uses the sheet's own palette, so its colours give no reason to refuse it; its
    // size has to.
    const Bytes png = encodeIndexedPng(patternPicture(40, 30, 4), kSheetRgb);
    EXPECT_THAT(test::errorOf([&] { decodeSheetPng(png, "photo.png"); }).value_or(""),
                HasSubstr("this is not a glyph sheet of quillfax-font"));
}

// --- UTF-8 ------------------------------------------------------------------

struct Utf8Case {
    const char* name;
    std::string text;
    // Empty when the text must be refused as a whole; no valid part of it is returned, not even
    // the "a" before a lone continuation byte.
    std::optional<std::u32string> decoded;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesStrictly) { EXPECT_EQ(decodeUtf8(GetParam().text), GetParam().decoded); }

// The refused sequences have values when decoded loosely: C0 AF is "/" in two bytes instead of
// one, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one past the last code
// point. The last literal is split because "A" is a hex digit and would otherwise be read as part
// of the escape.
INSTANTIATE_TEST_SUITE_P(
    , Utf8Test,
    ::testing::Values(Utf8Case{"Ascii", "Ab 1", U"Ab 1"},
                      Utf8Case{"TwoBytes", "\xC3\xA9", U"\u00E9"},
                      Utf8Case{"ThreeBytes", "\xE2\x82\xAC", U"\u20AC"},
                      Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                      Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
                      Utf8Case{"LoneContinuation", "a\x80", std::nullopt},
                      Utf8Case{"CutShort", "\xE2\x82", std::nullopt},
                      Utf8Case{"Overlong", "\xC0\xAF", std::nullopt},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", std::nullopt},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", std::nullopt},
                      Utf8Case{"FiveByteLead", "\xF8\x88\x80\x80\x80", std::nullopt},
                      Utf8Case{"ContinuationMissing",
                               "\xC3"
                               "A",
                               std::nullopt}),
    CaseName{});

// --- the preview ------------------------------------------------------------

std::string rowsOf(const IndexedPicture& picture)
{
    std::string rows;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            rows += static_cast<char>(
                '0' + picture.indices[static_cast<std::size_t>(y * picture.width + x)]);
        }
        rows += '/';
    }
    return rows;
}

TEST(PreviewRender, PlacesGlyphsSideBySide)
{
    const Preview preview = renderPreview(previewFont(), U"AbA", 1);
    EXPECT_EQ(preview.missingCharacters, 0);
    EXPECT_EQ(preview.picture.width, 7);
    EXPECT_EQ(preview.picture.height, 2);
    // Row 0 is 12, 321, 12 and row 1 is 30, 010, 30: the widths 2 + 3 + 2 add up to 7 with no gap
    // between the glyphs.
    EXPECT_EQ(rowsOf(preview.picture), "1232112/3001030/");
}

TEST(PreviewRender, DrawsAndCountsABoxForEveryCharacterWithoutAGlyph)
{
    // "c" is absent, "é" is code 130 in code page 850 (past the last glyph), "€" is not in it.
    Ttipofont1 font = previewFont();
    // Three rows are the least that leave a hole in a box, so both glyphs are replaced by ones of
    // that height. A letter's index is its code less one: "A" (65) is 64 and "b" (98) is 97.
    font.height = 3;
    font.letters[64] = letterFromRows({"12", "30", "00"});
    font.letters[97] = letterFromRows({"321", "010", "000"});
    const Preview preview = renderPreview(font, U"Ac\u00E9\u20AC", 1);
    EXPECT_EQ(preview.missingCharacters, 3);
    // Two pixels of "A" and three boxes of 4. Each box reads 4444/4004/4444, with index 4 as the
    // box's colour.
    ASSERT_EQ(preview.picture.width, 2 + 3 * 4);
    EXPECT_EQ(rowsOf(preview.picture), "12444444444444/30400440044004/00444444444444/");
}

TEST(PreviewRender, FillsABoxTooSmallForAnOutline)
{
    // With two rows the top and bottom edges are the whole box, and nothing remains open between
    // them.
    const Preview preview = renderPreview(previewFont(), U"?", 1);
    EXPECT_EQ(rowsOf(preview.picture), "4444/4444/");
}

TEST(PreviewRender, ScalesEveryPixelToASquare)
{
    const Preview preview = renderPreview(previewFont(), U"A", 3);
    EXPECT_EQ(preview.picture.width, 6);
    EXPECT_EQ(preview.picture.height, 6);
    EXPECT_EQ(rowsOf(preview.picture), "111222/111222/111222/333000/333000/333000/");
}

TEST(PreviewRender, GlyphZeroIsNotTypedAsTheEditorCannotTypeIt)
{
    Ttipofont1 font = previewFont();
    // Index 0 is code 1. The glyph is given ink and a width, so the character counts as missing
    // because of its code and not because its glyph is empty.
    font.letters[0] = letterFromRows({"33", "33"});
    font.widths[0] = 2;
    EXPECT_EQ(renderPreview(font, U"\u0001", 1).missingCharacters, 1);
}

TEST(PreviewRender, RefusesAPictureOfNothing)
{
    Ttipofont1 flat = previewFont();
    flat.height = 0;
    flat.letters[64].height = 0;
    flat.letters[64].pixels.clear();
    flat.letters[97] = {};
    // Each pair lacks one dimension: an empty text has no width, and the flat font has no height
    // although it is given a character.
    for (const auto& [font, text] : {std::pair{previewFont(), U""}, std::pair{flat, U"A"}}) {
        EXPECT_EQ(test::errorKindOf([&] { renderPreview(font, text, 1); }),
                  ErrorKind::NothingToDraw);
    }
}

TEST(PreviewRender, RefusesAPictureTooLargeBeforeDrawingIt)
{
    const Ttipofont1 font = test::makeUniformFont(255, 255);
    const std::u32string text(200, U'A');  // 51,000 x 255 pixels, times 32 x 32
    // Scaled, this would be 1,632,000 x 8,160 pixels, over 13 billion. That count does not fit in
    // 32 bits, and the indices would take a byte each, so the size has to be judged before any are
    // allocated.
    EXPECT_EQ(test::errorKindOf([&] { renderPreview(font, text, 32); }), ErrorKind::TooLarge);
}

TEST(PreviewPng, UsesTwoBitsUnlessABoxIsDrawn)
{
    // Glyph pixels are 0 to 3 and fit 2 bits. A box adds index 4, a fifth colour, and the next PNG
    // depth after 2 is 4.
    EXPECT_EQ(pngDepth(encodePreviewPng(renderPreview(previewFont(), U"Ab", 1))), 2);
    const Bytes withBox = encodePreviewPng(renderPreview(previewFont(), U"Ax", 1));
    EXPECT_EQ(pngDepth(withBox), 4);
    EXPECT_EQ(rowsOf(readPng(withBox, kPreviewRgb).picture), "124444/304444/");
}

}  // namespace
}  // namespace quillfax
