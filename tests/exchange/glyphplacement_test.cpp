/*
 * Places small hand-written glyphs into font cells and checks where their ink ends up, how the
 * cells grow, and what is reported or refused. The cases describe a glyph by its advance, its
 * offset from the origin and rows of digits; placeGlyphs turns them into a font plus notes on what
 * was widened or clipped. The placement cases pass one glyph at a time, so the height and maximum
 * width of the font follow from that glyph, while separate tests pass several to check what glyphs
 * share. Faults in an imported file must arrive as UserError, faults in the calling code as
 * std::invalid_argument.
 */
#include "exchange/GlyphPlacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::glyphRows;
using ::testing::HasSubstr;

// A glyph from rows of pixel values, its top-left pixel `left` right of the
// origin and `top` rows above the baseline.
SourceGlyph glyph(int code, int advance, int left, int top, const std::vector<std::string>& rows)
{
    SourceGlyph g;
    g.code = code;
    // This name is what the reports and error messages are expected to quote, so the expected
    // texts below say "code 65" and the like.
    g.name = "code " + std::to_string(code);
    g.advance = advance;
    g.left = left;
    g.top = top;
    g.rows = static_cast<int>(rows.size());
    // The first row sets the width, so all rows must be equally long for `pixels` to hold width x
    // rows values. An empty list gives a glyph with no bitmap, which still has its advance.
    g.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            g.pixels.push_back(static_cast<std::uint8_t>(c - '0'));
        }
    }
    return g;
}

// Ascent 3 and descent 1 give a cell of 4 rows with the baseline under row 2. The top row of a
// bitmap lands in cell row 3 - `top`: a `top` of 2 means row 1, and a `top` of 0 means row 3, just
// below the baseline.
const SourceMetrics kThreeAboveOneBelow{3, 1};

struct PlaceCase {
    const char* name;
    // What happens to ink outside the cell: Fit enlarges the cell, Clip drops the ink and counts
    // it, Refuse reports an error.
    Overhang overhang;
    SourceGlyph source;
    std::vector<std::string> rows;  // of the placed glyph
    // Set when the cell became wider than the advance; growing in height does not count.
    bool widened = false;
    long long clippedPixels = 0;
};

class GlyphPlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GlyphPlacementTest, PutsTheInkInItsCell)
{
    const PlaceCase& c = GetParam();
    const Placement placed = placeGlyphs({c.source}, kThreeAboveOneBelow, c.overhang, "in");
    // Codes start at 1 and slots at 0, so code 65 is found in slot 64.
    const std::size_t slot = static_cast<std::size_t>(c.source.code - 1);
    const TLetter& letter = placed.font.letters[slot];
    EXPECT_EQ(glyphRows(letter), c.rows);
    EXPECT_EQ(placed.font.widths[slot], letter.width);
    // With one glyph in the font, its width is also the maximum width. The glyph count is the full
    // number of slots all the same.
    EXPECT_EQ(placed.font.maxWidth, letter.width);
    EXPECT_EQ(placed.font.glyphCount, kGlyphSlots);
    EXPECT_EQ(placed.widened,
              c.widened ? std::vector<std::string>{c.source.name} : std::vector<std::string>{});
    EXPECT_EQ(placed.clippedPixels, c.clippedPixels);
    // The list of clipped glyphs and the pixel count must agree: one is empty exactly when the
    // other is 0.
    EXPECT_EQ(placed.clipped.empty(), c.clippedPixels == 0);
}

// LeftOfTheOrigin has ink in columns -1 and 0 and an advance of 2, so the cell spans -1 to 1 and
// becomes 3 wide with the ink at its left. OnlyBackgroundAround has a bitmap far larger than its
// cell, but its one ink pixel falls on column -2 + 2 = 0, row 3 - 5 + 3 = 1, so even Refuse
// accepts it: ink counts, not the bitmap's size. ClipLeftAndRight keeps the middle pixel of "123"
// and counts the other two as lost.
INSTANTIATE_TEST_SUITE_P(
    , GlyphPlacementTest,
    ::testing::Values(
        PlaceCase{"Inside",
                  Overhang::Fit,
                  glyph(65, 4, 1, 2, {"12", "30"}),
                  {"0000", "0120", "0300", "0000"}},
        PlaceCase{"OnlyBackgroundAround",
                  Overhang::Refuse,
                  glyph(65, 2, -2, 5, {"0000", "0000", "0000", "0010", "0000", "0000"}),
                  {"00", "10", "00", "00"}},
        PlaceCase{"LeftOfTheOrigin",
                  Overhang::Fit,
                  glyph(106, 2, -1, 1, {"11"}),
                  {"000", "000", "110", "000"},
                  true},
        PlaceCase{"PastTheAdvance",
                  Overhang::Fit,
                  glyph(102, 2, 1, 3, {"11"}),
                  {"011", "000", "000", "000"},
                  true},
        PlaceCase{"BothSides",
                  Overhang::Fit,
                  glyph(87, 1, -1, 0, {"123"}),
                  {"000", "000", "000", "123"},
                  true},
        PlaceCase{
            "AboveTheAscent", Overhang::Fit, glyph(65, 1, 0, 4, {"2"}), {"2", "0", "0", "0", "0"}},
        PlaceCase{"BelowTheDescent",
                  Overhang::Fit,
                  glyph(103, 1, 0, -1, {"2"}),
                  {"0", "0", "0", "0", "2"}},
        PlaceCase{"ClipLeftAndRight",
                  Overhang::Clip,
                  glyph(87, 1, -1, 0, {"123"}),
                  {"0", "0", "0", "2"},
                  false,
                  2},
        PlaceCase{"ClipAbove",
                  Overhang::Clip,
                  glyph(65, 2, 0, 4, {"11", "22"}),
                  {"22", "00", "00", "00"},
                  false,
                  2},
        PlaceCase{"NoInkAtItsAdvance",
                  Overhang::Fit,
                  glyph(32, 3, 0, 0, {}),
                  {"000", "000", "000", "000"}}),
    CaseName{});

TEST(GlyphPlacement, AGlyphOfWidthZeroIsAbsent)
{
    const Placement placed =
        placeGlyphs({glyph(1, 0, 0, 0, {})}, kThreeAboveOneBelow, Overhang::Fit, "in");
    // An absent glyph is an untouched letter, without the four empty rows that a glyph with a
    // width would get.
    EXPECT_EQ(placed.font.letters[0], TLetter{});
}

TEST(GlyphPlacement, OneBaselineForAllWhenOneGlyphRaisesTheFont)
{
    // Code 65 reaches 5 rows above the baseline, so the ascent grows from 3 to 5 and the height to
    // 5 + 1 = 6. Code 66 has a `top` of 1 and must move down with the baseline to row 5 - 1 = 4.
    const Placement placed = placeGlyphs({glyph(66, 1, 0, 1, {"1"}), glyph(65, 1, 0, 5, {"3"})},
                                         kThreeAboveOneBelow, Overhang::Fit, "in");
    EXPECT_EQ(placed.font.height, 6);
    EXPECT_EQ(placed.baseline, 5);
    EXPECT_EQ(glyphRows(placed.font.letters[64]),
              (std::vector<std::string>{"3", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(glyphRows(placed.font.letters[65]),
              (std::vector<std::string>{"0", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(placed.tallestInk, "code 65");
}

TEST(GlyphPlacement, NamesTheWidenedGlyphsInCodeOrder)
{
    const Placement placed = placeGlyphs(
        {glyph(106, 2, -1, 1, {"1"}), glyph(47, 1, 0, 1, {"11"}), glyph(65, 2, 0, 1, {"1"})},
        kThreeAboveOneBelow, Overhang::Fit, "in");
    // Code 65 fits its advance and is not listed. The order is by number: sorted as text, "code
    // 106" would come before "code 47".
    EXPECT_EQ(placed.widened, (std::vector<std::string>{"code 47", "code 106"}));
}

struct ErrorCase {
    const char* name;
    std::vector<SourceGlyph> glyphs;
    SourceMetrics metrics;
    Overhang overhang;
    // The start of the text after the file name; several cases leave off the rest of the sentence.
    std::string message;
    ErrorKind kind;
};

class GlyphPlacementErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GlyphPlacementErrorTest, IsAUserErrorNamingTheFileAndTheGlyph)
{
    const ErrorCase& c = GetParam();
    // Caught by hand because both the kind and the text are checked. Any other type of exception
    // passes this handler and fails the test.
    try {
        placeGlyphs(c.glyphs, c.metrics, c.overhang, "in.bdf");
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_THAT(error.what(), HasSubstr("Cannot import \"in.bdf\": " + c.message));
    }
}

// The size cases sit one past the limit of 255, reached in different ways: an advance of 256 as
// given, 250 + 6 columns after widening to the left, 200 + 56 rows from the metrics, and 255 + 1
// rows after the ascent is raised. Clip does not help in TooWide, since the advance itself is too
// large. Excess size and refused ink are TooLarge; impossible metrics are InvalidImport.
INSTANTIATE_TEST_SUITE_P(
    , GlyphPlacementErrorTest,
    ::testing::Values(
        ErrorCase{"RefusedOverhang",
                  {glyph(102, 2, 1, 3, {"11"})},
                  kThreeAboveOneBelow,
                  Overhang::Refuse,
                  "code 102 has ink at column 2, row 0 of its cell, outside the cell of 2 x 4 "
                  "pixels",
                  ErrorKind::TooLarge},
        ErrorCase{"RefusedBelow",
                  {glyph(103, 2, 0, -1, {"1"})},
                  kThreeAboveOneBelow,
                  Overhang::Refuse,
                  "code 103 has ink at column 0, row 4",
                  ErrorKind::TooLarge},
        ErrorCase{"NegativeAdvance",
                  {glyph(65, -1, 0, 0, {})},
                  kThreeAboveOneBelow,
                  Overhang::Fit,
                  "code 65 has a negative advance of -1 pixels",
                  ErrorKind::InvalidImport},
        ErrorCase{"AscentAndDescentBelowZero",
                  {glyph(65, 1, 0, 0, {})},
                  {2, -3},
                  Overhang::Clip,
                  "its ascent of 2 and descent of -3 pixels add up to less than 0",
                  ErrorKind::InvalidImport},
        ErrorCase{"TooWide",
                  {glyph(65, 256, 0, 0, {})},
                  kThreeAboveOneBelow,
                  Overhang::Clip,
                  "code 65 would be 256 pixels wide; a font file holds widths of 0 to 255",
                  ErrorKind::TooLarge},
        ErrorCase{"TooWideOnceWidened",
                  {glyph(65, 250, -6, 1, {"1"})},
                  kThreeAboveOneBelow,
                  Overhang::Fit,
                  "code 65 would be 256 pixels wide",
                  ErrorKind::TooLarge},
        ErrorCase{"TooHigh",
                  {glyph(65, 1, 0, 0, {})},
                  {200, 56},
                  Overhang::Clip,
                  "the font would be 256 pixels high (200 above the baseline, 56 below)",
                  ErrorKind::TooLarge},
        ErrorCase{"TooHighOnceRaised",
                  {glyph(65, 1, 0, 255, {"1"})},
                  kThreeAboveOneBelow,
                  Overhang::Fit,
                  "the font would be 256 pixels high (255 above the baseline, 1 "
                  "below)",
                  ErrorKind::TooLarge}),
    CaseName{});

TEST(GlyphPlacement, GlyphsNoReaderGivesAreAFaultOfTheCaller)
{
    SourceGlyph shortBitmap = glyph(65, 1, 0, 0, {"11"});
    // The glyph still claims 2 x 1 pixels but now holds one.
    shortBitmap.pixels.pop_back();
    // Codes 0 and 129 lie just outside the range 1 to 128, the third list uses code 5 twice, and
    // the last has too few pixels. These break the contract of placeGlyphs itself, so no UserError
    // is expected.
    for (const std::vector<SourceGlyph>& glyphs :
         {std::vector<SourceGlyph>{glyph(0, 1, 0, 0, {})},
          std::vector<SourceGlyph>{glyph(129, 1, 0, 0, {})},
          std::vector<SourceGlyph>{glyph(5, 1, 0, 0, {}), glyph(5, 2, 0, 0, {})},
          std::vector<SourceGlyph>{shortBitmap}}) {
        EXPECT_THROW(placeGlyphs(glyphs, kThreeAboveOneBelow, Overhang::Fit, "in"),
                     std::invalid_argument);
    }
}

}  // namespace
}  // namespace quillfax
