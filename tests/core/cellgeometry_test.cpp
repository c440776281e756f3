/*
 * Checks the pixel arithmetic of two glyph boxes: one lays out a font's glyphs in rows, the other
 * magnifies a single glyph into a grid. In the first, a cell is one pixel wider and higher than
 * its glyph, and picking a cell is the inverse of computing its origin. In the second, the cell
 * size comes from dividing the box by the glyph, and line counts, interiors and picks all build on
 * that size.
 */
#include "font/CellGeometry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quillfax {
namespace {

constexpr int kCharsetWidth = 257;  // PaintBox
constexpr int kEditWidth = 321;     // PaintBox_editchar
constexpr int kEditHeight = 474;

// --- Charset box.

TEST(CharsetCells, CellsPerRowFollowTheMaxWidth)
{
    struct Case {
        int maxWidth;
        int perRow;
    };
    // The width is divided by maxWidth + 1, the extra pixel being the gap: 257 / 9 = 28 for a max
    // width of 8. A max width of 0 still leaves a one-pixel cell, hence 257.
    for (const Case c : {Case{0, 257}, Case{1, 128}, Case{8, 28}, Case{30, 8}, Case{255, 1}}) {
        SCOPED_TRACE(c.maxWidth);
        EXPECT_EQ(charsetCellsPerRow(kCharsetWidth, c.maxWidth), c.perRow);
    }
    EXPECT_EQ(charsetCellsPerRow(5, 8), 1) << "a box narrower than a cell still holds one";
}

TEST(CharsetCells, OriginOfAGlyphCell)
{
    struct Case {
        int index;
        int maxWidth;
        int fontHeight;
        Point origin;
    };
    // With 28 cells of 9 x 11 a row, index 127 is 4 full rows plus 15, so x = 15 * 9 = 135 and y =
    // 4 * 11 = 44.
    for (const Case c :
         {Case{0, 8, 10, {0, 0}}, Case{27, 8, 10, {243, 0}}, Case{28, 8, 10, {0, 11}},
          Case{30, 8, 10, {18, 11}}, Case{127, 8, 10, {135, 44}}, Case{80, 30, 30, {0, 310}}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(charsetCellOrigin(c.index, kCharsetWidth, c.maxWidth, c.fontHeight), c.origin);
    }
}

struct PickCase {
    const char* name;
    int x;
    int y;
    int index;
};

class CharsetPick : public testing::TestWithParam<PickCase> {};

// Font height 10, max width 8: cells 9 x 11, 28 a row.
TEST_P(CharsetPick, NamesTheGlyphOfTheCellUnderThePointer)
{
    const PickCase& c = GetParam();
    EXPECT_EQ(charsetPick(c.x, c.y, kCharsetWidth, 8, 10), c.index);
}

// Picks are not clamped to the row or to the font. x = 254 divides to column 28, which row 0 does
// not have, so the answer is 28, the first glyph of the next row. (200, 50) gives 4 * 28 + 22 =
// 134, past glyph 127, so a caller has to check the range.
INSTANTIATE_TEST_SUITE_P(HeightTenMaxWidthEight, CharsetPick,
                         testing::Values(PickCase{"TopLeft", 0, 0, 0},
                                         PickCase{"InsideGlyph30", 20, 12, 30},
                                         PickCase{"GapColumnAndRowOfGlyph30", 26, 21, 30},
                                         PickCase{"LastWholeCellOfTheFirstRow", 251, 0, 27},
                                         PickCase{"StripRightOfTheLastCell", 254, 0, 28},
                                         PickCase{"StripRightOfTheLastCellSecondRow", 256, 11, 56},
                                         PickCase{"BelowTheLastGlyph", 200, 50, 134}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CharsetCells, PickAndOriginAgreeForEveryGlyph)
{
    // The gap right of and below a glyph belongs to its cell, so the pixel maxWidth across and 10
    // down from the origin must still name the same glyph.
    for (const int maxWidth : {1, 5, 8, 30, 255}) {
        for (int index = 0; index < 128; ++index) {
            const Point origin = charsetCellOrigin(index, kCharsetWidth, maxWidth, 10);
            EXPECT_EQ(charsetPick(origin.x, origin.y, kCharsetWidth, maxWidth, 10), index);
            EXPECT_EQ(charsetPick(origin.x + maxWidth, origin.y + 10, kCharsetWidth, maxWidth, 10),
                      index)
                << "bottom-right gap pixel of glyph " << index << ", max width " << maxWidth;
        }
    }
}

// --- EditChar box.

struct GridCase {
    const char* name;
    int glyphWidth;
    int glyphHeight;
    CellSize cell;
    int verticalLines;
    int horizontalLines;
};

class EditGrid : public testing::TestWithParam<GridCase> {};

TEST_P(EditGrid, CellSizeAndLineCounts)
{
    const GridCase& c = GetParam();
    const CellSize cell = editCellSize(kEditWidth, kEditHeight, c.glyphWidth, c.glyphHeight);
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(gridLineCount(kEditWidth, cell.width), c.verticalLines);
    EXPECT_EQ(gridLineCount(kEditHeight, cell.height), c.horizontalLines);
}

// Cell sizes round down, 321 / 7 = 45, and the line count is box / cell + 1, since a line also
// stands at 0: 321 / 45 + 1 = 8. What the rounding leaves over becomes a strip beyond the last
// glyph column.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, EditGrid,
    testing::Values(GridCase{"EightByTen", 8, 10, {40, 47}, 9, 11},
                    GridCase{"SevenWide", 7, 10, {45, 47}, 8, 11},
                    // k = 0..107: the last line, at x = 321, lies just past the box.
                    GridCase{"HundredWide", 100, 10, {3, 47}, 108, 11},
                    GridCase{"Largest", 255, 255, {1, 1}, 322, 475},
                    GridCase{"OnePixel", 1, 1, {321, 474}, 2, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditCells, InteriorLiesInsideTheGridLines)
{
    const CellSize cell{40, 47};
    // Column 2, row 3 fills x 81..119 and y 142..187.
    EXPECT_EQ(editCellInterior(2, 3, cell), (CellRect{81, 142, 120, 188}));
    // Left and top skip the grid line, while right and bottom are exclusive, so a cell of size 1
    // gives an empty rectangle.
    EXPECT_EQ(editCellInterior(0, 0, cell), (CellRect{1, 1, 40, 47}));
    EXPECT_EQ(editCellInterior(0, 0, CellSize{1, 1}), (CellRect{1, 1, 1, 1}))
        << "a one-pixel cell is all grid line";
}

TEST(EditCells, CellUnderThePointer)
{
    struct Case {
        int x;
        int y;
        Point cell;
    };
    const CellSize eightByTen{40, 47};
    // The pick is a plain division and may lie outside the glyph: x = 320 gives column 8, though a
    // glyph 8 wide ends at column 7.
    for (const Case c : {Case{85, 150, {2, 3}}, Case{0, 0, {0, 0}}, Case{39, 46, {0, 0}},
                         Case{40, 47, {1, 1}}, Case{100, 472, {2, 10}}, Case{320, 473, {8, 10}}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(editCellAt(c.x, c.y, eightByTen), c.cell);
    }
    // A glyph 100 wide: the strip x = 300..320 holds columns 100 to 106.
    EXPECT_EQ(editCellAt(300, 0, CellSize{3, 47}).x, 100);
    EXPECT_EQ(editCellAt(320, 0, CellSize{3, 47}).x, 106);
}

// A zero glyph or cell size would be a divisor, so it is refused up front.
TEST(EditCells, NoCellsWithoutPixels)
{
    EXPECT_THROW(editCellSize(kEditWidth, kEditHeight, 0, 10), std::invalid_argument);
    EXPECT_THROW(editCellSize(kEditWidth, kEditHeight, 8, 0), std::invalid_argument);
    EXPECT_THROW(gridLineCount(kEditWidth, 0), std::invalid_argument);
    EXPECT_THROW(editCellAt(5, 5, CellSize{}), std::invalid_argument);
}

}  // namespace
}  // namespace quillfax
