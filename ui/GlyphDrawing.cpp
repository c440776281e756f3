#include "ui/GlyphDrawing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CpuFeatures.h"
#include "base/StepsEndingAtEnd.h"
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

// The charset box's colour of each pixel value: the background is the box's
// black, the others as in the palette.
const Palette& charsetColours()
{
    static const Palette colours = [] {
        Palette shown = palette();
        shown[0] = kBlack;
        return shown;
    }();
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
        const Palette& colours = charsetColours();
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

// The colours of `count` >= 1 pixel values, nothing read or written past
// them: four at a time from the table, in steps ending at `count`.
void coloursByQuads(const std::uint8_t* values, int count, QRgb* out)
{
    const QuadColours& quads = quadColours();
    const auto putQuad = [&](int at) {
        std::uint32_t four = 0;
        std::memcpy(&four, values + at, 4);
        std::memcpy(out + at, quads[quadIndex(four)].data(), sizeof(QRgb) * 4);
    };
    if (count < 4) {
        // Element by element: a copy of a length known only here would be a
        // library call.
        const std::array<QRgb, 4>& last = quads[partialQuadIndex(values, count)];
        for (int k = 0; k < count; ++k) {
            out[k] = last[static_cast<std::size_t>(k)];
        }
        return;
    }
    quillfax::forStepsEndingAtEnd(count, 4, putQuad);
}

using ColourRow = void (*)(const std::uint8_t* values, int count, QRgb* out);

#if defined(QUILLFAX_HAVE_AVX2_PATHS)
// Eight values widened to eight 32-bit lanes pick their colours from
// `twice`, the four colours twice over, in one permute. The permute reads
// the low three bits of each lane, so a value v gets colour v & 3, as from
// the table.
[[gnu::target("avx2"), gnu::always_inline]] inline void putEight(const std::uint8_t* values,
                                                                 __m256i twice, QRgb* out)
{
    std::uint64_t eight = 0;
    std::memcpy(&eight, values, 8);
    const __m256i lanes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(twice, lanes));
}

// A step of coloursByEights. It carries the target too, so that putEight is
// inlined into it.
struct PutEightStep {
    const std::uint8_t* values;
    const __m256i& twice;
    QRgb* out;
    [[gnu::target("avx2")]] void operator()(int c) const { putEight(values + c, twice, out + c); }
};

// As coloursByQuads, eight at a time; fewer than eight go by the table.
[[gnu::target("avx2")]] void coloursByEights(const std::uint8_t* values, int count, QRgb* out)
{
    if (count < 8) {
        coloursByQuads(values, count, out);
        return;
    }
    const Palette& colours = charsetColours();
    const auto lane = [&](std::size_t value) { return static_cast<int>(colours[value]); };
    const __m256i twice =
        _mm256_setr_epi32(lane(0), lane(1), lane(2), lane(3), lane(0), lane(1), lane(2), lane(3));
    quillfax::forStepsEndingAtEnd(count, 8, PutEightStep{values, twice, out});
}
#endif

ColourRow colourRowFor(CharsetRows rowDrawing)
{
#if defined(QUILLFAX_HAVE_AVX2_PATHS)
    if (rowDrawing == CharsetRows::Fastest && quillfax::useAvx2Forms()) {
        return coloursByEights;
    }
#else
    static_cast<void>(rowDrawing);
#endif
    return coloursByQuads;
}

// A glyph's `rows` rows of `count` >= 1 values, `from` one glyph row to the
// next, into rows `toStride` apart; nothing read or written past a row's
// `count` bytes. Eight at a time, the last eight ending at `count` and so
// overlapping bytes already copied; fewer than eight as four and four ending
// at `count`, or one by one. The cases are told apart once for all rows.
void copyGlyphRows(const std::uint8_t* from, int fromStride, int count, int rows, std::uint8_t* to,
                   std::size_t toStride)
{
    const auto piece = [](const std::uint8_t* source, std::uint8_t* target, auto bytes) {
        std::memcpy(&bytes, source, sizeof bytes);
        std::memcpy(target, &bytes, sizeof bytes);
    };
    const auto eachRow = [&](const auto& copyRow) {
        for (int r = 0; r < rows; ++r, from += fromStride, to += toStride) {
            copyRow();
        }
    };
    const int last = count - 8;
    if (count > 16) {
        eachRow([&] {
            quillfax::forStepsEndingAtEnd(count, 8,
                                          [&](int c) { piece(from + c, to + c, std::uint64_t{}); });
        });
    } else if (count >= 8) {
        eachRow([&] {
            piece(from, to, std::uint64_t{});
            piece(from + last, to + last, std::uint64_t{});
        });
    } else if (count >= 4) {
        eachRow([&] {
            piece(from, to, std::uint32_t{});
            piece(from + count - 4, to + count - 4, std::uint32_t{});
        });
    } else {
        eachRow([&] { std::copy_n(from, count, to); });
    }
}

// A glyph of one cell row of the charset box, as far as it lies in the box.
struct CellGlyph {
    const std::uint8_t* pixels = nullptr;  // its first row
    int glyphWidth = 0;                    // from one glyph row to the next
    int left = 0;                          // its cell's first column
    int columns = 0;                       // its columns in the box, at least 1
    int rows = 0;                          // its rows in the box
};

// The pixel values put together before they are turned into colours: about
// this many bytes (at least a scanline), so that they are still in the
// first-level cache then.
constexpr int kValueBytes = 16 * 1024;

// The charset box when no glyph reaches into another's cell, a few scanlines
// of one cell row at a time. Those are first put together as pixel values,
// background (black) except where a glyph lies, and then turned into colours
// a scanline at a time: so each scanline of the box is written in one pass,
// in order, and the gaps between the glyphs need no runs of their own. Cells
// past the last glyph and below the box's last full cell row are cells like
// others.
void drawCellsApart(TCanvas& canvas, const quillfax::Ttipofont1& font, CharsetRows rowDrawing)
{
    const int boxWidth = canvas.width();
    const int boxHeight = canvas.height();
    if (boxWidth <= 0 || boxHeight <= 0) {
        return;
    }
    const int cellWidth = font.maxWidth + 1;
    const int cellHeight = font.height + 1;
    const int perRow = quillfax::charsetCellsPerRow(boxWidth, font.maxWidth);
    const ColourRow colourRow = colourRowFor(rowDrawing);
    const auto valuesWidth = static_cast<std::size_t>(boxWidth);
    const int scanlinesAtOnce =
        std::clamp(kValueBytes / boxWidth, 1, std::min(cellHeight, boxHeight));
    std::vector<std::uint8_t> values(valuesWidth * static_cast<std::size_t>(scanlinesAtOnce));
    std::vector<CellGlyph> glyphs;
    glyphs.reserve(static_cast<std::size_t>(perRow));
    for (int top = 0, first = 0; top < boxHeight; top += cellHeight, first += perRow) {
        glyphs.clear();
        for (int k = 0; k < perRow && quillfax::isGlyphIndex(font, first + k); ++k) {
            const TLetter& letter = quillfax::glyphAt(font, first + k);
            const int left = k * cellWidth;
            // Only the part that lies in the box is drawn.
            const int columns = std::min<int>(letter.width, boxWidth - left);
            if (letter.present != 0 && columns > 0) {
                glyphs.push_back({letter.pixels.data(), letter.width, left, columns,
                                  std::min<int>(letter.height, boxHeight - top)});
            }
        }
        const int bandRows = std::min(cellHeight, boxHeight - top);
        for (int from = 0; from < bandRows; from += scanlinesAtOnce) {
            const int count = std::min(scanlinesAtOnce, bandRows - from);
            std::fill_n(values.begin(), valuesWidth * static_cast<std::size_t>(count),
                        std::uint8_t{0});
            for (const CellGlyph& glyph : glyphs) {
                if (glyph.rows <= from) {
                    continue;
                }
                copyGlyphRows(glyph.pixels + quillfax::pixelIndex(glyph.glyphWidth, 0, from),
                              glyph.glyphWidth, glyph.columns, std::min(count, glyph.rows - from),
                              values.data() + glyph.left, valuesWidth);
            }
            for (int r = 0; r < count; ++r) {
                colourRow(values.data() + valuesWidth * static_cast<std::size_t>(r), boxWidth,
                          canvas.scanLine(top + from + r));
            }
        }
    }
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

// Cells narrower or lower than this get no grid lines across that way: with
// one line a cell, cells of 1 to 3 pixels would be mostly or wholly silver and
// the glyph could not be seen. Each cell then fills the line's column or row.
constexpr int kSmallestCellWithGridLines = 4;

// One scanline through cell row r of the EditChar box, `boxWidth` pixels at
// `out`: silver on the vertical lines where the cells have them, between them
// each cell's colour, black for a background pixel and for cells beyond the
// glyph.
void prepareCellRow(const TLetter& letter, int r, quillfax::CellSize cell, int verticalLine,
                    QRgb silver, int boxWidth, QRgb* out)
{
    const Palette& colours = palette();
    const bool inGlyph = r < letter.height;
    const std::uint8_t* pixels =
        inGlyph ? letter.pixels.data() + quillfax::pixelIndex(letter.width, 0, r) : nullptr;
    const int glyphColumns = inGlyph ? std::min<int>(letter.width, boxWidth) : 0;
    if (cell.width == 1) {
        // The common case of the widest glyphs, one box pixel a column: the
        // charset box's colour rows, whose background is this box's black too.
        if (glyphColumns > 0) {
            colourRowFor(CharsetRows::Fastest)(pixels, glyphColumns, out);
        }
        std::fill(out + glyphColumns, out + boxWidth, kBlack);
        return;
    }
    for (int x = 0, c = 0; x < boxWidth; x += cell.width, ++c) {
        const QRgb inside = c < glyphColumns ? colours[pixels[c] & 3u] : kBlack;
        if (verticalLine != 0) {
            out[x] = silver;
        }
        std::fill(out + x + verticalLine, out + std::min(x + cell.width, boxWidth), inside);
    }
}

// The EditChar box one cell row at a time. Every scanline of the box is
// either on a horizontal grid line (all silver: the lines run across the
// whole box) or crosses cell row r, where it is the same for all of the row's
// scanlines, and for all rows below the glyph. So the first such scanline of
// a cell row is drawn in place and the others are copies of it, made while it
// is still in the first-level cache; no row is put together elsewhere first.
void drawGridAndCells(TCanvas& canvas, const TLetter& letter, quillfax::CellSize cell)
{
    const QRgb silver = rgbOfColourValue(quillfax::kGridColourValue);
    const int boxWidth = canvas.width();
    const int boxHeight = canvas.height();
    // A cell of 0 has no grid (std::invalid_argument).
    quillfax::gridLineCount(boxWidth, cell.width);
    quillfax::gridLineCount(boxHeight, cell.height);
    const int verticalLine = cell.width >= kSmallestCellWithGridLines ? 1 : 0;
    const int horizontalLine = cell.height >= kSmallestCellWithGridLines ? 1 : 0;
    const auto rowBytes = sizeof(QRgb) * static_cast<std::size_t>(boxWidth);
    // The scanline below the glyph once it has been drawn, for the next ones.
    const QRgb* belowGlyph = nullptr;
    for (int y = 0; y < boxHeight; y += cell.height) {
        const int rows = std::min(cell.height, boxHeight - y);
        const int r = y / cell.height;
        if (r >= letter.height && horizontalLine == 0 && verticalLine == 0) {
            // Below the glyph without grid lines, the rest is all black.
            canvas.fillRect(0, y, boxWidth, boxHeight, kBlack);
            return;
        }
        if (horizontalLine != 0) {
            std::fill_n(canvas.scanLine(y), boxWidth, silver);
        }
        if (rows <= horizontalLine) {
            continue;
        }
        QRgb* first = canvas.scanLine(y + horizontalLine);
        if (r < letter.height || belowGlyph == nullptr) {
            prepareCellRow(letter, r, cell, verticalLine, silver, boxWidth, first);
            if (r >= letter.height) {
                belowGlyph = first;
            }
        } else {
            std::memcpy(first, belowGlyph, rowBytes);
        }
        for (int k = horizontalLine + 1; k < rows; ++k) {
            std::memcpy(canvas.scanLine(y + k), first, rowBytes);
        }
    }
}

}  // namespace

bool hasCells(const TLetter& letter)
{
    return letter.present != 0 && letter.width != 0 && letter.height != 0;
}

void drawCharset(TCanvas& canvas, const quillfax::Ttipofont1& font, CharsetRows rowDrawing)
{
    if (font.glyphCount > 0 && glyphsStayInTheirCells(font)) {
        drawCellsApart(canvas, font, rowDrawing);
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
