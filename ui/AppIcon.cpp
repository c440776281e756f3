/*
 * Builds the application icon from a 16 x 16 character drawing held in the source. appIconAt turns
 * each character into a colour through colourOf and enlarges it to a square block; appIconDrawing
 * and appIcon both get their images from it, the latter at six sizes.
 */
#include "ui/AppIcon.h"

#include <QPixmap>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "ui/PaletteColours.h"

namespace {

constexpr int kGrid = 16;

// '.' transparent; '0' ink 0 (black), '#' ink 1, '2' ink 2, '3' ink 3.
constexpr std::array<const char*, kGrid> kDrawing = {
    ".00000000000000.", "0000000000003300", "0000000000333#20", "000000000333#220",
    "00000000333#2220", "0000000333#22200", "000000333#222000", "00000333#2220000",
    "0000033#22200000", "000003#222000000", "00000#2200000000", "0000#00000000000",
    "000#000000000000", "00#00##000##0000", "00#0#00#0#00#0#0", ".00#0000#0000#0.",
};

// Runs at compile time, so a row of the wrong length stops the build instead of letting appIconAt
// read past its end.
constexpr bool drawingIsSquare()
{
    for (const char* row : kDrawing) {
        if (std::char_traits<char>::length(row) != static_cast<std::size_t>(kGrid)) {
            return false;
        }
    }
    return true;
}
static_assert(drawingIsSquare(), "every row of the drawing is 16 pixels");

QRgb colourOf(char cell)
{
    // Fetched on the first call and kept, since this function runs once for each cell of each
    // image.
    static const auto palette = paletteRgb();
    switch (cell) {
    case '0': return palette[0];
    case '#': return palette[1];
    case '2': return palette[2];
    case '3': return palette[3];
    default: return qRgba(0, 0, 0, 0);
    }
}

}  // namespace

QImage appIconDrawing() { return appIconAt(kGrid); }

QImage appIconAt(int size)
{
    // The lower bound also turns away 0 and negative sizes, which the remainder test alone would
    // let through.
    if (size < kGrid || size % kGrid != 0) {
        throw std::invalid_argument("the icon's size must be a multiple of 16");
    }
    const int scale = size / kGrid;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < kGrid; ++y) {
        auto* first = reinterpret_cast<QRgb*>(image.scanLine(y * scale));
        const char* row = kDrawing[static_cast<std::size_t>(y)];
        for (int x = 0; x < kGrid; ++x) {
            // At size 48 the scale is 3, so cell x = 2 fills pixels 6 to 8.
            std::fill_n(first + x * scale, scale, colourOf(row[x]));
        }
        // The other scanlines of the block are copies of the finished first one; at scale 1 there
        // are none.
        for (int copy = 1; copy < scale; ++copy) {
            std::copy_n(first, size, reinterpret_cast<QRgb*>(image.scanLine(y * scale + copy)));
        }
    }
    return image;
}

QIcon appIcon()
{
    // Magnified here rather than with QImage::scaled, which hands the work
    // to a pool of threads that cost more to start and to stop than the
    // copying they do.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(appIconAt(size)));
    }
    return icon;
}
