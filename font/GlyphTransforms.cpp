/*
 * Edits the pixels of one glyph in place, without resizing the array. Shifting and rolling share
 * one routine that differs only in how it treats positions past an edge; flips swap pixels
 * directly, and recolouring goes through a small table. Positions come from pixelIndex, so they
 * rely on the array holding width x height entries.
 */
#include "font/GlyphTransforms.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quillfax {
namespace {

// Where column or row `from` lands after moving by `by` within `size`:
// -1 when it moves out (or, wrapping, never).
int movedTo(int from, int by, int size, bool wrap)
{
    // Added in 64 bits, since from + by can overflow an int when by is near its limits.
    const long long to = static_cast<long long>(from) + by;
    if (wrap) {
        // A remainder takes the sign of the dividend, so a negative one gets size added: from 1,
        // by -3, size 8 gives -2, then 6. The size must be above 0, which moveLetter's early
        // return ensures.
        const long long wrapped = to % size;
        return static_cast<int>(wrapped < 0 ? wrapped + size : wrapped);
    }
    return to < 0 || to >= size ? -1 : static_cast<int>(to);
}

void moveLetter(TLetter& letter, int dx, int dy, bool wrap)
{
    const int width = letter.width;
    const int height = letter.height;
    if (width == 0 || height == 0) {
        return;
    }
    // A separate blank array, because moving in place could overwrite pixels not yet read.
    std::vector<std::uint8_t> moved(letter.pixels.size(), 0);
    for (int y = 0; y < height; ++y) {
        const int toY = movedTo(y, dy, height, wrap);
        if (toY < 0) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int toX = movedTo(x, dx, width, wrap);
            if (toX >= 0) {
                moved[pixelIndex(width, toX, toY)] = letter.pixels[pixelIndex(width, x, y)];
            }
        }
    }
    std::copy(moved.begin(), moved.end(), letter.pixels.begin());
}

}  // namespace

void shiftLetter(TLetter& letter, int dx, int dy) { moveLetter(letter, dx, dy, false); }

void rollLetter(TLetter& letter, int dx, int dy) { moveLetter(letter, dx, dy, true); }

void flipLetter(TLetter& letter, FlipAxis axis)
{
    const int width = letter.width;
    const int height = letter.height;
    if (axis == FlipAxis::LeftRight) {
        for (int y = 0; y < height; ++y) {
            auto row = letter.pixels.begin() + static_cast<std::ptrdiff_t>(pixelIndex(width, 0, y));
            std::reverse(row, row + width);
        }
        return;
    }
    // With an odd height the middle row stays put; height 0 starts bottom at -1, so nothing runs.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(
            letter.pixels.begin() + static_cast<std::ptrdiff_t>(pixelIndex(width, 0, top)),
            letter.pixels.begin() + static_cast<std::ptrdiff_t>(pixelIndex(width, width, top)),
            letter.pixels.begin() + static_cast<std::ptrdiff_t>(pixelIndex(width, 0, bottom)));
    }
}

void remapInks(TLetter& letter, const std::array<std::uint8_t, 3>& inks)
{
    if (std::any_of(inks.begin(), inks.end(), [](std::uint8_t ink) { return ink > 3; })) {
        throw std::invalid_argument("an ink is 0 to 3");
    }
    // One lookup per pixel lets inks trade places: {3, 2, 1} turns 1 into 3 and 3 into 1 in a
    // single pass.
    const std::array<std::uint8_t, 4> to = {0, inks[0], inks[1], inks[2]};
    for (auto& pixel : letter.pixels) {
        pixel = to[pixel & 3u];
    }
}

void clearLetter(TLetter& letter) { std::fill(letter.pixels.begin(), letter.pixels.end(), 0); }

}  // namespace quillfax
