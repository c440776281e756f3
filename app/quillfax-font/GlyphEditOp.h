#pragma once
// The OPs of `quillfax-font edit`, each a change of one glyph:
//   shift=DX,DY   pixels move DX right and DY down; what leaves is lost
//   roll=DX,DY    the same, wrapping round within the glyph
//   flip=h|v      left-right or top-bottom
//   inks=A,B,C    inks 1, 2 and 3 become A, B and C (each 0..3)
//   clear         every pixel background; the width stays
//   width=N       N 0..255, as Wider/Tighter gives it

#include <functional>
#include <string>
#include <string_view>

#include "font/Ttipofont1.h"

namespace quillfax {

struct GlyphEditOp {
    // Changes present glyph `index` of the font.
    std::function<void(Ttipofont1& font, int index)> apply;
    // What is wrong with the OP, for a usage error; "" when nothing.
    std::string problem;
};

GlyphEditOp parseGlyphEditOp(std::string_view text);

// The width=N op, also for `widths --set`.
GlyphEditOp widthOp(int width);

}  // namespace quillfax
