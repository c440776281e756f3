#pragma once
// Placing glyph bitmaps of another font, each at its own origin, into the
// cells of a font model of one height and one baseline.
//
// A source glyph is a bitmap of pixel values 0..3 whose top-left pixel lies
// `left` columns right of the glyph's origin and `top` rows above the
// baseline (row r of it is the row `top - 1 - r` above the baseline, negative
// below it), and an advance. The font gives its ascent (rows above the
// baseline) and descent (rows below). Only ink counts: rows and columns of
// background around it do not matter.
//
//   - Overhang::Fit: no ink is lost. The font's rows run from the highest ink
//     (at least the ascent) to the lowest (at least the descent) of all the
//     glyphs. A glyph's cell runs from the leftmost of its ink and its origin
//     to the rightmost of its ink and its advance, the ink where it was in it;
//     a glyph whose cell grew so is widened, and named in the result.
//   - Overhang::Clip: cells are advance x (ascent + descent); ink outside is
//     cut and counted.
//   - Overhang::Refuse: ink outside that cell is a UserError naming the glyph,
//     and the overhangs that would keep it (Fit) or cut it (Clip) as `names`
//     says. An overhang none of these is a UserError of kind InvalidOption.
//
// Errors are UserErrors `Cannot import "FILE": ...` of kind TooLarge for a
// cell wider or higher than 255 pixels, InvalidImport for a negative advance,
// ascent + descent below 0 and a refused overhang. A code outside 1..128, a
// code given twice or a bitmap of another size than width x rows is
// std::invalid_argument. The font has glyph count 128, the present flag set
// exactly for widths above 0, max width the widest glyph and offsets 0.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/ImportError.h"
#include "font/Ttipofont1.h"

namespace quillfax {

enum class Overhang { Fit, Clip, Refuse };

struct SourceGlyph {
    int code = 0;      // the character code, 1..128: glyph code - 1
    std::string name;  // how messages name it
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels;  // width x rows values 0..3, rows from the top
};

struct SourceMetrics {
    int ascent = 0;
    int descent = 0;
};

struct Placement {
    Ttipofont1 font;
    int baseline = 0;                  // rows of the cell above the baseline
    std::vector<std::string> widened;  // Fit: glyphs whose cell grew, in code order
    std::vector<std::string> clipped;  // Clip: glyphs that lost ink, in code order
    long long clippedPixels = 0;
    std::string tallestInk;  // Fit: the glyph that reaches highest or lowest past the font's rows
};

Placement placeGlyphs(const std::vector<SourceGlyph>& glyphs, SourceMetrics metrics,
                      Overhang overhang, const std::string& fileName,
                      const ImportOptionNames& names = {});

}  // namespace quillfax
