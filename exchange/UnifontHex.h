#pragma once
// GNU Unifont's .hex: one glyph a line, "CODE:DIGITS", CODE the Unicode code
// point in hexadecimal and DIGITS the glyph's 16 rows from the top in
// hexadecimal, 2 digits a row for a glyph 8 pixels wide (32 digits) or 4 for
// one 16 wide (64), the leftmost pixel in the top bit.
//
// isUnifontHexFile: the first line begins with hexadecimal digits and a colon.
//
// decodeUnifontHex(file, fileName): the glyphs of the codes 1..128 as cells
// 16 high (exchange/CellFont.h), by Unicode; where a code point has several
// lines the first wins. Lines may end in CR LF; empty lines are skipped.
// Every other line is checked: one that is not CODE:DIGITS, a code point past
// U+10FFFF or another number of digits is a UserError `Cannot import "FILE":
// line N ...`.

#include <cstdint>
#include <span>
#include <string>

#include "exchange/CellFont.h"

namespace quillfax {

bool isUnifontHexFile(std::span<const std::uint8_t> file);

CellFont decodeUnifontHex(std::span<const std::uint8_t> file, const std::string& fileName);

}  // namespace quillfax
