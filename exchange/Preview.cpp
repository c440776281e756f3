/*
 * Draws a line of text with a font and packs the picture as a PNG in three separate steps: UTF-8
 * bytes become code points, code points become a picture of small colour indices, and the indices
 * are paired with a palette. The drawing measures the whole line first, so that the size limits
 * are settled before any pixel is allocated, then paints at the font's own size and enlarges last.
 * Colours stay indices until the encoding, so one picture can be saved with different palettes.
 */
#include "exchange/Preview.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "base/UserError.h"
#include "charcodes/CodeDisplay.h"

namespace quillfax {
namespace {

// One character as the measuring pass saw it. The painting pass advances by the same widths, which
// keeps its columns inside the picture.
struct Run {
    int glyph;  // -1 for a placeholder
    int width;
};

bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Draws the placeholder: the outline of its box, or all of it when too small for an outline.
void drawPlaceholder(std::vector<std::uint8_t>& pixels, int pictureWidth, int left, int width,
                     int height)
{
    // The inside keeps what the picture held, the 0 that renderPreview filled it with: a 5 x 4 box
    // has an inside of 3 x 2 background pixels.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            if (edge || width < 3 || height < 3) {
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pictureWidth) +
                       static_cast<std::size_t>(left + x)] = kPlaceholderColour;
            }
        }
    }
}

void drawGlyph(std::vector<std::uint8_t>& pixels, int pictureWidth, int left, const TLetter& letter,
               int height)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < letter.width; ++x) {
            // The mask keeps glyph pixels within 0..3, so the value 4 in a finished picture can
            // only come from a placeholder; encodePreviewPng relies on that.
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pictureWidth) +
                   static_cast<std::size_t>(left + x)] =
                letter.pixels[pixelIndex(letter.width, x, y)] & 3u;
        }
    }
}

IndexedPicture scaled(const IndexedPicture& picture, int scale)
{
    IndexedPicture big{picture.width * scale, picture.height * scale, {}};
    big.indices.reserve(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height));
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            // Integer division gives each source pixel a block of scale x scale: at scale 3,
            // columns 0 to 2 read source column 0 and columns 3 to 5 read column 1.
            big.indices.push_back(picture.indices[static_cast<std::size_t>(y / scale) *
                                                      static_cast<std::size_t>(picture.width) +
                                                  static_cast<std::size_t>(x / scale)]);
        }
    }
    return big;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string decoded;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        // The lowest code point that needs a sequence of this length. The bytes C0 80 decode to 0,
        // below 0x80, and are refused as overlong.
        char32_t smallest = 0;
        if (lead < 0x80u) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0u) == 0xC0u) {
            length = 2;
            code = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0u) == 0xE0u) {
            length = 3;
            code = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8u) == 0xF0u) {
            length = 4;
            code = lead & 0x07u;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        // The loop condition keeps i below the size, so the subtraction cannot wrap; the test
        // keeps the continuation loop from reading past the end.
        if (text.size() - i < static_cast<std::size_t>(length)) {
            return std::nullopt;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (!isContinuation(next)) {
                return std::nullopt;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return std::nullopt;
        }
        decoded.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return decoded;
}

Preview renderPreview(const Ttipofont1& font, std::u32string_view text, int scale)
{
    if (scale < 1 || scale > kMaxPreviewScale) {
        throw UserError(ErrorKind::InvalidOption, "Cannot draw the preview: a scale of " +
                                                      std::to_string(scale) + " is outside 1 to " +
                                                      std::to_string(kMaxPreviewScale));
    }
    Preview preview;
    std::vector<Run> runs;
    // Wider than int, so that the sum for a long text is still exact when it is compared with the
    // limit below.
    long long width = 0;
    for (const char32_t c : text) {
        const int glyph = glyphOfUnicode(c, font.glyphCount);
        // The sign test must come first, since a negative glyph would otherwise be used as an
        // index.
        const bool present =
            glyph >= 0 && font.letters[static_cast<std::size_t>(glyph)].present != 0;
        const int glyphWidth =
            present ? font.letters[static_cast<std::size_t>(glyph)].width : font.maxWidth;
        if (!present) {
            ++preview.missingCharacters;
        }
        runs.push_back({present ? glyph : -1, glyphWidth});
        width += glyphWidth;
    }
    const long long height = font.height;
    if (width == 0 || height == 0) {
        throw UserError(ErrorKind::NothingToDraw,
                        "Cannot draw the preview: it would be " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels, a picture of nothing");
    }
    // Tested before the casts to int and the allocation. A product of exactly 268,435,456 passes;
    // the message spells that number out, so it has to change together with kMaxPreviewPixels.
    if (width * height * scale * scale > kMaxPreviewPixels) {
        throw UserError(
            ErrorKind::TooLarge,
            "Cannot draw the preview: at " + std::to_string(width * scale) + " x " +
                std::to_string(height * scale) +
                " pixels it would be larger than the 268,435,456 pixels a preview may have");
    }
    IndexedPicture picture{static_cast<int>(width), static_cast<int>(height), {}};
    picture.indices.assign(static_cast<std::size_t>(width * height), 0);
    int left = 0;
    for (const Run& run : runs) {
        if (run.glyph < 0) {
            drawPlaceholder(picture.indices, picture.width, left, run.width, picture.height);
        } else {
            drawGlyph(picture.indices, picture.width, left,
                      font.letters[static_cast<std::size_t>(run.glyph)], picture.height);
        }
        left += run.width;
    }
    preview.picture = scale == 1 ? std::move(picture) : scaled(picture, scale);
    return preview;
}

std::vector<std::uint8_t> encodePreviewPng(const Preview& preview,
                                           const std::array<std::uint32_t, 4>& colours)
{
    // The placeholder colour is not checked because it is a constant of the program, not the
    // caller's choice.
    for (const std::uint32_t colour : colours) {
        if (colour > 0xFFFFFF) {
            throw UserError(ErrorKind::InvalidOption,
                            "Cannot draw the preview: " + std::to_string(colour) +
                                " is no colour 0xRRGGBB");
        }
    }
    // The pixels are searched instead of using missingCharacters, because a missing character in a
    // font of maxWidth 0 is counted but paints nothing.
    const bool usesPlaceholder =
        std::find(preview.picture.indices.begin(), preview.picture.indices.end(),
                  kPlaceholderColour) != preview.picture.indices.end();
    // The fifth entry sits at index kPlaceholderColour. It may be left out only when no pixel has
    // that index, as the encoder refuses an index outside its palette; with it, the five colours
    // take 4 bits a pixel.
    const std::array<std::uint32_t, 5> palette = {colours[0], colours[1], colours[2], colours[3],
                                                  kPreviewRgb[kPlaceholderColour]};
    return encodeIndexedPng(
        preview.picture, std::span(palette).first(usesPlaceholder ? palette.size() : kPaletteSize));
}

}  // namespace quillfax
