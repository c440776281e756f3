#pragma once
// Where glyphs and cells lie in the two boxes: small pure functions over box
// sizes and glyph sizes, shared by painting and picking so the two agree.

namespace quillfax {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// --- Charset box: one screen pixel per glyph pixel, cells of
// (maxWidth + 1) x (fontHeight + 1), glyphs in index order, row by row.

// Cells in one row: boxWidth / (maxWidth + 1), at least 1.
int charsetCellsPerRow(int boxWidth, int maxWidth);
// Top-left pixel of glyph `index`'s cell.
Point charsetCellOrigin(int index, int boxWidth, int maxWidth, int fontHeight);
// The glyph index a click at (x, y) inside the box names; may be at or past
// the glyph count, which the caller checks.
int charsetPick(int x, int y, int boxWidth, int maxWidth, int fontHeight);

// --- EditChar box: each glyph pixel is a cell of a grid covering the whole box.

struct CellSize {
    int width = 0;
    int height = 0;
    bool operator==(const CellSize&) const = default;
};

// boxWidth / glyphWidth and boxHeight / glyphHeight. A glyph size of 0 has no
// cells: std::invalid_argument (the callers stop before that).
CellSize editCellSize(int boxWidth, int boxHeight, int glyphWidth, int glyphHeight);
// Number of grid lines along an extent: extent / cell + 1 (line k at k * cell);
// the last one may fall just past the box. A cell of 0: std::invalid_argument.
int gridLineCount(int boxExtent, int cellExtent);

// The filled inside of cell (column, row): left/top inclusive, right/bottom exclusive.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CellRect&) const = default;
};
CellRect editCellInterior(int column, int row, CellSize cell);
// Column and row of the cell under (x, y); not bounded by the glyph.
// A cell of size 0 (nothing drawn yet): std::invalid_argument.
Point editCellAt(int x, int y, CellSize cell);

}  // namespace quillfax
