#pragma once
// The glyph sheet: the whole font as one picture that a person can edit in any
// pixel editor, and back. Pixel coordinates count from (0, 0) at the top left.
//
// Layout:
//   - 16 columns x 9 rows of cells; cell k (0..143) lies in column k % 16 and
//     row k / 16 and holds the glyph of character code k, glyph k - 1. So a
//     cell is labelled by its position alone: "A" (code 65) is row 4, column 1.
//     Cells 0 and 129..143 hold no glyph and are gutter colour throughout;
//   - a cell is the font's max width wide and its height high, and a gutter one
//     pixel wide runs around every cell: the picture is 16 x (max width + 1) + 1
//     pixels wide and 9 x (height + 1) + 1 high;
//   - the gutter row just above a cell is its width marker: the first `width`
//     pixels of it, over the glyph's columns, are the marker colour, the rest
//     gutter colour. The width thus lives in the picture itself and survives an
//     editor that drops metadata or saves as RGB;
//   - inside a cell the glyph's columns hold its pixel values; the columns
//     right of its width are gutter colour.
// Colours (kSheetRgb): 0..3 are the pixel values in the editor's colours,
// 4 the gutter, 5 the width marker.
//
// readSheet is the reverse and accepts exactly what a person can mean: the
// background colour may stand right of a glyph's width too. Everything else is
// a UserError `Cannot import "FILE": pixel (x, y) ...` naming the glyph.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "font/Palette.h"
#include "font/Ttipofont1.h"

namespace quillfax {

inline constexpr int kSheetColumns = 16;
inline constexpr int kSheetRows = 9;
inline constexpr int kSheetCells = kSheetColumns * kSheetRows;

inline constexpr std::uint8_t kSheetGutter = 4;
inline constexpr std::uint8_t kSheetMarker = 5;
inline constexpr int kSheetColourCount = 6;
// 0xRRGGBB of each sheet colour: the editor's palette, a mid grey, an orange.
inline constexpr std::array<std::uint32_t, kSheetColourCount> kSheetRgb = {
    kPaletteRgb[0], kPaletteRgb[1], kPaletteRgb[2], kPaletteRgb[3], 0x808080u, 0xFF8000u};

struct SheetLayout {
    int cellWidth = 0;   // the font's max width
    int cellHeight = 0;  // the font's height
    bool operator==(const SheetLayout&) const = default;
};

int sheetWidth(const SheetLayout& layout);
int sheetHeight(const SheetLayout& layout);
SheetLayout sheetLayoutOf(const Ttipofont1& font);
// The layout of a picture of that size; nullopt when no sheet has that size.
std::optional<SheetLayout> sheetLayoutOfPicture(long long width, long long height);
// The layout, or a UserError `Cannot import "FILE": this is not a glyph sheet ...`.
SheetLayout requireSheetLayout(long long width, long long height, const std::string& fileName);

enum class SheetArea {
    Gutter,       // the lines between cells, and every pixel of an unused cell
    WidthMarker,  // the row above a glyph's cell
    Cell,         // inside a glyph's cell
};

struct SheetPlace {
    SheetArea area = SheetArea::Gutter;
    int glyph = -1;  // the glyph whose marker or cell it is, -1 for the gutter
    int x = 0;       // column within the cell (marker and cell)
    int y = 0;       // row within the cell (cell only)
    bool operator==(const SheetPlace&) const = default;
};

// Where pixel (x, y) of a picture with this layout lies; (x, y) inside it.
SheetPlace sheetPlaceOf(const SheetLayout& layout, int x, int y);
// "glyph 64 (code 65)" or "the gutter", for messages.
std::string describeSheetPlace(const SheetPlace& place);

// A picture of sheet colours (0..5), row by row from the top.
struct SheetPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> colours;
    bool operator==(const SheetPicture&) const = default;
};

SheetPicture drawSheet(const Ttipofont1& font);
// The font of a sheet: height and max width from its size, widths from the
// markers, glyphs from the cells; glyph count 128, present flags exactly for
// widths above 0, offsets 0. `picture.colours` must hold width x height
// values of 0..5 (std::invalid_argument otherwise). Widths whose glyphs the
// FF layout cannot address are refused as soon as the markers are read,
// before any cell: `Cannot import "FILE": ` and encodeFf's message, of kind
// TooLarge.
Ttipofont1 readSheet(const SheetPicture& picture, const std::string& fileName);

}  // namespace quillfax
