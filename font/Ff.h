#pragma once
// FF font data: a 386-byte header (height, max width, 128 widths, 128 u16 LE
// offsets) and the glyph rows. A glyph of width w has `height` rows of
// (w + 3) / 4 bytes; four 2-bit pixels a byte, the first pixel in bits 7-6.
//
// decodeFf(data) builds a new font model; it never changes anything else.
//   Accepted as they are: unused bit pairs at the end of a row, glyph data that
//   is shared, unordered or has gaps, and a max width below the widest glyph
//   (it is raised to that width). Glyphs of width 0 are absent.
//   Refused with a UserError of kind Damaged (message without a file name):
//   - fewer than 386 bytes of data;
//   - the rows of a glyph of width above 0 reaching past the end of the data.
//
// encodeFf(font) gives the FF bytes of the model, glyphs in order with no gaps.
//   The written max width is the larger of the model's and the widest glyph.
//   A glyph whose data would begin past offset 65,535 cannot be addressed:
//   a UserError of kind TooLarge, and nothing is produced. A glyph of width above 0 with
//   fewer than width x height pixels breaks the model's invariant 3:
//   std::logic_error, never a read past its pixels.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ByteBuffer.h"
#include "font/Ttipofont1.h"

namespace quillfax {

inline constexpr std::size_t kFfHeaderSize = 386;
inline constexpr std::size_t kFfOffsetTable = 130;
inline constexpr std::size_t kFfMaxOffset = 65535;

// Bytes of one glyph's data: height rows of (width + 3) / 4 bytes.
constexpr std::size_t glyphDataSize(int width, int height)
{
    return static_cast<std::size_t>(height) * ((static_cast<std::size_t>(width) + 3) / 4);
}

Ttipofont1 decodeFf(std::span<const std::uint8_t> data);
ByteBuffer encodeFf(const Ttipofont1& font);
// The UserError of kind TooLarge that encodeFf gives a font whose glyphs have
// these widths (glyph 0 first) and this height, thrown before any glyph needs
// to exist; nothing when their data can be addressed.
void requireFfAddressable(std::span<const std::uint8_t> widths, int height);

}  // namespace quillfax
