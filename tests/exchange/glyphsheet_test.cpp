/*
 * Checks the conversion of a font to a single picture and back: the arithmetic between picture
 * size and cell grid, the drawing, the reading, and the refusal of pictures that cannot be read.
 * Cells lie 16 across and 9 down, and cell 0 stays empty, so glyph g sits in cell g + 1. The edit
 * tests draw the same small two-glyph font, change pixels by coordinate and read the result, so
 * their numbers hold only for that font's sheet of 97 x 28. Expected errors are compared as text,
 * so rewording a message means changing the cases here.
 */
#include "exchange/GlyphSheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/UserError.h"
#include "font/Ff.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::asSavedAndLoaded;
using test::CaseName;
using test::glyphRows;
using test::makeFont;
using test::NamedFont;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// --- layout -----------------------------------------------------------------

struct SizeCase {
    const char* name;
    long long width;
    long long height;
    // Empty when no max width and height from 0 to 255 give a picture of this size.
    std::optional<SheetLayout> layout;
};

class SheetSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SheetSizeTest, TheSizeTellsTheCells)
{
    EXPECT_EQ(sheetLayoutOfPicture(GetParam().width, GetParam().height), GetParam().layout);
    // Checked in the other direction too: the layout found must give back the exact size, so the
    // two formulas cannot drift apart.
    if (GetParam().layout) {
        EXPECT_EQ(sheetWidth(*GetParam().layout), GetParam().width);
        EXPECT_EQ(sheetHeight(*GetParam().layout), GetParam().height);
    }
}

// A sheet is 16 x (max width + 1) + 1 wide and 9 x (height + 1) + 1 high: max width 7 and height
// 11 give 129 x 109. The refused sizes fail for different reasons. 4113 fits the grid but means a
// max width of 256, and 2314 a height of 256. 130 and 108 miss the grid by one pixel. 1 x 1 and
// -15 also fit the formula, with max widths of -1 and -2, so a test of the remainder alone would
// let them through.
INSTANTIATE_TEST_SUITE_P(, SheetSizeTest,
                         ::testing::Values(SizeCase{"EmptyCells", 17, 10, SheetLayout{0, 0}},
                                           SizeCase{"SampleFont", 129, 109, SheetLayout{7, 11}},
                                           SizeCase{"Largest", 4097, 2305, SheetLayout{255, 255}},
                                           SizeCase{"WiderThanAnyFont", 4113, 2305, std::nullopt},
                                           SizeCase{"HigherThanAnyFont", 4097, 2314, std::nullopt},
                                           SizeCase{"OffTheGridAcross", 130, 109, std::nullopt},
                                           SizeCase{"OffTheGridDown", 129, 108, std::nullopt},
                                           SizeCase{"OnlyTheOuterLine", 1, 1, std::nullopt},
                                           SizeCase{"Nothing", 0, 0, std::nullopt},
                                           SizeCase{"Negative", -15, 10, std::nullopt}),
                         CaseName{});

struct PlaceCase {
    const char* name;
    int x;
    int y;
    // The area, the glyph index, and the pixel's column and row inside the cell; `{}` stands for a
    // place that belongs to no glyph.
    SheetPlace place;
};

class SheetPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Cells of 3 x 2: a pitch of 4 across and 3 down, 65 x 28 pixels in all.
TEST_P(SheetPlaceTest, NamesTheGlyphByPosition)
{
    EXPECT_EQ(sheetPlaceOf(SheetLayout{3, 2}, GetParam().x, GetParam().y), GetParam().place);
}

// Cell column c starts at x = 1 + 4c and cell row r at y = 1 + 3r, and the line above a cell is
// its marker row. For (6, 13), (6 - 1) / 4 gives column 1 with 1 left over and (13 - 1) / 3 gives
// row 4 with 0 left over: cell 4 x 16 + 1 = 65, so glyph 64 at pixel (1, 0). The last glyph, 127,
// is in cell 128, the first of row 8; the other 15 cells of that row hold none.
INSTANTIATE_TEST_SUITE_P(
    , SheetPlaceTest,
    ::testing::Values(PlaceCase{"TopLeftCorner", 0, 0, {}},
                      PlaceCase{"CellZeroHoldsNoGlyph", 2, 1, {}},
                      PlaceCase{"MarkerOfGlyphZero", 5, 0, {SheetArea::WidthMarker, 0, 0, 0}},
                      PlaceCase{"FirstPixelOfGlyphZero", 5, 1, {SheetArea::Cell, 0, 0, 0}},
                      PlaceCase{"LastPixelOfGlyphZero", 7, 2, {SheetArea::Cell, 0, 2, 1}},
                      PlaceCase{"GutterBetweenCells", 8, 1, {}},
                      PlaceCase{"FirstGlyphOfRowOne", 1, 4, {SheetArea::Cell, 15, 0, 0}},
                      PlaceCase{"LetterA", 6, 13, {SheetArea::Cell, 64, 1, 0}},
                      PlaceCase{"LastGlyph", 3, 26, {SheetArea::Cell, 127, 2, 1}},
                      PlaceCase{"CellAfterTheLastGlyph", 5, 25, {}},
                      PlaceCase{"RightEdge", 64, 13, {}}, PlaceCase{"BottomEdge", 6, 27, {}}),
    CaseName{});

// --- drawing ----------------------------------------------------------------

std::uint8_t at(const SheetPicture& picture, int x, int y)
{
    // Pixels are stored row by row. The bounds check covers the whole buffer only, so an x past
    // the right edge reads from the next row instead of throwing.
    return picture.colours.at(static_cast<std::size_t>(y * picture.width + x));
}

// Gives the colours as one digit each, which works because the values drawn here run from 0 to 5;
// a colour above 9 would come out as some other character.
std::string rowOf(const SheetPicture& picture, int x, int y, int count)
{
    std::string row;
    for (int i = 0; i < count; ++i) {
        row += static_cast<char>('0' + at(picture, x + i, y));
    }
    return row;
}

TEST(SheetDraw, DrawsMarkersGlyphsAndGutter)
{
    // Height 2, max width 5; glyph 0 (code 1) 3 wide, glyph 2 (code 3) 5 wide.
    const SheetPicture sheet = drawSheet(test::twoGlyphFont());
    // 16 x (5 + 1) + 1 = 97 across and 9 x (2 + 1) + 1 = 28 down. These are assertions because the
    // row checks below index by this width.
    ASSERT_EQ(sheet.width, 97);
    ASSERT_EQ(sheet.height, 28);
    ASSERT_EQ(sheet.colours.size(), 97u * 28u);
    // Cell 1 starts at (7, 1); its marker row is y = 0. 5 = marker, 4 = gutter.
    EXPECT_EQ(rowOf(sheet, 6, 0, 7), "4555444");
    // From x = 6: one gutter pixel, the three glyph pixels 1 2 3, the two unused columns of the
    // cell in gutter grey, then the gutter before cell 2.
    EXPECT_EQ(rowOf(sheet, 6, 1, 7), "4123444");
    EXPECT_EQ(rowOf(sheet, 6, 2, 7), "4031444");
    EXPECT_EQ(rowOf(sheet, 6, 3, 7), "4444444");
    // Cell 2 (glyph 1, absent): no marker, all gutter.
    EXPECT_EQ(rowOf(sheet, 13, 0, 5), "44444");
    EXPECT_EQ(rowOf(sheet, 13, 1, 5), "44444");
    // Cell 3 (glyph 2) fills its cell.
    EXPECT_EQ(rowOf(sheet, 18, 0, 7), "4555554");
    EXPECT_EQ(rowOf(sheet, 18, 1, 7), "4111124");
    EXPECT_EQ(rowOf(sheet, 18, 2, 7), "4300014");
}

class SheetRoundTripTest : public ::testing::TestWithParam<NamedFont> {};

// Both sides go through the same helper, so fonts are compared in the form that saving and loading
// leaves them in.
TEST_P(SheetRoundTripTest, ReadingWhatWasDrawnGivesTheSameFont)
{
    const Ttipofont1& font = GetParam().font;
    EXPECT_EQ(asSavedAndLoaded(readSheet(drawSheet(font), "sheet.png")), asSavedAndLoaded(font));
}

// Takes the font by value, so the caller's font keeps its own max width. The value must lie in 0
// to 255, as the cast would wrap a larger one.
Ttipofont1 withMaxWidth(Ttipofont1 font, int maxWidth)
{
    font.maxWidth = static_cast<std::uint8_t>(maxWidth);
    return font;
}

// RoomyMaxWidth needs a sheet 16 x 10 + 1 = 161 wide; a layout taken from the widest glyph, 5,
// would be 97 wide and lose the 9. With height 0 the cells have no pixel rows, so the widths
// survive through the markers alone.
INSTANTIATE_TEST_SUITE_P(
    , SheetRoundTripTest,
    ::testing::Values(NamedFont{"TwoGlyphs", test::twoGlyphFont()},
                      NamedFont{"ManyWidths", makeFont(6, {1, 4, 5, 0, 8, 254, 255})},
                      NamedFont{"EveryGlyph", test::makeUniformFont(9, 6)},
                      // The cell keeps a max width above the widest glyph.
                      NamedFont{"RoomyMaxWidth", withMaxWidth(makeFont(3, {2, 5}), 9)},
                      NamedFont{"HeightZero", makeFont(0, {3, 1})},
                      NamedFont{"NoGlyphs", makeFont(4, {})}),
    CaseName{});

// --- reading edits ----------------------------------------------------------

void put(SheetPicture& picture, int x, int y, std::uint8_t colour)
{
    picture.colours.at(static_cast<std::size_t>(y * picture.width + x)) = colour;
}

struct Pixel {
    int x;
    int y;
    std::uint8_t colour;
};

struct AcceptedEditCase {
    const char* name;
    // Applied in order to a freshly drawn sheet, so a later edit of the same pixel wins.
    std::vector<Pixel> edits;  // of the two-glyph font's sheet; glyph 0's cell is x 7..11, y 1..2
    int width;                 // of glyph 0 afterwards
    std::vector<std::string> rows;
};

class SheetEditTest : public ::testing::TestWithParam<AcceptedEditCase> {};

TEST_P(SheetEditTest, TakesTheEditedWidthAndPixels)
{
    SheetPicture sheet = drawSheet(test::twoGlyphFont());
    for (const Pixel& pixel : GetParam().edits) {
        put(sheet, pixel.x, pixel.y, pixel.colour);
    }
    const Ttipofont1 font = readSheet(sheet, "sheet.png");
    EXPECT_EQ(font.widths[0], GetParam().width);
    EXPECT_EQ(font.letters[0].present, GetParam().width > 0 ? 1 : 0);
    EXPECT_EQ(glyphRows(font.letters[0]), GetParam().rows);
    // The neighbour must come through unchanged, which shows that an edit in one cell stays in
    // that cell.
    EXPECT_EQ(font.letters[2], test::twoGlyphFont().letters[2]);
}

// The marker's length sets the width. Adding x = 10 to the marker at 7..9 makes it 4, and the new
// column must then be painted as well, since gutter grey within the width is refused. When the
// marker shrinks, the columns given up may hold gutter grey or background, but no ink.
// MarkerRemoved leaves (7, 2) out because that pixel is background already.
INSTANTIATE_TEST_SUITE_P(
    , SheetEditTest,
    ::testing::Values(AcceptedEditCase{"WiderMarkerAndItsPixels",
                                       {{10, 0, kSheetMarker}, {10, 1, 2}, {10, 2, 0}},
                                       4,
                                       {"1232", "0310"}},
                      // The column given up may stay background rather than gutter grey.
                      AcceptedEditCase{"ShorterMarkerWithBackgroundLeftBehind",
                                       {{9, 0, kSheetGutter}, {9, 1, 0}, {9, 2, 0}},
                                       2,
                                       {"12", "03"}},
                      AcceptedEditCase{"MarkerRemoved",
                                       {{7, 0, kSheetGutter},
                                        {8, 0, kSheetGutter},
                                        {9, 0, kSheetGutter},
                                        {7, 1, kSheetGutter},
                                        {8, 1, 0},
                                        {9, 1, 0},
                                        {8, 2, 0},
                                        {9, 2, 0}},
                                       0,
                                       {}}),
    CaseName{});

struct EditCase {
    const char* name;
    int x;
    int y;
    std::uint8_t colour;
    std::string message;  // after `Cannot import "sheet.png": `
};

class SheetEditErrorTest : public ::testing::TestWithParam<EditCase> {};

// One wrong pixel in an otherwise valid sheet is enough for a refusal, and the message has to name
// its position.
TEST_P(SheetEditErrorTest, RefusesWhatItCannotMean)
{
    SheetPicture sheet = drawSheet(test::twoGlyphFont());
    put(sheet, GetParam().x, GetParam().y, GetParam().colour);
    const std::optional<std::string> message =
        test::errorOf([&] { readSheet(sheet, "sheet.png"); });
    // Stops the test here if the sheet was accepted, as the lines below dereference the message.
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, StartsWith("Cannot import \"sheet.png\": "));
    EXPECT_THAT(*message, HasSubstr(GetParam().message));
}

// Glyph 0 is 3 wide in a cell of 5, so its marker covers x 7..9: a marker pixel at 11 leaves a gap
// at 10, and ink at (11, 2) lies beyond the width. Background is tolerated in that unused part of
// a cell but not at (12, 5), which is true gutter. Column 96 and row 27 are the last of the 97 x
// 28 picture, and (8, 25) falls in cell 129, past the last glyph.
INSTANTIATE_TEST_SUITE_P(
    , SheetEditErrorTest,
    ::testing::Values(
        EditCase{"InkOnTheGutter", 6, 1, 1,
                 "pixel (6, 1) is ink 1 (aqua) in the gutter or in a cell that holds no glyph, "
                 "which must stay gutter grey"},
        EditCase{"InkInCellZero", 2, 1, 3, "pixel (2, 1) is ink 3 (blue) in the gutter"},
        EditCase{
            "InkInTheCellOfAnAbsentGlyph", 14, 1, 3,
            "pixel (14, 1) of glyph 1 (code 2) is ink 3 (blue) right of the glyph's width of 0"},
        EditCase{"MarkerOnTheGutter", 0, 5, kSheetMarker,
                 "pixel (0, 5) is the width-marker orange"},
        EditCase{"MarkerAfterAGap", 11, 0, kSheetMarker,
                 "pixel (11, 0) continues the width marker of glyph 0 (code 1) after a gap"},
        EditCase{"InkInTheMarkerRow", 10, 0, 2,
                 "pixel (10, 0) is ink 2 (pale blue) in the width-marker row of glyph 0 (code 1)"},
        EditCase{"GutterWithinTheWidth", 8, 2, kSheetGutter,
                 "pixel (8, 2) of glyph 0 (code 1) is the gutter grey within the glyph's width of "
                 "3"},
        EditCase{"InkRightOfTheWidth", 11, 2, 3,
                 "pixel (11, 2) of glyph 0 (code 1) is ink 3 (blue) right of the glyph's width of "
                 "3, where it would be lost"},
        EditCase{"MarkerInsideTheCell", 11, 1, kSheetMarker,
                 "pixel (11, 1) of glyph 0 (code 1) is the width-marker orange inside the cell"},
        // The edges of the picture and the cells of the last row.
        EditCase{"InkOnTheLastGutterColumn", 96, 13, 1,
                 "pixel (96, 13) is ink 1 (aqua) in the gutter"},
        EditCase{"InkOnTheBottomGutterRow", 50, 27, 2,
                 "pixel (50, 27) is ink 2 (pale blue) in the gutter"},
        EditCase{"InkInAnUnusedCellOfTheLastRow", 8, 25, 3,
                 "pixel (8, 25) is ink 3 (blue) in the gutter"},
        EditCase{"MarkerOverAnUnusedCell", 8, 24, kSheetMarker,
                 "pixel (8, 24) is the width-marker orange in the gutter"},
        EditCase{"InkOnTheGutterOfAMarkerRow", 12, 3, 1,
                 "pixel (12, 3) is ink 1 (aqua) in the gutter"},
        EditCase{"BackgroundOnTheGutter", 12, 5, 0,
                 "pixel (12, 5) is the background colour (black) in the gutter"}),
    CaseName{});

// Of several wrong pixels, the first row by row is the one reported.
TEST(SheetRead, TheFirstWrongPixelIsReported)
{
    struct Place {
        int x;
        int y;
    };
    // The pairs mix kinds of error: (11, 2) is inside glyph 0's cell while (60, 2) and (90, 1) are
    // gutter. The second pair shows that the row counts before the column, since x = 90 on row 1
    // comes before x = 11 on row 2.
    const struct {
        Place first;
        Place later;
    } cases[] = {{{11, 2}, {60, 2}}, {{90, 1}, {11, 2}}, {{0, 0}, {96, 27}}};
    for (const auto& c : cases) {
        SheetPicture sheet = drawSheet(test::twoGlyphFont());
        // The later pixel is written first, so the order of the edits cannot decide which one is
        // reported.
        put(sheet, c.later.x, c.later.y, 1);
        put(sheet, c.first.x, c.first.y, 1);
        EXPECT_THAT(test::errorOf([&] { readSheet(sheet, "sheet.png"); }).value_or(""),
                    HasSubstr("pixel (" + std::to_string(c.first.x) + ", " +
                              std::to_string(c.first.y) + ")"));
    }
}

// A sheet whose markers make a font too large to save is refused as saving
// it would refuse it, before any cell is looked at: a wrong pixel in a cell
// does not change the message.
TEST(SheetRead, MarkersThatMakeTheFontTooLargeAreRefusedFirst)
{
    const Ttipofont1 font = test::makeUniformFont(255, 255);
    // The message that saving gives is taken as the expected text, so the two cannot come to
    // differ unnoticed.
    const std::optional<std::string> saving = test::errorOf([&] { (void)encodeFf(font); });
    ASSERT_TRUE(saving.has_value());
    SheetPicture sheet = drawSheet(font);
    // The sheet is drawn once and kept: the first pass reads it as drawn, the second with one
    // wrong pixel added. Both must end in the same error.
    for (const bool wrongPixel : {false, true}) {
        if (wrongPixel) {
            put(sheet, sheetWidth(sheetLayoutOf(font)) - 1, 1, 2);  // ink on the last gutter
        }
        // Caught by hand because the kind of the error is checked as well as its text.
        try {
            readSheet(sheet, "big.png");
            ADD_FAILURE() << "a font too large to save was read";
        } catch (const UserError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::TooLarge);
            EXPECT_EQ(std::string(error.what()), "Cannot import \"big.png\": " + *saving);
        }
    }
}

TEST(SheetRead, APictureOfAnotherSizeIsNoSheet)
{
    // The height of 10 is a valid one, 9 x (0 + 1) + 1, so the width of 20 is what rules this
    // picture out.
    SheetPicture picture{20, 10, std::vector<std::uint8_t>(200, kSheetGutter)};
    EXPECT_EQ(test::errorOf([&] { readSheet(picture, "photo.png"); }),
              "Cannot import \"photo.png\": this is not a glyph sheet of quillfax-font: a sheet is "
              "16 x (max width + 1) + 1 pixels wide and 9 x (height + 1) + 1 high, at most 4097 x "
              "2305, and this picture is 20 x 10");
}

}  // namespace
}  // namespace quillfax
