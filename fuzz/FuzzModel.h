#pragma once
// What the fuzz targets check about font models, and a model made from any
// bytes for the round trip. A broken check aborts, which libFuzzer reports.

#include <cstdint>
#include <span>

#include "font/Ttipofont1.h"

namespace quillfax::fuzz {

// Aborts unless `font` keeps the model's invariants as the decoder gives them:
// 128 slots, each width in its record, width x height pixels of 0..3 for a
// present glyph (at the font height), a default record for an absent one, and
// a max width no narrower than the widest glyph.
void requireModelInvariants(const Ttipofont1& font);

// True when both fonts hold the same glyphs and header values; the offsets
// are left out, since they only say where the glyph data was laid.
bool sameGlyphs(const Ttipofont1& a, const Ttipofont1& b);

// A model keeping the invariants, with everything taken from `bytes`: byte 0
// the height (up to 64), byte 1 the max width, bytes 2..129 the widths, the
// rest the pixels (cycled; zeros when there are none).
Ttipofont1 modelFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace quillfax::fuzz
