#include "ui/GlyphDrawing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "font/Palette.h"
#include "ui/PaintBox.h"
#include "ui/PaletteColours.h"

using quillfax::TLetter;

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);

using Palette = std::array<QRgb, quillfax::kPaletteSize>;

// The palette is fixed for the run.
const Palette& palette()
{
    static const Palette colours = paletteRgb();
    return colours;
}

// The colours of four pixels at once, for every byte that packs four pixel
// values of 0..3 as `quadIndex` does.
using QuadColours = std::array<std::array<QRgb, 4>, 256>;

// Four pixel values, read as one little-endian word, as an index: their low
// two bits are gathered into one byte by one multiplication (the same as the
// FF encoder's packing: pixel k lands on bits 6 - 2k of byte 3, and no other
// product of a pixel and a term reaches that byte or carries into it).
std::uint32_t quadIndex(std::uint32_t fourPixels)
{
    return ((fourPixels & 0x03030303u) * 0x40100401u) >> 24;
}

const QuadColours& quadColours()
{
    static const QuadColours table = [] {
        const Palette& colours = palette();
        QuadColours quads{};
        for (std::uint32_t quad = 0; quad < 256; ++quad) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                quads[quad][k] = colours[(quad >> (6 - 2 * k)) & 3u];
            }
        }
        return quads;
    }();
    return table;
}

// The first `count` (1..3) pixels at `pixels` as a quad index, the rest 0.
std::uint32_t partialQuadIndex(const std::uint8_t* pixels, int count)
{
    std::uint32_t four = pixels[0];
    if (count > 1) {
        four |= static_cast<std::uint32_t>(pixels[1]) << 8;
    }
    if (count > 2) {
        four |= static_cast<std::uint32_t>(pixels[2]) << 16;
    }
    return quadIndex(four);
}

// A glyph drawn over pixels that are black and that no other glyph covers:
// then a background pixel may be written as black like any other, and four
// pixels at a time take their colours from one table entry. `columns` and
// `rows` are the part of the glyph that lies in the box.
void drawGlyphOverBlack(const TLetter& letter, int columns, int rows, TCanvas& canvas,
                        quillfax::Point origin)
{
    const QuadColours& quads = quadColours();
    const int whole = columns / 4;
    const int rest = columns % 4;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* pixels =
            letter.pixels.data() + quillfax::pixelIndex(letter.width, 0, r);
        QRgb* out = canvas.scanLine(origin.y + r) + origin.x;
        for (int q = 0; q < whole; ++q, pixels += 4, out += 4) {
            std::uint32_t four = 0;
            std::memcpy(&four, pixels, 4);
            std::memcpy(out, quads[quadIndex(four)].data(), sizeof(QRgb) * 4);
        }
        if (rest > 0) {
            // Element by element: a copy of a length known only here would
            // be a library call for every row.
            const std::array<QRgb, 4>& last = quads[partialQuadIndex(pixels, rest)];
            for (int k = 0; k < rest; ++k) {
                out[k] = last[static_cast<std::size_t>(k)];
            }
        }
    }
}

// The charset box when no glyph reaches into another's cell: every pixel is
// written once, cell by cell (the glyph's rows, black for the rest of the
// cell), then the strip right of the last whole cell in black. Cells past the
// last glyph and below the box's last full cell row are cells like others.
void drawCellsApart(TCanvas& canvas, const quillfax::Ttipofont1& font)
{
    const int boxWidth = canvas.width();
    const int boxHeight = canvas.height();
    const int cellWidth = font.maxWidth + 1;
    const int cellHeight = font.height + 1;
    const int perRow = quillfax::charsetCellsPerRow(boxWidth, font.maxWidth);
    for (int i = 0;; ++i) {
        const quillfax::Point origin =
            quillfax::charsetCellOrigin(i, boxWidth, font.maxWidth, font.height);
        if (origin.y >= boxHeight) {
            break;
        }
        int rows = 0;
        int columns = 0;
        if (quillfax::isGlyphIndex(font, i) && quillfax::glyphAt(font, i).present != 0) {
            const TLetter& letter = quillfax::glyphAt(font, i);
            // Only the part that lies in the box is drawn.
            rows = std::min<int>(letter.height, boxHeight - origin.y);
            columns = std::min<int>(letter.width, boxWidth - origin.x);
            drawGlyphOverBlack(letter, columns, rows, canvas, origin);
        }
        const int right = origin.x + cellWidth;
        canvas.fillRect(origin.x + columns, origin.y, right, origin.y + rows, kBlack);
        canvas.fillRect(origin.x, origin.y + rows, right, origin.y + cellHeight, kBlack);
    }
    canvas.fillRect(perRow * cellWidth, 0, boxWidth, boxHeight, kBlack);
}

// A glyph row over pixels that another glyph may have drawn: background
// pixels are left as they are.
void drawRowKeepingBackground(const std::uint8_t* pixels, int count, QRgb* out)
{
    const Palette& colours = palette();
    for (int c = 0; c < count; ++c) {
        if (pixels[c] != 0) {
            out[c] = colours[pixels[c] & 3u];
        }
    }
}

// Whether every glyph stays within its own cell, gap column and gap row
// included; then no glyph draws over another.
bool glyphsStayInTheirCells(const quillfax::Ttipofont1& font)
{
    for (int i = 0; quillfax::isGlyphIndex(font, i); ++i) {
        const TLetter& letter = quillfax::glyphAt(font, i);
        if (letter.present != 0 &&
            (letter.width > font.maxWidth + 1 || letter.height > font.height + 1)) {
            return false;
        }
    }
    return true;
}

void fillBlack(TCanvas& canvas) { canvas.fillRect(0, 0, canvas.width(), canvas.height(), kBlack); }

// The EditChar box one cell row at a time. Every scanline of the box is
// either on a horizontal grid line (all silver: the lines run across the
// whole box) or crosses cell row r, where it is the same for all of the row's
// scanlines: silver on the vertical lines, and between them the cell's
// colour, or black for a background pixel and for cells beyond the glyph. So
// each scanline is one copy of a prepared row, and every pixel is written once.
void drawGridAndCells(TCanvas& canvas, const TLetter& letter, quillfax::CellSize cell)
{
    const QRgb silver = rgbOfColourValue(quillfax::kGridColourValue);
    const Palette& colours = palette();
    const int boxWidth = canvas.width();
    // A cell of 0 has no grid (std::invalid_argument).
    quillfax::gridLineCount(boxWidth, cell.width);
    quillfax::gridLineCount(canvas.height(), cell.height);
    const auto rowBytes = sizeof(QRgb) * static_cast<std::size_t>(boxWidth);
    std::vector<QRgb> lineRow(static_cast<std::size_t>(boxWidth), silver);
    std::vector<QRgb> cellRow(static_cast<std::size_t>(boxWidth));
    for (int y = 0; y < canvas.height(); y += cell.height) {
        std::memcpy(canvas.scanLine(y), lineRow.data(), rowBytes);
        const int rows = std::min(cell.height, canvas.height() - y);
        if (rows < 2) {
            continue;
        }
        const int r = y / cell.height;
        for (int x = 0; x < boxWidth; x += cell.width) {
            const int c = x / cell.width;
            QRgb inside = kBlack;
            if (r < letter.height && c < letter.width) {
                inside = colours[letter.pixels[quillfax::pixelIndex(letter.width, c, r)] & 3u];
            }
            cellRow[static_cast<std::size_t>(x)] = silver;
            std::fill(cellRow.begin() + x + 1, cellRow.begin() + std::min(x + cell.width, boxWidth),
                      inside);
        }
        for (int k = 1; k < rows; ++k) {
            std::memcpy(canvas.scanLine(y + k), cellRow.data(), rowBytes);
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
    if (font.glyphCount > 0 && glyphsStayInTheirCells(font)) {
        drawCellsApart(canvas, font);
        return;
    }
    // Glyphs that may cover each other are drawn in index order over a black
    // box, each leaving what is under its background pixels.
    fillBlack(canvas);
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
            drawRowKeepingBackground(letter.pixels.data() +
                                         quillfax::pixelIndex(letter.width, 0, r),
                                     columns, canvas.scanLine(origin.y + r) + origin.x);
        }
    }
}

void drawEditChar(TCanvas& canvas, const quillfax::Ttipofont1& font, int selected,
                  quillfax::CellSize cell)
{
    if (!quillfax::isGlyphIndex(font, selected) || !hasCells(quillfax::glyphAt(font, selected))) {
        fillBlack(canvas);
        return;
    }
    drawGridAndCells(canvas, quillfax::glyphAt(font, selected), cell);
}
