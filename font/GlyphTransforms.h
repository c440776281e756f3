#pragma once
// Pixel transforms of one glyph, on its record alone: the width, the height
// and the number of pixels stay as they are, so the font's width table needs
// no change. A glyph without pixels (width or height 0) is left as it is.

#include <array>
#include <cstdint>

#include "font/Ttipofont1.h"

namespace quillfax {

// The pixels move dx columns right and dy rows down (negative: left, up).
// Pixels moved out are lost; background comes in.
void shiftLetter(TLetter& letter, int dx, int dy);

// The same, wrapping round within the glyph's width and height.
void rollLetter(TLetter& letter, int dx, int dy);

enum class FlipAxis { LeftRight, TopBottom };
void flipLetter(TLetter& letter, FlipAxis axis);

// Every pixel of ink k (1..3) becomes inks[k - 1]; background stays. Each
// new value must be 0..3, else std::invalid_argument and nothing changes.
void remapInks(TLetter& letter, const std::array<std::uint8_t, 3>& inks);

// Every pixel becomes background.
void clearLetter(TLetter& letter);

}  // namespace quillfax
