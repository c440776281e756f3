#pragma once
// What the two boxes must show, drawn the plain way: one pixel or one
// rectangle at a time, in the order the boxes are described. The charset box
// is laid out cell after cell the way a reader of the font would: advance by
// a cell, start a new row when the next cell would not fit.

#include <QImage>
#include <QRgb>
#include <QSize>

#include "font/CellGeometry.h"
#include "font/Palette.h"
#include "font/Ttipofont1.h"
#include "ui/PaletteColours.h"

namespace quillfax::test {

inline QRgb referenceColour(int pixelValue)
{
    return paletteRgb()[static_cast<std::size_t>(pixelValue)];
}

inline QImage referenceCharset(const quillfax::Ttipofont1& font, QSize box)
{
    QImage image(box, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    int x = 0;
    int y = 0;
    for (int i = 0; i < font.glyphCount; ++i) {
        const quillfax::TLetter& letter = font.letters[static_cast<std::size_t>(i)];
        for (int r = 0; letter.present != 0 && r < letter.height; ++r) {
            for (int c = 0; c < letter.width; ++c) {
                const int v = letter.pixels[quillfax::pixelIndex(letter.width, c, r)];
                if (v != 0 && x + c < box.width() && y + r < box.height()) {
                    image.setPixel(x + c, y + r, referenceColour(v));
                }
            }
        }
        x += font.maxWidth + 1;
        if (x + font.maxWidth + 1 > box.width()) {
            x = 0;
            y += font.height + 1;
        }
    }
    return image;
}

// Cells of fewer than 4 pixels across have no vertical lines, and cells of
// fewer than 4 down no horizontal ones; such a cell is filled where its line
// would be.
inline QImage referenceEditChar(const quillfax::TLetter& letter, QSize box, quillfax::CellSize cell)
{
    QImage image(box, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    const QRgb silver = rgbOfColourValue(quillfax::kGridColourValue);
    const bool verticalLines = cell.width >= 4;
    const bool horizontalLines = cell.height >= 4;
    for (int k = 0; verticalLines && k <= box.width() / cell.width; ++k) {
        for (int y = 0; y < box.height() && k * cell.width < box.width(); ++y) {
            image.setPixel(k * cell.width, y, silver);
        }
    }
    for (int k = 0; horizontalLines && k <= box.height() / cell.height; ++k) {
        for (int x = 0; x < box.width() && k * cell.height < box.height(); ++x) {
            image.setPixel(x, k * cell.height, silver);
        }
    }
    const int left = verticalLines ? 1 : 0;
    const int top = horizontalLines ? 1 : 0;
    for (int r = 0; r < letter.height; ++r) {
        for (int c = 0; c < letter.width; ++c) {
            const int v = letter.pixels[quillfax::pixelIndex(letter.width, c, r)];
            for (int y = r * cell.height + top; v != 0 && y < (r + 1) * cell.height; ++y) {
                for (int x = c * cell.width + left; x < (c + 1) * cell.width; ++x) {
                    image.setPixel(x, y, referenceColour(v));
                }
            }
        }
    }
    return image;
}

}  // namespace quillfax::test
