#pragma once
// The font model: the one in-memory font of the editor. Plain data; the code
// that uses it keeps these invariants:
//   1. glyphCount is 0 before the first load and 128 after every load;
//   2. letters[i].width == widths[i] (setLetterWidth writes both);
//   3. every glyph's pixels hold width x height entries, and a glyph whose
//      width is above 0 has the font height as its height;
//   4. every pixel value is 0..3.

#include <array>
#include <cstdint>
#include <vector>

#include "base/PooledBuffer.h"

namespace quillfax {

inline constexpr int kGlyphSlots = 128;

// One glyph. Pixel (x, y) is pixels[y * width + x], rows from the top.
struct TLetter {
    std::uint8_t present = 0;  // 0 or 1
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    // Values 0..3, 0 = background. It grows without filling, as the decoder
    // writes every pixel: new pixels are background only with resize(n, 0).
    // A decoded font's glyphs share one allocation; each array is still the
    // glyph's own.
    PooledBuffer pixels;

    bool operator==(const TLetter&) const = default;
};

struct Ttipofont1 {
    // The FF header, in the order it has in the file.
    std::uint8_t height = 0;
    std::uint8_t maxWidth = 0;
    std::array<std::uint8_t, kGlyphSlots> widths{};
    std::array<std::uint16_t, kGlyphSlots> offsets{};
    // Not part of the header.
    std::uint16_t glyphCount = 0;
    std::array<TLetter, kGlyphSlots> letters{};

    bool operator==(const Ttipofont1&) const = default;
};

// Whether `index` names a glyph of the font: below the glyph count, so none
// before the first load.
constexpr bool isGlyphIndex(const Ttipofont1& font, int index)
{
    return index >= 0 && index < font.glyphCount && index < kGlyphSlots;
}

// Glyph record `index`; an index outside 0..127 is std::out_of_range.
inline TLetter& glyphAt(Ttipofont1& font, int index)
{
    return font.letters.at(static_cast<std::size_t>(index));
}
inline const TLetter& glyphAt(const Ttipofont1& font, int index)
{
    return font.letters.at(static_cast<std::size_t>(index));
}

// The one writer of a glyph's width in a font: record `index` and entry
// `index` of the width table take `width` together, so the two never differ.
// The pixels are the caller's to fit. An index outside 0..127: std::out_of_range.
inline void setLetterWidth(Ttipofont1& font, int index, std::uint8_t width)
{
    glyphAt(font, index).width = width;
    font.widths[static_cast<std::size_t>(index)] = width;
}

// Glyph i stands for the character whose code is i + 1.
constexpr int glyphCode(int glyphIndex) { return glyphIndex + 1; }
constexpr int glyphIndexOfCode(int code) { return code - 1; }

constexpr std::size_t pixelIndex(int width, int x, int y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

}  // namespace quillfax
