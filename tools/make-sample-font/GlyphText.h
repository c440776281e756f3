#pragma once
// The text drawing of a font that the sample font is made from, so that a
// person can change a glyph in a text editor and rebuild:
//
//   ; a comment line
//   height 11
//   char 65 A
//   .333.
//   3###3
//   ...        (exactly `height` rows)
//
// Each "char CODE [LABEL]" line starts a glyph: CODE is the decimal character
// code (1 to 128; it goes into glyph slot CODE - 1), LABEL, when given, must be
// that very character, so a slip in the code is caught. A row is one pixel a
// character: '.' background, '#' or '1' ink 1, '2' ink 2, '3' ink 3; all rows
// of a glyph are equally wide (1 to 255). Blank lines and lines starting with
// ';' are ignored; spaces at either end of a line do not count. Characters
// without a block stay absent.
//
// Anything else is a UserError of kind InvalidGlyphText whose message is
// "SOURCE:LINE: what is wrong".

#include <string>
#include <string_view>

#include "base/UserError.h"
#include "font/Ttipofont1.h"

namespace quillfax {

// The font the text draws: glyph count 128, the max width that of the widest
// glyph, the offset table left for the encoder to fill.
Ttipofont1 parseGlyphText(std::string_view text, const std::string& sourceName);

}  // namespace quillfax
