#pragma once
// TrueType fonts written table by table, for tests that need a font of a
// shape no real font has: glyphs far larger than any cell, composites that
// reference one another thousands of times, collections of several faces.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace quillfax::test {

struct TtPoint {
    int x = 0;
    int y = 0;
    bool onCurve = true;
};

// A glyph is either contours of points or a composite of other glyphs
// (each placed at its own offset); both empty is a glyph without outline.
struct TtComponent {
    int glyph = 0;
    int dx = 0;
    int dy = 0;
};

struct TtGlyph {
    int advance = 0;
    std::vector<std::vector<TtPoint>> contours;
    std::vector<TtComponent> components;
};

struct TtFont {
    std::string family = "Test";
    std::string style = "Regular";
    int unitsPerEm = 1000;
    int ascent = 800;
    int descent = 200;                  // below the baseline, positive
    std::vector<TtGlyph> glyphs;        // glyph 0 is .notdef
    std::map<std::uint16_t, int> cmap;  // Unicode character to glyph, as a (3,1) map
    bool symbol = false;                // the map a (3,0) symbol map instead
};

// A rectangle as one contour, for glyphs of a known box.
std::vector<TtPoint> ttRectangle(int left, int bottom, int right, int top);

// The font as a .ttf file.
std::vector<std::uint8_t> writeTrueType(const TtFont& font);

// Several .ttf or .otf files as one collection (.ttc), their tables copied.
std::vector<std::uint8_t> writeCollection(std::span<const std::vector<std::uint8_t>> fonts);

}  // namespace quillfax::test
