/*
 * Checks font models for the fuzz targets and makes models out of arbitrary bytes. The generator
 * reads missing bytes as 0 and brings height, max width and pixels into range, so inputs of any
 * length give a usable font. The checks stop the process at the first broken rule, while the
 * comparison just returns its answer.
 */
#include "fuzz/FuzzModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "font/Ff.h"

namespace quillfax::fuzz {

namespace {

constexpr std::size_t kWidthsAt = 2;
constexpr std::size_t kPixelsAt = kWidthsAt + kGlyphSlots;
constexpr unsigned kMaxHeight = 64;

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::uint8_t byteAt(std::span<const std::uint8_t> bytes, std::size_t index)
{
    return index < bytes.size() ? bytes[index] : 0;
}

}  // namespace

void requireModelInvariants(const Ttipofont1& font)
{
    require(font.glyphCount == kGlyphSlots);
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        const TLetter& letter = font.letters[i];
        require(letter.width == font.widths[i]);
        require(font.maxWidth >= letter.width);
        if (letter.width == 0) {
            // An absent glyph must equal a default record, so a leftover height, present flag or
            // pixel fails here.
            require(letter == TLetter{});
            continue;
        }
        require(letter.present == 1);
        require(letter.height == font.height);
        require(letter.pixels.size() == std::size_t{letter.width} * letter.height);
        require(std::all_of(letter.pixels.begin(), letter.pixels.end(),
                            [](std::uint8_t p) { return p <= 3; }));
    }
}

bool sameGlyphs(const Ttipofont1& a, const Ttipofont1& b)
{
    return a.height == b.height && a.maxWidth == b.maxWidth && a.widths == b.widths &&
           a.glyphCount == b.glyphCount && a.letters == b.letters;
}

Ttipofont1 modelFromBytes(std::span<const std::uint8_t> bytes)
{
    Ttipofont1 font;
    // The remainder by 65 gives 0..64; a byte of 70 gives height 5.
    font.height = static_cast<std::uint8_t>(byteAt(bytes, 0) % (kMaxHeight + 1));
    font.maxWidth = byteAt(bytes, 1);
    font.glyphCount = kGlyphSlots;
    const std::span<const std::uint8_t> pixelSource =
        bytes.size() > kPixelsAt ? bytes.subspan(kPixelsAt) : std::span<const std::uint8_t>{};

    // Counts pixels across all glyphs, so each glyph goes on in the source where the one before
    // stopped.
    std::size_t next = 0;
    // Follows where each glyph's data would start in an encoded file, beginning right after the
    // header.
    std::size_t position = kFfHeaderSize;
    bool pastTheLimit = false;
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        // One glyph past what an FF file can address is enough for the
        // encoder to refuse the font; more would only cost time.
        const std::uint8_t width = pastTheLimit ? 0 : byteAt(bytes, kWidthsAt + i);
        // Set after this glyph's width is read, so the first glyph to start past the limit keeps
        // its width and only later ones become 0.
        pastTheLimit = pastTheLimit || (width > 0 && position > kFfMaxOffset);
        position += glyphDataSize(width, font.height);
        font.widths[i] = width;
        // Byte 1 may be narrower than a glyph, which requireModelInvariants would reject.
        font.maxWidth = std::max(font.maxWidth, width);
        if (width == 0) {
            continue;
        }
        TLetter& letter = font.letters[i];
        letter.present = 1;
        letter.width = width;
        letter.height = font.height;
        letter.pixels.resize(std::size_t{width} * font.height, 0);
        for (std::uint8_t& pixel : letter.pixels) {
            if (!pixelSource.empty()) {
                // Each pass over the source takes the next two bits of every byte, and the fifth
                // pass starts over at the lowest. With 3 source bytes, pixel 7 is in round 2 and
                // takes bits 4..5 of byte 1.
                const std::size_t round = next / pixelSource.size();
                pixel = static_cast<std::uint8_t>(
                    (pixelSource[next % pixelSource.size()] >> (2 * (round % 4))) & 3);
            }
            ++next;
        }
    }
    return font;
}

}  // namespace quillfax::fuzz
