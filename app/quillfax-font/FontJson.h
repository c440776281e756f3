#pragma once
// The font model as JSON, the output of `quillfax-font dump`:
// {"height":H,"maxWidth":M,"glyphCount":N,"widths":[128],"offsets":[128],
//  "glyphs":[128 x {"present":B,"width":W,"height":H,"pixels":"0123..."}]}
// Pixels are one digit a pixel, row by row from the top. One glyph a line.

#include <string>

#include "font/Ttipofont1.h"

namespace quillfax {

std::string fontToJson(const Ttipofont1& font);

}  // namespace quillfax
