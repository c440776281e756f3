#pragma once
// PSF, the Linux console's font format, versions 1 and 2 (decompressed: a
// .psf.gz reaches this through exchange/Gzip.h).
//
// isPsfFile: the file begins with the magic of PSF 1 (36 04) or PSF 2
// (72 B5 4A 86).
//
// decodePsf(file, fileName): the glyphs of the codes 1..128 as cells
// (exchange/CellFont.h). PSF 1 has 256 or 512 glyphs 8 pixels wide; PSF 2
// any count and width, each row of a glyph padded to whole bytes, the
// leftmost pixel in the top bit. A font with a Unicode table is a Unicode
// font: code c gets the first glyph whose table entry lists the character of
// code c on its own (sequences of several characters name no character); a
// font without one gets glyph c at code c. The header's glyph count, cell
// size and table are checked against the file before anything is allocated.
//
// Malformed input is a UserError `Cannot import "FILE": ...` saying what is
// wrong: a header or glyphs cut short, an unknown PSF 1 mode or PSF 2
// version, a header size or glyph size that does not add up, no glyph or a
// cell of 0 pixels, a Unicode table cut short or (PSF 2) with broken UTF-8. Cells above 255
// pixels either way are TooLarge. Bytes after the glyphs or the table are
// not read.

#include <cstdint>
#include <span>
#include <string>

#include "exchange/CellFont.h"

namespace quillfax {

bool isPsfFile(std::span<const std::uint8_t> file);

CellFont decodePsf(std::span<const std::uint8_t> file, const std::string& fileName);

}  // namespace quillfax
