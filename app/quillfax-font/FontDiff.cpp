/*
 * Compares two fonts slot by slot and draws the slots that differ. compareFonts gathers text lines
 * and glyph indices in one pass; those indices are the list drawDifferences takes, and
 * encodeDifferencePng gives the resulting picture its colours. Text and picture both ask
 * pixelDiffers, so the counts in the lines agree with the orange marks. The layout is fixed before
 * the canvas is allocated, and coordinates stay in unscaled grid pixels until DiffCanvas::put
 * multiplies them.
 */
#include "app/quillfax-font/FontDiff.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "app/quillfax-font/GlyphSelection.h"
#include "exchange/GlyphSheet.h"
#include "font/Palette.h"

namespace quillfax {
namespace {

constexpr std::uint8_t kGrey = 4;
constexpr std::uint8_t kOrange = 5;
constexpr int kCellsPerRow = 16;
constexpr int kLargestScale = 5;
constexpr int kSmallestFramedScale = 3;

// The pixel at (x, y), or -1 outside the glyph (an absent glyph has none).
int pixelAt(const TLetter& letter, int x, int y)
{
    // Only the upper bounds are tested, so x and y must not be negative; the loops here start at
    // 0.
    if (letter.present == 0 || x >= letter.width || y >= letter.height) {
        return -1;
    }
    return letter.pixels[pixelIndex(letter.width, x, y)];
}

bool pixelDiffers(const TLetter& a, const TLetter& b, int x, int y)
{
    // Raising -1 to 0 makes a missing pixel equal to background, so a glyph widened by a blank
    // column differs in width but in no pixel.
    return std::max(pixelAt(a, x, y), 0) != std::max(pixelAt(b, x, y), 0);
}

int differingPixels(const TLetter& a, const TLetter& b)
{
    const int width = std::max(a.width, b.width);
    const int height = std::max(a.height, b.height);
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            count += pixelDiffers(a, b, x, y) ? 1 : 0;
        }
    }
    return count;
}

std::string change(const char* what, int from, int to)
{
    return std::string(what) + std::to_string(from) + " -> " + std::to_string(to);
}

// "" when the glyphs are the same.
std::string glyphDifference(const TLetter& a, const TLetter& b)
{
    // A change of presence ends the comparison. Two absent slots go on, so differing stored sizes
    // are still reported for them.
    if ((a.present != 0) != (b.present != 0)) {
        return a.present != 0 ? "present -> absent" : "absent -> present";
    }
    std::vector<std::string> parts;
    if (a.width != b.width) {
        parts.push_back(change("width ", a.width, b.width));
    }
    if (a.height != b.height) {
        parts.push_back(change("height ", a.height, b.height));
    }
    const int pixels = differingPixels(a, b);
    if (pixels > 0) {
        parts.push_back(std::to_string(pixels) +
                        (pixels == 1 ? " pixel differs" : " pixels differ"));
    }
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : ", ") + part;
    }
    return joined;
}

// Sizes are in grid pixels, before scaling.
struct Layout {
    int cellWidth;
    int blockHeight;  // the rows of one glyph
    int columns;
    int rows;
    int scale;
    // Each column has a gutter pixel on its left and the last 1 closes the right edge: 16 columns
    // of width 8 give 16 * 9 + 1 = 145.
    int gridWidth() const { return columns * (cellWidth + 1) + 1; }
    int gridHeight() const { return rows * (2 * blockHeight + 2) + 1; }
};

Layout layoutFor(const Ttipofont1& a, const Ttipofont1& b, const std::vector<int>& glyphs)
{
    int widest = 1;
    for (const int glyph : glyphs) {
        widest = std::max({widest, int{glyphAt(a, glyph).width}, int{glyphAt(b, glyph).width}});
    }
    const int count = static_cast<int>(glyphs.size());
    // The row count rounds up: 17 glyphs give 16 columns and 2 rows, 5 glyphs give 5 columns and 1
    // row.
    Layout layout{widest, std::max({1, int{a.height}, int{b.height}}),
                  std::min(count, kCellsPerRow), (count + kCellsPerRow - 1) / kCellsPerRow,
                  kLargestScale};
    const long long pixels = static_cast<long long>(layout.gridWidth()) * layout.gridHeight();
    // The area grows with the square of the scale: 1,000,000 grid pixels make 25,000,000 at scale
    // 5, over the limit of 16,777,216, and 16,000,000 at scale 4, which fits.
    while (layout.scale > 1 && pixels * layout.scale * layout.scale > kMaxDiffPicturePixels) {
        --layout.scale;
    }
    return layout;
}

class DiffCanvas {
public:
    explicit DiffCanvas(const Layout& layout)
        : layout_(layout),
          picture_{layout.gridWidth() * layout.scale, layout.gridHeight() * layout.scale, {}}
    {
        // Gutters and the unused cells of the last row are not drawn later, so they keep this
        // grey.
        picture_.indices.assign(static_cast<std::size_t>(picture_.width) *
                                    static_cast<std::size_t>(picture_.height),
                                kGrey);
    }

    // Grid pixel (x, y) in `colour`, framed in orange when `marked`.
    void put(int x, int y, std::uint8_t colour, bool marked)
    {
        const int s = layout_.scale;
        // At scale 3 a frame leaves one pixel of the own colour in the middle; at 2 it would leave
        // none, so smaller scales fill the whole square.
        const bool framed = marked && s >= kSmallestFramedScale;
        for (int dy = 0; dy < s; ++dy) {
            for (int dx = 0; dx < s; ++dx) {
                const bool edge = dx == 0 || dy == 0 || dx == s - 1 || dy == s - 1;
                const std::uint8_t value = marked && (!framed || edge) ? kOrange : colour;
                picture_.indices[static_cast<std::size_t>(y * s + dy) *
                                     static_cast<std::size_t>(picture_.width) +
                                 static_cast<std::size_t>(x * s + dx)] = value;
            }
        }
    }

    IndexedPicture take() { return std::move(picture_); }

private:
    Layout layout_;
    IndexedPicture picture_;
};

void drawBlock(DiffCanvas& canvas, const Layout& layout, int left, int top, const TLetter& shown,
               const TLetter& other)
{
    // The loops cover the whole cell, not just the shown glyph, so pixels that only the other
    // glyph has are marked too.
    for (int y = 0; y < layout.blockHeight; ++y) {
        for (int x = 0; x < layout.cellWidth; ++x) {
            const int pixel = pixelAt(shown, x, y);
            canvas.put(left + x, top + y, pixel < 0 ? kGrey : static_cast<std::uint8_t>(pixel & 3),
                       pixelDiffers(shown, other, x, y));
        }
    }
}

}  // namespace

// A difference in height or max width alone adds a line but no glyph, so lines can be filled while
// glyphs is empty, a list drawDifferences rejects.
FontDifferences compareFonts(const Ttipofont1& a, const Ttipofont1& b)
{
    FontDifferences differences;
    if (a.height != b.height) {
        differences.lines.push_back(change("height: ", a.height, b.height));
    }
    if (a.maxWidth != b.maxWidth) {
        differences.lines.push_back(change("max width: ", a.maxWidth, b.maxWidth));
    }
    for (int glyph = 0; glyph < kGlyphSlots; ++glyph) {
        const std::string difference = glyphDifference(glyphAt(a, glyph), glyphAt(b, glyph));
        if (!difference.empty()) {
            differences.lines.push_back(glyphLabel(glyph) + ": " + difference);
            differences.glyphs.push_back(glyph);
        }
    }
    return differences;
}

IndexedPicture drawDifferences(const Ttipofont1& a, const Ttipofont1& b,
                               const std::vector<int>& glyphs)
{
    if (glyphs.empty()) {
        throw std::invalid_argument("a difference picture needs a glyph");
    }
    const Layout layout = layoutFor(a, b, glyphs);
    DiffCanvas canvas(layout);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // With cells 8 wide and blocks 9 high, i = 17 lands at left 1 * 9 + 1 = 10 and top 1 * 20
        // + 1 = 21.
        const int left = static_cast<int>(i) % kCellsPerRow * (layout.cellWidth + 1) + 1;
        const int top = static_cast<int>(i) / kCellsPerRow * (2 * layout.blockHeight + 2) + 1;
        const TLetter& fromA = glyphAt(a, glyphs[i]);
        const TLetter& fromB = glyphAt(b, glyphs[i]);
        drawBlock(canvas, layout, left, top, fromA, fromB);
        drawBlock(canvas, layout, left, top + layout.blockHeight + 1, fromB, fromA);
    }
    return canvas.take();
}

std::vector<std::uint8_t> encodeDifferencePng(const IndexedPicture& picture)
{
    // The order must match the indices drawn: pixel values 0 to 3, then kGrey and kOrange.
    const std::array<std::uint32_t, 6> palette = {kPaletteRgb[0],          kPaletteRgb[1],
                                                  kPaletteRgb[2],          kPaletteRgb[3],
                                                  kSheetRgb[kSheetGutter], kSheetRgb[kSheetMarker]};
    return encodeIndexedPng(picture, palette);
}

}  // namespace quillfax
