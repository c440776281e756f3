#include "font/CellGeometry.h"

#include <algorithm>
#include <stdexcept>

namespace quillfax {

int charsetCellsPerRow(int boxWidth, int maxWidth)
{
    // A box narrower than one cell still shows one cell a row, as the paint does.
    return std::max(1, boxWidth / (maxWidth + 1));
}

Point charsetCellOrigin(int index, int boxWidth, int maxWidth, int fontHeight)
{
    const int perRow = charsetCellsPerRow(boxWidth, maxWidth);
    return {(index % perRow) * (maxWidth + 1), (index / perRow) * (fontHeight + 1)};
}

int charsetPick(int x, int y, int boxWidth, int maxWidth, int fontHeight)
{
    // A click right of the last whole cell gives column == cells per row and
    // so names the first glyph of the next row of cells.
    const int column = x / (maxWidth + 1);
    const int row = y / (fontHeight + 1);
    return column + charsetCellsPerRow(boxWidth, maxWidth) * row;
}

CellSize editCellSize(int boxWidth, int boxHeight, int glyphWidth, int glyphHeight)
{
    if (glyphWidth <= 0 || glyphHeight <= 0) {
        throw std::invalid_argument("a glyph without pixels has no cells");
    }
    return {boxWidth / glyphWidth, boxHeight / glyphHeight};
}

int gridLineCount(int boxExtent, int cellExtent)
{
    if (cellExtent <= 0) {
        throw std::invalid_argument("grid cells must be at least one pixel");
    }
    return boxExtent / cellExtent + 1;
}

CellRect editCellInterior(int column, int row, CellSize cell)
{
    return {column * cell.width + 1, row * cell.height + 1, (column + 1) * cell.width,
            (row + 1) * cell.height};
}

Point editCellAt(int x, int y, CellSize cell)
{
    if (cell.width <= 0 || cell.height <= 0) {
        throw std::invalid_argument("grid cells must be at least one pixel");
    }
    return {x / cell.width, y / cell.height};
}

}  // namespace quillfax
