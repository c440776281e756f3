#include "ui/GlyphDrawing.h"

#include <algorithm>
#include <cstdint>

#include "font/Palette.h"
#include "ui/PaintBox.h"
#include "ui/PaletteColours.h"

using quillfax::TLetter;

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);

void drawGrid(TCanvas& canvas, quillfax::CellSize cell)
{
    const QRgb silver = rgbOfColourValue(quillfax::kGridColourValue);
    const int boxWidth = canvas.width();
    const int boxHeight = canvas.height();
    for (int k = 0; k < quillfax::gridLineCount(boxWidth, cell.width); ++k) {
        canvas.line(k * cell.width, 0, k * cell.width, boxHeight, silver);
    }
    for (int k = 0; k < quillfax::gridLineCount(boxHeight, cell.height); ++k) {
        canvas.line(0, k * cell.height, boxWidth, k * cell.height, silver);
    }
}

void fillCells(TCanvas& canvas, const TLetter& letter, quillfax::CellSize cell)
{
    // Cells one pixel wide or high are all grid line: nothing inside to fill.
    if (cell.width < 2 || cell.height < 2) {
        return;
    }
    const auto colours = paletteRgb();
    for (int r = 0; r < letter.height; ++r) {
        for (int c = 0; c < letter.width; ++c) {
            const std::uint8_t v = letter.pixels[quillfax::pixelIndex(letter.width, c, r)];
            if (v == 0) {
                continue;
            }
            const quillfax::CellRect inside = quillfax::editCellInterior(c, r, cell);
            canvas.fillRect(inside.left, inside.top, inside.right, inside.bottom, colours[v]);
        }
    }
}

}  // namespace

bool hasCells(const TLetter& letter)
{
    return letter.present != 0 && letter.width != 0 && letter.height != 0;
}

void drawCharset(TCanvas& canvas, const quillfax::Ttipofont1& font)
{
    canvas.fillRect(0, 0, canvas.width(), canvas.height(), kBlack);
    const auto colours = paletteRgb();
    for (int i = 0; quillfax::isGlyphIndex(font, i); ++i) {
        const TLetter& letter = quillfax::glyphAt(font, i);
        if (letter.present == 0) {
            continue;
        }
        const quillfax::Point origin =
            quillfax::charsetCellOrigin(i, canvas.width(), font.maxWidth, font.height);
        // Only the part that lies in the box is drawn.
        const int rows = std::min<int>(letter.height, canvas.height() - origin.y);
        const int columns = std::min<int>(letter.width, canvas.width() - origin.x);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const std::uint8_t v = letter.pixels[quillfax::pixelIndex(letter.width, c, r)];
                if (v != 0) {
                    canvas.setPixel(origin.x + c, origin.y + r, colours[v]);
                }
            }
        }
    }
}

void drawEditChar(TCanvas& canvas, const quillfax::Ttipofont1& font, int selected,
                  quillfax::CellSize cell)
{
    canvas.fillRect(0, 0, canvas.width(), canvas.height(), kBlack);
    if (!quillfax::isGlyphIndex(font, selected)) {
        return;
    }
    const TLetter& letter = quillfax::glyphAt(font, selected);
    if (!hasCells(letter)) {
        return;
    }
    drawGrid(canvas, cell);
    fillCells(canvas, letter, cell);
}
