#pragma once
// Fonts for tests, built in code (no font file from elsewhere is ever used).
//
//   makeFont(10, {3, 0, 5})   a font as a load leaves it: height 10, glyph 0
//                             3 wide, glyph 1 absent, glyph 2 5 wide, the rest
//                             absent; pixels from patternPixel; offsets laid
//                             out as the encoder writes them; max width the
//                             widest glyph; glyph count 128.
//   twoGlyphFont()            the small font whose FF bytes are twoGlyphFontBytes().
//   letterFromRows({"123", "031"}) / glyphRows(letter)
//                             a glyph from rows of digits 0-3, and back.
//   writeFontFile(path, font) the font as a container file (no backup made).
//
// Folders and failing file systems: TempDir.h and FaultyFileSystem.h.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "font/Ttipofont1.h"

namespace quillfax::test {

// The pixel value makeFont gives pixel (x, y) of glyph `glyph`: every value
// 0..3 occurs, and neighbouring glyphs, rows and columns differ.
std::uint8_t patternPixel(int glyph, int x, int y);

// Widths of glyphs 0, 1, ... (at most 128, each 0..255); later glyphs are absent.
Ttipofont1 makeFont(int height, const std::vector<int>& widths);
// Every one of the 128 glyphs `width` wide.
Ttipofont1 makeUniformFont(int height, int width);

// Height 2; glyph 0 is 3 wide with rows 1 2 3 / 0 3 1, glyph 2 is 5 wide with
// rows 1 1 1 1 2 / 3 0 0 0 1, every other glyph absent; max width 5.
Ttipofont1 twoGlyphFont();
// Its FF encoding: 392 bytes, glyph data 6C 34 55 80 C0 40.
ByteBuffer twoGlyphFontBytes();

// A font for previews: "A" (glyph 64) 2 wide with rows 1 2 / 3 0, "b"
// (glyph 97) 3 wide with rows 3 2 1 / 0 1 0, every other glyph absent;
// height 2, max width 4 (above the widest glyph).
Ttipofont1 previewFont();

// A font with a name, for tables of test cases.
struct NamedFont {
    const char* name;
    Ttipofont1 font;
};

// The font as a save and a new Open leave it: offsets laid out, max width
// raised to the widest glyph. Compares fonts made in different ways.
Ttipofont1 asSavedAndLoaded(const Ttipofont1& font);

// A present glyph: one string a row, one digit 0-3 a pixel, all rows as long.
TLetter letterFromRows(const std::vector<std::string>& rows);
std::vector<std::string> glyphRows(const TLetter& letter);

// Whole files, for tests that work on paths (TempDir does the same inside
// its folder). Throw std::runtime_error when the file cannot be written or read.
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);
ByteBuffer readFileBytes(const std::string& path);

// Container files made with the core's own writer pieces; no backup is made.
// The complete container file for `font`: its FF encoding, packed.
std::vector<std::uint8_t> fontFileBytes(const Ttipofont1& font);
void writeFontFile(const std::string& path, const Ttipofont1& font);
// `unpacked` (at least 17 bytes) in a container, e.g. damaged FF data in a sound file.
void writeContainerFile(const std::string& path, std::span<const std::uint8_t> unpacked);

}  // namespace quillfax::test
