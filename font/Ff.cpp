#include "font/Ff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/ByteOrder.h"
#include "base/UserError.h"

namespace quillfax {

namespace {

constexpr std::size_t kWidthTable = 2;

// The four pixels of every byte value, the first from the top bits.
constexpr std::array<std::array<std::uint8_t, 4>, 256> kPixelsOfByte = [] {
    std::array<std::array<std::uint8_t, 4>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned k = 0; k < 4; ++k) {
            table[byte][k] = static_cast<std::uint8_t>((byte >> (6 - 2 * k)) & 0x3);
        }
    }
    return table;
}();

void readHeader(std::span<const std::uint8_t> data, Ttipofont1& font)
{
    font.height = data[0];
    font.maxWidth = data[1];
    std::copy_n(data.begin() + kWidthTable, kGlyphSlots, font.widths.begin());
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        font.offsets[i] = readU16LE(data, kFfOffsetTable + 2 * i);
    }
}

TLetter decodeGlyph(std::span<const std::uint8_t> data, int index, int width, int height,
                    std::size_t offset)
{
    const std::size_t stride = glyphDataSize(width, 1);
    const std::size_t size = glyphDataSize(width, height);
    if (size > 0 && offset + size > data.size()) {  // no rows, nothing to reach
        throw UserError(ErrorKind::Damaged, "the rows of glyph " + std::to_string(index) +
                                                " reach past the end of the font data");
    }

    TLetter letter;
    letter.present = 1;
    letter.width = static_cast<std::uint8_t>(width);
    letter.height = static_cast<std::uint8_t>(height);
    letter.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint8_t* out = letter.pixels.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data.data() + offset + static_cast<std::size_t>(y) * stride;
        for (int x = 4; x <= width; x += 4, out += 4) {
            std::memcpy(out, kPixelsOfByte[*row++].data(), 4);
        }
        const auto rest = static_cast<std::size_t>(width % 4);  // unused pairs are skipped
        if (rest > 0) {
            std::memcpy(out, kPixelsOfByte[*row].data(), rest);
            out += rest;
        }
    }
    return letter;
}

// One row: four pixels a byte, the first in the top bits; the unused pairs
// at the end of the last byte are 0. Only a pixel's low two bits are stored.
std::uint8_t* packRow(const std::uint8_t* pixels, int width, std::uint8_t* out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, pixels += 4) {
        *out++ = static_cast<std::uint8_t>((pixels[0] & 0x3) << 6 | (pixels[1] & 0x3) << 4 |
                                           (pixels[2] & 0x3) << 2 | (pixels[3] & 0x3));
    }
    if (x < width) {
        std::uint8_t byte = 0;
        for (int k = 0; x + k < width; ++k) {
            byte = static_cast<std::uint8_t>(byte | (pixels[k] & 0x3) << (6 - 2 * k));
        }
        *out++ = byte;
    }
    return out;
}

std::string tooLargeMessage(int index, std::size_t position)
{
    return "The font is too large to save: the data of glyph " + std::to_string(index) +
           " would begin at byte " + std::to_string(position) +
           " of the font data, and a font file cannot address data past byte 65,535. "
           "Make some glyphs narrower or the font lower.";
}

}  // namespace

Ttipofont1 decodeFf(std::span<const std::uint8_t> data)
{
    if (data.size() < kFfHeaderSize) {
        throw UserError(ErrorKind::Damaged, "the font data is shorter than its 386-byte header");
    }

    Ttipofont1 font;
    readHeader(data, font);
    font.glyphCount = kGlyphSlots;
    for (int i = 0; i < kGlyphSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int width = font.widths[slot];
        if (width == 0) {
            continue;  // absent: the default record
        }
        font.letters[slot] = decodeGlyph(data, i, width, font.height, font.offsets[slot]);
        font.maxWidth = std::max(font.maxWidth, font.widths[slot]);
    }
    return font;
}

std::vector<std::uint8_t> encodeFf(const Ttipofont1& font)
{
    const int count = std::min<int>(font.glyphCount, kGlyphSlots);
    const int height = font.height;

    // Lay out first, so that a font that cannot be stored is refused before
    // anything is produced.
    auto offsets = font.offsets;
    std::uint8_t maxWidth = font.maxWidth;
    offsets[0] = static_cast<std::uint16_t>(kFfHeaderSize);
    std::size_t position = kFfHeaderSize;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int width = font.widths[slot];
        maxWidth = std::max(maxWidth, font.widths[slot]);
        if (width > 0) {
            if (position > kFfMaxOffset) {
                throw UserError(ErrorKind::TooLarge, tooLargeMessage(i, position));
            }
            if (font.letters[slot].pixels.size() <
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
                throw std::logic_error("glyph " + std::to_string(i) +
                                       " has fewer pixels than its width times the font height");
            }
        }
        position += glyphDataSize(width, height);
        // Past 65,535 only glyphs without data can follow (checked above); their
        // entries keep the low 16 bits, and nothing reads the offset of such a glyph.
        if (i + 1 < count) {
            offsets[slot + 1] = static_cast<std::uint16_t>(position);
        }
    }

    std::vector<std::uint8_t> out;
    out.reserve(position);
    out.push_back(font.height);
    out.push_back(maxWidth);
    out.insert(out.end(), font.widths.begin(), font.widths.end());
    for (const std::uint16_t offset : offsets) {
        appendU16LE(out, offset);
    }

    out.resize(position);
    std::uint8_t* glyphBytes = out.data() + kFfHeaderSize;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int width = font.widths[slot];
        const std::uint8_t* pixels = font.letters[slot].pixels.data();
        for (int y = 0; y < height && width > 0; ++y) {
            glyphBytes = packRow(pixels + pixelIndex(width, 0, y), width, glyphBytes);
        }
    }
    return out;
}

}  // namespace quillfax
