#pragma once
// What a font of another program itself says about its glyphs, for checking
// an import against it: from a BDF (as pcf2bdf writes out a PCF, or FontForge
// rasterises an outline font) or from FreeType rendering an outline font.
//
// A glyph's ink is held in the font's own coordinates: x columns right of the
// origin, y the row above the baseline (0 for the row just above it,
// negative below), quantised to the coverage levels 1..3 of 3 as an import
// does; background pixels are left out.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "exchange/InkMapping.h"
#include "font/Ttipofont1.h"

namespace quillfax::test {

struct SourceGlyph {
    int advance = 0;
    std::map<std::pair<int, int>, int> ink;  // (x, y) to level 1..3
};

struct SourceFont {
    std::string registry;                // CHARSET_REGISTRY, "" when there is none
    std::map<long, SourceGlyph> glyphs;  // by encoding
};

// Any BDF of 1, 2, 4 or 8 bits a pixel; glyphs without ENCODING are left out.
SourceFont parseSourceBdf(const std::string& text);

// The glyphs of codes 1..128 of a TrueType or OpenType font at `pixels`,
// rendered anti-aliased or in 1 bit, by Unicode (Windows-1252 for the codes).
std::map<int, SourceGlyph> renderOutlineGlyphs(const std::string& fontPath, int pixels, bool mono);

// How renderFaceGlyphs finds the glyph of code c: by the Unicode character of
// byte c of Windows-1252, or at c of the font's own (Adobe custom) encoding.
enum class SourceCodes { Windows1252, OwnEncoding };

// Those of face `face` of the file, FreeType's index: the face in the low 16
// bits, a named instance (from 1) above them.
std::map<int, SourceGlyph> renderFaceGlyphs(const std::string& fontPath, long face, int pixels,
                                            bool mono, SourceCodes codes);

// The FreeType index of the named instance `name` of a variable font, 0 when
// it has none of that name.
long namedInstanceIndex(const std::string& fontPath, const std::string& name);

// The first column of the imported glyph's cell, in the source's x: the
// leftmost of its ink and its origin.
int cellLeftOf(const SourceGlyph& glyph);
// The width a cell must have to hold the ink and the advance.
int cellWidthOf(const SourceGlyph& glyph);

// Whether `letter` holds exactly the glyph's ink, with each level's ink under
// `inks`, at its place against the origin (cellLeftOf); the baseline row
// (rows of the cell above the baseline) it stands on when it does, -1 for a
// glyph without ink; nullopt when the ink differs.
std::optional<int> baselineOfExactInk(const TLetter& letter, const SourceGlyph& glyph,
                                      const InkMapping& inks);

}  // namespace quillfax::test
