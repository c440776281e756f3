#pragma once
// BDF (Glyph Bitmap Distribution Format) text, for exchange with other font
// editors such as FontForge and gbdfed.
//
// writeBdf(font, familyName) gives a greymap BDF of the whole font: SIZE
// <height> 72 72 2, properties PIXEL_SIZE, FONT_ASCENT = height,
// FONT_DESCENT = 0 and BITS_PER_PIXEL 2, and one glyph for each present glyph
// of the model: ENCODING = its character code (index + 1), SWIDTH, DWIDTH =
// its width, a full-cell BBX <width> <height> 0 0 and rows of four pixels a
// byte, the leftmost pixel in the top bits, the pixel value as the grey level.
// A present glyph of width 0 is BBX 0 0 0 0 with no rows.
//
// readBdf(text, fileName) builds a font model from BDF of 1 or 2 bits per
// pixel. The depth is the fourth field of SIZE, else the BITS_PER_PIXEL
// property, else 1; a set 1-bit pixel becomes pixel value 1 (kBdfOneBitInk).
// The font height is FONT_ASCENT + FONT_DESCENT, else the FONTBOUNDINGBOX
// height. Each glyph's BBX is placed in a cell DWIDTH wide and the font height
// high, since editors crop glyphs to their ink when they write BDF. ENCODING
// 1 to 128 names glyphs 0 to 127; other glyphs are skipped and counted.
// Tokens may be separated by any whitespace, lines may end in CR LF and hex
// digits may be in either case. The result has glyph count 128, max width the
// widest glyph, present flags set exactly for widths above 0 and offsets 0
// (the encoder lays them out).
//
// Every problem is a UserError `Cannot import "FILE": line N: ...` that names
// the glyph (STARTCHAR name and ENCODING) where there is one:
//   - text that does not begin with STARTFONT;
//   - text that ends before ENDFONT, or inside a glyph;
//   - a depth other than 1 or 2, a height outside 0..255 or no height at all;
//   - a DWIDTH outside 0..255, a missing DWIDTH or BBX, a negative BBX size;
//   - ink outside the glyph's cell (zero pixels outside it are fine);
//   - a bitmap with another number of rows than the BBX height, a row with
//     fewer hex digits than the BBX width needs, a character that is no hex
//     digit, a number that is missing, malformed or beyond +-1,000,000;
//   - two glyphs with the same ENCODING in 1..128.
// The caller bounds the text (kBdfMaxFileSize); nothing here allocates more
// than the 128 cells of at most 255 x 255 pixels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "font/Ttipofont1.h"

namespace quillfax {

inline constexpr std::size_t kBdfMaxFileSize = 64u << 20;
inline constexpr std::uint8_t kBdfOneBitInk = 1;

struct BdfImport {
    Ttipofont1 font;
    int skippedGlyphs = 0;  // glyphs whose ENCODING is outside 1..128
};

std::string writeBdf(const Ttipofont1& font, const std::string& familyName);
BdfImport readBdf(std::string_view text, const std::string& fileName);

}  // namespace quillfax
