#pragma once
// The glyph sheet (exchange/GlyphSheet.h) as a PNG file: indexed colour, the six
// sheet colours as palette entries 0 to 5 (4 bits a pixel), and two text
// chunks that explain the layout to a person; nothing is read back from them.
//
// decodeSheetPng takes any PNG a pixel editor may make of the sheet (see
// PngReader for how colours are matched). A pixel of another colour is a
// UserError naming the first such pixel (x, y), its colour and its glyph.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "font/Ttipofont1.h"

namespace quillfax {

std::vector<std::uint8_t> encodeSheetPng(const Ttipofont1& font);
Ttipofont1 decodeSheetPng(std::span<const std::uint8_t> file, const std::string& fileName);

}  // namespace quillfax
