#pragma once
// BDF (Glyph Bitmap Distribution Format) text, for exchange with other font
// editors such as FontForge and gbdfed.
//
// writeBdf(font, familyName, inks) gives a greymap BDF of the whole font:
// SIZE <height> 72 72 2, properties PIXEL_SIZE, FONT_ASCENT = height,
// FONT_DESCENT = 0, BITS_PER_PIXEL 2 and the charset ISO8859-1
// (CHARSET_REGISTRY, CHARSET_ENCODING, the end of the XLFD name), under which
// FontForge keeps every glyph's code through its own formats; and one glyph
// for each present glyph of the model: ENCODING = its character code
// (index + 1), SWIDTH, DWIDTH = its width, a full-cell BBX <width> <height>
// 0 0 and rows of four pixels a byte, the leftmost pixel in the top bits. A
// pixel's grey level is the coverage level whose ink it is (levelOfInk), so
// that by default ink 1 is full black. A present glyph of width 0 is
// BBX 0 0 0 0 with no rows. Inks that are not 1, 2 and 3 in some order are a
// UserError of kind InvalidOption.
//
// Reading BDF is importFont's (exchange/FontImport.h).

#include <string>

#include "exchange/InkMapping.h"
#include "font/Ttipofont1.h"

namespace quillfax {

std::string writeBdf(const Ttipofont1& font, const std::string& familyName,
                     const InkMapping& inks = {});

}  // namespace quillfax
