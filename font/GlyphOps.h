#pragma once
// The glyph operations behind Wider/Tighter and Copy, on the font model alone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "font/Ttipofont1.h"

namespace quillfax {

// A rows x columns byte matrix, used to lay pixels out at a new width.
class Tmatrice {
public:
    Tmatrice(int rows, int columns);
    std::uint8_t& at(int row, int column);
    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    int rows_;
    int columns_;
    std::vector<std::uint8_t> cells_;
};

// Adds n background columns on the right (n >= 1). Only the pixels change;
// the caller sets the width. Another n: std::invalid_argument.
void WidenLetter(TLetter& letter, int n);
// Drops the n rightmost columns (1 <= n <= width). Only the pixels change.
// Another n: std::invalid_argument.
void NarrowLetter(TLetter& letter, int n);

// Wider/Tighter: gives present glyph `index` the width `newWidth` (0..255) in
// its record and in the width table. Returns false (and changes nothing) for
// an absent glyph or an index out of range. A present glyph of height 0 in a
// font of height above 0 first gets the font height in background rows, so
// that its pixels keep width x font height entries. A width outside 0..255
// is a programming error: std::invalid_argument.
bool setGlyphWidth(Ttipofont1& font, int index, int newWidth);

// Copy: target `to` becomes present with the width, height and its own copy of
// the pixels of `from`; width-table entry `to` follows. `from` is unchanged.
// Either index outside 0..127: std::out_of_range. A copy into its own slot
// changes nothing but its present flag.
void copyGlyph(Ttipofont1& font, int from, int to);

// The copying itself, also between fonts: glyph `to` of `font` becomes exactly
// `source`, present or absent, with its own copy of the pixels; width-table
// entry `to` follows. An index outside 0..127: std::out_of_range. The caller
// sees that the heights fit (a present source has the font height).
void putGlyph(Ttipofont1& font, int to, const TLetter& source);

}  // namespace quillfax
