#pragma once
// A line of text drawn with a font, as the game would show it.
//
// Each character is taken to its glyph as the editor's typed-character
// selection does: its code-page-850 code minus one (glyphOfUnicode). Glyphs
// stand side by side by their widths on the background colour; a character
// without a present glyph is a placeholder box as wide as the font's max width
// in the placeholder colour, and counted. Every pixel is scaled to a square of
// scale x scale. The picture is (sum of those widths) x scale wide and
// height x scale high.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/GlyphSheet.h"
#include "exchange/Png.h"
#include "font/Ttipofont1.h"

namespace quillfax {

inline constexpr int kMaxPreviewScale = 32;
// Far beyond a line of text; keeps a huge request from eating memory.
inline constexpr long long kMaxPreviewPixels = 1LL << 28;
inline constexpr std::uint8_t kPlaceholderColour = 4;
// The editor's four colours and the placeholder's orange, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 5> kPreviewRgb = {
    kPaletteRgb[0], kPaletteRgb[1], kPaletteRgb[2], kPaletteRgb[3], kSheetRgb[kSheetMarker]};

struct Preview {
    IndexedPicture picture;  // pixel values 0..3, kPlaceholderColour for boxes
    int missingCharacters = 0;
};

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
std::optional<std::u32string> decodeUtf8(std::string_view text);

// A picture of no pixels (an empty text, a font of height 0, only glyphs of
// width 0) or one larger than kMaxPreviewPixels is a UserError, and so is a
// scale outside 1..kMaxPreviewScale (of kind InvalidOption).
Preview renderPreview(const Ttipofont1& font, std::u32string_view text, int scale);

// The background and inks 1 to 3 as the editor shows them, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 4> kEditorPreviewColours = kPaletteRgb;

// `colours` for the pixel values 0..3 (the game's palette, say), and the
// placeholder colour after them only when the picture uses it, so that most
// previews are 2 bits a pixel. A colour past 0xFFFFFF is a UserError of kind
// InvalidOption.
std::vector<std::uint8_t>
encodePreviewPng(const Preview& preview,
                 const std::array<std::uint32_t, 4>& colours = kEditorPreviewColours);

}  // namespace quillfax
