#pragma once
// Fonts whose every glyph fills a cell of the font's height, as the console
// draws them (PSF, Unifont .hex): their glyphs of the codes 1..128 and how
// they come in as a font model.
//
// Characters as for every import (exchange/FontImport.h): a Unicode font gives
// code c the glyph of the Unicode character of byte c of Windows-1252
// (codeCharacter), any other font its glyph c.
//
// importCellFont places each glyph whole: the font's height is the cell
// height, each glyph's width its cell width, pixel for pixel; an inked pixel
// is full coverage and takes its ink by `inks` (ink 1 by default). A `size`
// other than the cell height is a UserError naming the font's one size, as
// for a bitmap font that FreeType reads; the other options change nothing.
// The notices name the codes left absent, as the FreeType import does; a
// font with no glyph of the codes is a UserError.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/FontImport.h"
#include "font/Ttipofont1.h"

namespace quillfax {

// At most 255 pixels each way, as a font file holds them.
inline constexpr int kMaxCellSide = 255;

struct CellGlyph {
    int width = 0;
    std::vector<std::uint8_t> ink;  // width x height values 0 or 1, rows from the top
};

struct CellFont {
    int height = 0;
    std::array<std::optional<CellGlyph>, kGlyphSlots> glyphs;  // of codes 1..128
};

// The Unicode character that code 1..128 stands for in a Unicode font.
char32_t codeCharacter(int code);
// The code 1..128 that stands for `u` in a Unicode font; 0 where none does.
int codeOfCharacter(char32_t u);

// A TooLarge UserError for cells past kMaxCellSide, naming the file's cell.
void checkCellSize(int width, int height, const std::string& fileName);

FontImport importCellFont(const CellFont& font, const std::string& fileName,
                          const ImportOptions& options);

}  // namespace quillfax
