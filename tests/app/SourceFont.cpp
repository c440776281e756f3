/*
 * Brings the glyphs of a source font into one form from two origins, BDF text that is parsed here
 * or an outline face that FreeType renders. Both paths fill a sparse map from (x, y) about the
 * glyph's origin to a coverage level and drop background pixels. The cell functions derive a
 * glyph's left edge and width from that map, and baselineOfExactInk compares it with the pixels of
 * an imported letter. No state is shared: the FreeType functions open and close a library of their
 * own in a call.
 */
#include "tests/app/SourceFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "charcodes/OemCode.h"

namespace quillfax::test {

// Reads line by line from one stream. The STARTCHAR branch itself takes the lines up to the last
// bitmap row, so the outer loop goes on behind the glyph. Of two glyphs with the same encoding the
// later one stays.
SourceFont parseSourceBdf(const std::string& text)
{
    SourceFont font;
    std::istringstream lines(text);
    std::string line;
    int depth = 1;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "SIZE") {
            int size = 0;
            int dpi = 0;
            words >> size >> dpi >> dpi;
            words >> depth;
            // A SIZE line that ends after the two resolutions makes the read of the depth fail,
            // and the font then counts as 1 bit a pixel.
            depth = words ? depth : 1;
        } else if (keyword == "CHARSET_REGISTRY") {
            std::string value;
            words >> value;
            // Cuts off the quotes: "ISO10646" is 10 characters with them, so 8 are taken from
            // position 1.
            font.registry = value.substr(1, value.size() - 2);
        } else if (keyword == "STARTCHAR") {
            long encoding = -1;
            SourceGlyph glyph;
            int width = 0;
            int height = 0;
            int xOffset = 0;
            int yOffset = 0;
            // Stops on the BITMAP line, which leaves the first row of hex digits as the next line
            // to read.
            while (std::getline(lines, line) && line.rfind("BITMAP", 0) != 0) {
                std::istringstream field(line);
                field >> keyword;
                if (keyword == "ENCODING") {
                    field >> encoding;
                } else if (keyword == "DWIDTH") {
                    field >> glyph.advance;
                } else if (keyword == "BBX") {
                    field >> width >> height >> xOffset >> yOffset;
                }
            }
            const unsigned max = (1u << depth) - 1u;
            // The row count is tested before the read, so the line after the last bitmap row is
            // not swallowed.
            for (int row = 0; row < height && std::getline(lines, line); ++row) {
                for (int column = 0; column < width; ++column) {
                    const int bit = column * depth;
                    // Two hex digits make a byte. At depth 2, column 5 starts at bit 10: byte 1,
                    // digits 2 and 3, shifted right by 8 - 2 - 2 = 4. A row with no digits left
                    // for a column throws.
                    const auto byte = static_cast<unsigned>(std::stoul(
                        line.substr(static_cast<std::size_t>(bit / 8 * 2), 2), nullptr, 16));
                    const unsigned value = (byte >> (8 - depth - bit % 8)) & max;
                    const int level = coverageLevel(value, max);
                    if (level > 0) {
                        // BBX gives the lowest row, while the bitmap starts at the top. With
                        // height 13 and offset -2, row 0 is y = 10 and row 12 is y = -2.
                        glyph.ink[{xOffset + column, yOffset + height - 1 - row}] = level;
                    }
                }
            }
            if (encoding >= 0) {
                font.glyphs[encoding] = std::move(glyph);
            }
        }
    }
    return font;
}

std::map<int, SourceGlyph> renderOutlineGlyphs(const std::string& fontPath, int pixels, bool mono)
{
    return renderFaceGlyphs(fontPath, 0, pixels, mono, SourceCodes::Windows1252);
}

long namedInstanceIndex(const std::string& fontPath, const std::string& name)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        throw std::runtime_error("FreeType cannot open " + fontPath);
    }
    long found = 0;
    // FreeType keeps the number of named instances in the bits of style_flags above the low 16.
    // They count from 1, so 0 can mean that none matched.
    for (long i = 1; i <= face->style_flags >> 16 && found == 0; ++i) {
        FT_Face instance = nullptr;
        if (FT_New_Face(library, fontPath.c_str(), i << 16, &instance) == 0) {
            if (instance->style_name != nullptr && name == instance->style_name) {
                found = i << 16;
            }
            FT_Done_Face(instance);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return found;
}

std::map<int, SourceGlyph> renderFaceGlyphs(const std::string& fontPath, long faceIndex, int pixels,
                                            bool mono, SourceCodes codes)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The order matters, since each step needs the one before it. The custom charmap is selected
    // only for OwnEncoding; otherwise the charmap FreeType chose on opening stays.
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, fontPath.c_str(), faceIndex, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0 ||
        (codes == SourceCodes::OwnEncoding &&
         FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM) != 0)) {
        throw std::runtime_error("FreeType cannot open " + fontPath);
    }
    std::map<int, SourceGlyph> glyphs;
    for (int code = 1; code <= kGlyphSlots; ++code) {
        const FT_UInt index = FT_Get_Char_Index(
            face, codes == SourceCodes::OwnEncoding
                      ? static_cast<FT_ULong>(code)
                      : static_cast<FT_ULong>(ansiToUnicode(static_cast<std::uint8_t>(code))));
        // Index 0 is the glyph for missing characters, so such a code is left out of the result. A
        // glyph without ink, such as a space, still gets an entry for its advance.
        if (index == 0 ||
            FT_Load_Glyph(face, index, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        SourceGlyph glyph;
        // The advance is in 64ths of a pixel, and adding 32 rounds it: 480 (7.5 pixels) gives 512
        // >> 6 = 8.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* bytes = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const unsigned byte = bytes[mono ? column / 8 : column];
                // Mono rows pack eight pixels a byte, leftmost in the highest bit: column 10 is
                // byte 1 shifted by 5.
                const unsigned value = mono ? (byte >> (7u - column % 8u)) & 1u : byte;
                const int level = coverageLevel(value, mono ? 1u : 255u);
                if (level > 0) {
                    glyph.ink[{slot->bitmap_left + static_cast<int>(column),
                               slot->bitmap_top - 1 - static_cast<int>(row)}] = level;
                }
            }
        }
        glyphs[code] = std::move(glyph);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyphs;
}

// Starting from 0 keeps the origin inside the cell: ink from x = 2 gives 0, ink from x = -1 gives
// -1.
int cellLeftOf(const SourceGlyph& glyph)
{
    int left = 0;
    for (const auto& [at, level] : glyph.ink) {
        left = std::min(left, at.first);
    }
    return left;
}

// The right edge is exclusive. Ink in -1..8 with an advance of 8 gives 9 - (-1) = 10 columns.
int cellWidthOf(const SourceGlyph& glyph)
{
    int right = glyph.advance;
    for (const auto& [at, level] : glyph.ink) {
        right = std::max(right, at.first + 1);
    }
    return right - cellLeftOf(glyph);
}

std::optional<int> baselineOfExactInk(const TLetter& letter, const SourceGlyph& glyph,
                                      const InkMapping& inks)
{
    std::map<std::pair<int, int>, int> imported;  // (column, row) to ink
    int topRow = letter.height;
    for (int row = 0; row < letter.height; ++row) {
        for (int column = 0; column < letter.width; ++column) {
            const int ink = letter.pixels[pixelIndex(letter.width, column, row)];
            if (ink != 0) {
                imported[{column, row}] = ink;
                topRow = std::min(topRow, row);
            }
        }
    }
    // Has to come before begin() is dereferenced below, which an empty map does not allow.
    if (glyph.ink.empty()) {
        return imported.empty() ? std::optional<int>(-1) : std::nullopt;
    }
    int highest = glyph.ink.begin()->first.second;
    for (const auto& [at, level] : glyph.ink) {
        highest = std::max(highest, at.second);
    }
    // The highest ink lies in the top inked row: row = baseline - 1 - y.
    const int baseline = topRow + 1 + highest;
    // With top inked row 3 and highest ink at y = 10 the baseline is 14, so y = 0 falls in row 13.
    // Comparing whole maps catches missing, extra and differently inked pixels alike, and a blank
    // letter fails too.
    std::map<std::pair<int, int>, int> expected;
    const int left = cellLeftOf(glyph);
    for (const auto& [at, level] : glyph.ink) {
        expected[{at.first - left, baseline - 1 - at.second}] =
            inkOfLevel(inks, static_cast<std::uint8_t>(level));
    }
    return imported == expected ? std::optional<int>(baseline) : std::nullopt;
}

}  // namespace quillfax::test
