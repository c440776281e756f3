/*
 * Turns a font into a glyph sheet PNG and back again. Encoding has drawSheet lay the font out as
 * palette indices and writes them with kSheetRgb as the palette. Decoding matches the pixels to
 * that same palette and hands the resulting indices to readSheet, so both directions share one
 * numbering of the colours.
 */
#include "exchange/SheetPng.h"

#include "base/UserError.h"
#include "exchange/GlyphSheet.h"
#include "exchange/ImportError.h"
#include "exchange/Png.h"

namespace quillfax {
namespace {

// Sixteen columns and nine rows (cells 0 to 143) at 256 pixels each, plus one: 4097 x 2305 is the
// largest picture PngReader is told to accept.
constexpr int kMaxSheetWidth = 16 * 256 + 1;
constexpr int kMaxSheetHeight = 9 * 256 + 1;

constexpr const char* kLayoutNote =
    "Glyph sheet of quillfax-font. Cell k (column k % 16, row k / 16) holds the glyph of "
    "character code k; cells 0 and 129 to 143 hold none. The orange run above a cell is the "
    "glyph's width. Colours: black background, aqua ink 1, pale blue ink 2, blue ink 3, grey "
    "gutter, orange width marker. Edit the pixels and the orange runs, keep the size and the "
    "gutter, and import the sheet with: quillfax-font import SHEET.png FONT";

}  // namespace

std::vector<std::uint8_t> encodeSheetPng(const Ttipofont1& font)
{
    const SheetPicture sheet = drawSheet(font);
    return encodeIndexedPng({sheet.width, sheet.height, sheet.colours}, kSheetRgb,
                            {{"Software", "quillfax-font"}, {"Comment", kLayoutNote}});
}

Ttipofont1 decodeSheetPng(std::span<const std::uint8_t> file, const std::string& fileName)
{
    PngReader reader(file, fileName, kMaxSheetWidth, kMaxSheetHeight);
    // The layout comes before the colours because sheetPlaceOf needs it to say which part of the
    // sheet a stray pixel lies in.
    const SheetLayout layout = requireSheetLayout(reader.width(), reader.height(), fileName);
    MatchedPicture matched = reader.match(kSheetRgb);
    if (const auto& pixel = matched.firstUnmatched) {
        const SheetPlace place = sheetPlaceOf(layout, pixel->x, pixel->y);
        throw importError(fileName, "pixel (" + std::to_string(pixel->x) + ", " +
                                        std::to_string(pixel->y) + ") of " +
                                        describeSheetPlace(place) + " has the colour " +
                                        describeRgba(pixel->rgba) +
                                        ", which is none of the six colours of a glyph sheet");
    }
    return readSheet(
        {matched.picture.width, matched.picture.height, std::move(matched.picture.indices)},
        fileName);
}

}  // namespace quillfax
