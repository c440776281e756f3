#pragma once
// `quillfax-font diff`: what differs between two fonts, as lines of text and
// as a picture.
//
// Lines, in this order: "height: 9 -> 10" and "max width: 7 -> 8" where those
// differ, then one per glyph that differs:
//   #65 A: width 7 -> 8, 12 pixels differ
//   #66 B: present -> absent
// Pixels are compared over the larger of the two glyphs; a pixel outside a
// glyph (or of an absent one) counts as background.
//
// The picture has a cell for each differing glyph, 16 cells a row: A's glyph
// above B's, the columns right of a glyph's width and absent glyphs grey, the
// changed pixels marked in orange (an orange frame round the pixel's own
// colour, or all orange where the scale is too small for a frame). Every cell
// has the same size and scale; the scale is the largest of 1 to 5 that keeps
// the picture within kMaxDiffPicturePixels.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/Png.h"
#include "font/Ttipofont1.h"

namespace quillfax {

inline constexpr long long kMaxDiffPicturePixels = 1LL << 24;

struct FontDifferences {
    std::vector<std::string> lines;
    std::vector<int> glyphs;  // the indices of the differing glyphs
};

FontDifferences compareFonts(const Ttipofont1& a, const Ttipofont1& b);

// The picture of `glyphs` (at least one): palette entries 0..3 the pixel
// values, 4 grey, 5 orange.
IndexedPicture drawDifferences(const Ttipofont1& a, const Ttipofont1& b,
                               const std::vector<int>& glyphs);
std::vector<std::uint8_t> encodeDifferencePng(const IndexedPicture& picture);

}  // namespace quillfax
