#include "font/Ff.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/ByteOrder.h"
#include "base/CpuFeatures.h"
#include "base/StepsEndingAtEnd.h"
#include "base/UserError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillfax {

namespace {

constexpr std::size_t kWidthTable = 2;

// The four pixels of data byte `byte` as they lie in memory, one a byte, the
// first (bits 7-6) lowest: each bit pair is shifted into the low bits of its
// own byte and the rest masked away. The four shifted copies never put a bit
// into a pair that the mask keeps for another, so OR-ing them is exact.
constexpr std::uint32_t pixelsOfByte(std::uint32_t byte)
{
    return (byte >> 6 | byte << 4 | byte << 14 | byte << 24) & 0x03030303u;
}

// The inverse, for four pixels read as one little-endian word (only the low
// two bits of each count): the first pixel goes to bits 7-6.
constexpr std::uint8_t byteOfPixels(std::uint32_t pixels)
{
    const std::uint32_t v = pixels & 0x03030303u;
    return static_cast<std::uint8_t>(v << 6 | v >> 4 | v >> 14 | v >> 24);
}

static_assert(pixelsOfByte(0b11'10'01'00) == 0x00010203u);
static_assert(byteOfPixels(0x00010203u) == 0b11'10'01'00);
static_assert(byteOfPixels(0xFCFDFEFFu) == 0b11'10'01'00);

// Pixel words are moved as they lie in memory, lowest byte first.
static_assert(std::endian::native == std::endian::little);

#if defined(__SSE2__)
// Sixteen data bytes to 64 pixels. Pixel k of every byte is the byte shifted
// right by 6 - 2k and masked to two bits: a 16-bit shift moves bits of the
// neighbouring byte only into bits that the mask clears. Two rounds of
// interleaving then put the four pixels of each byte side by side.
inline void expand16(const std::uint8_t* in, std::uint8_t* out)
{
    const __m128i twoBits = _mm_set1_epi8(3);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i first = _mm_and_si128(_mm_srli_epi16(v, 6), twoBits);
    const __m128i second = _mm_and_si128(_mm_srli_epi16(v, 4), twoBits);
    const __m128i third = _mm_and_si128(_mm_srli_epi16(v, 2), twoBits);
    const __m128i fourth = _mm_and_si128(v, twoBits);
    const __m128i low12 = _mm_unpacklo_epi8(first, second);
    const __m128i high12 = _mm_unpackhi_epi8(first, second);
    const __m128i low34 = _mm_unpacklo_epi8(third, fourth);
    const __m128i high34 = _mm_unpackhi_epi8(third, fourth);
    auto* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(low12, low34));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(low12, low34));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(high12, high34));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(high12, high34));
}

// Sixteen pixels to four 32-bit lanes of 0..255. In each 16-bit lane the two
// pixels (the first in the low byte) become the nibble first << 2 | second;
// in each 32-bit lane _mm_madd_epi16 joins two nibbles as first * 16 + second.
inline __m128i sixteenPixels(const std::uint8_t* p)
{
    const __m128i twoBits = _mm_set1_epi8(3);
    const __m128i nibble = _mm_set1_epi16(0x000F);
    const __m128i join = _mm_set1_epi32(0x00010010);  // 16 for the low lane, 1 for the high
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), twoBits);
    const __m128i pairs =
        _mm_and_si128(_mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 8)), nibble);
    return _mm_madd_epi16(pairs, join);
}

// 64 pixels to sixteen data bytes: packing takes the lanes' values as bytes in order.
inline void pack16(const std::uint8_t* p, std::uint8_t* out)
{
    const __m128i low = _mm_packs_epi32(sixteenPixels(p), sixteenPixels(p + 16));
    const __m128i high = _mm_packs_epi32(sixteenPixels(p + 32), sixteenPixels(p + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
}
#endif

#if defined(QUILLFAX_HAVE_AVX2_PATHS)
// 32 data bytes to 128 pixels: expand16 on both 16-byte halves at once. The
// interleaving works within each half, turning the half's bytes 0-3, 4-7,
// 8-11 and 12-15 into one 16-byte piece each. So the 4-byte groups of the
// input are first dealt out, even ones to the low half and odd ones to the
// high half: each result then holds the pixels of two neighbouring groups,
// 32 bytes in order, with one lane-crossing step in all.
[[gnu::target("avx2"), gnu::always_inline]] inline void expand32(const std::uint8_t* in,
                                                                 std::uint8_t* out)
{
    const __m256i twoBits = _mm256_set1_epi8(3);
    const __m256i dealt = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i v = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), dealt);
    const __m256i first = _mm256_and_si256(_mm256_srli_epi16(v, 6), twoBits);
    const __m256i second = _mm256_and_si256(_mm256_srli_epi16(v, 4), twoBits);
    const __m256i third = _mm256_and_si256(_mm256_srli_epi16(v, 2), twoBits);
    const __m256i fourth = _mm256_and_si256(v, twoBits);
    const __m256i low12 = _mm256_unpacklo_epi8(first, second);
    const __m256i high12 = _mm256_unpackhi_epi8(first, second);
    const __m256i low34 = _mm256_unpacklo_epi8(third, fourth);
    const __m256i high34 = _mm256_unpackhi_epi8(third, fourth);
    auto* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_unpacklo_epi16(low12, low34));        // groups 0, 1
    _mm256_storeu_si256(o + 1, _mm256_unpackhi_epi16(low12, low34));    // groups 2, 3
    _mm256_storeu_si256(o + 2, _mm256_unpacklo_epi16(high12, high34));  // groups 4, 5
    _mm256_storeu_si256(o + 3, _mm256_unpackhi_epi16(high12, high34));  // groups 6, 7
}

// A step of expandRunAvx2. It carries the target too, so that expand32 is
// inlined into it.
struct ExpandStep {
    const std::uint8_t* in;
    std::uint8_t* out;
    [[gnu::target("avx2")]] void operator()(std::size_t i) const { expand32(in + i, out + 4 * i); }
};

// `count` >= 32.
[[gnu::target("avx2")]] void expandRunAvx2(const std::uint8_t* in, std::size_t count,
                                           std::uint8_t* out)
{
    forStepsEndingAtEnd(count, std::size_t{32}, ExpandStep{in, out});
}

// Sixteen nibbles from 32 pixels, one a 16-bit lane: a multiply-add joins
// the two pixels of a lane as first * 4 + second.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i nibbles(const std::uint8_t* p)
{
    const __m256i twoBits = _mm256_set1_epi8(3);
    const __m256i pairOfPixels = _mm256_set1_epi16(0x0104);  // 4 for the first, 1 for the second
    const __m256i v =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), twoBits);
    return _mm256_maddubs_epi16(v, pairOfPixels);
}

// 128 pixels to 32 data bytes: the nibbles packed to bytes are joined the
// same way as first * 16 + second. Packing works within each 16-byte half,
// which leaves the 4-byte groups of the result in the order 0 2 4 6 1 3 5 7;
// one permute restores it.
[[gnu::target("avx2"), gnu::always_inline]] inline void pack32(const std::uint8_t* p,
                                                               std::uint8_t* out)
{
    const __m256i pairOfNibbles = _mm256_set1_epi16(0x0110);  // 16 for the first, 1 for the second
    const __m256i groupOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i low =
        _mm256_maddubs_epi16(_mm256_packus_epi16(nibbles(p), nibbles(p + 32)), pairOfNibbles);
    const __m256i high =
        _mm256_maddubs_epi16(_mm256_packus_epi16(nibbles(p + 64), nibbles(p + 96)), pairOfNibbles);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), groupOrder));
}

// A step of packRunAvx2, with the target as ExpandStep.
struct PackStep {
    const std::uint8_t* pixels;
    std::uint8_t* out;
    [[gnu::target("avx2")]] void operator()(std::size_t i) const
    {
        pack32(pixels + 4 * i, out + i);
    }
};

// `count` >= 32.
[[gnu::target("avx2")]] void packRunAvx2(const std::uint8_t* pixels, std::size_t count,
                                         std::uint8_t* out)
{
    forStepsEndingAtEnd(count, std::size_t{32}, PackStep{pixels, out});
}
#endif

// Four pixels for each of `count` data bytes.
void expandBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
#if defined(QUILLFAX_HAVE_AVX2_PATHS)
    if (count >= 32 && useAvx2Forms()) {
        expandRunAvx2(in, count, out);
        return;
    }
#endif
#if defined(__SSE2__)
    if (count >= 16) {
        forStepsEndingAtEnd(count, std::size_t{16},
                            [&](std::size_t i) { expand16(in + i, out + 4 * i); });
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixels = pixelsOfByte(in[i]);
        std::memcpy(out + 4 * i, &pixels, 4);
    }
}

// One data byte for each four of `count` x 4 pixels.
void packBytes(const std::uint8_t* pixels, std::size_t count, std::uint8_t* out)
{
#if defined(QUILLFAX_HAVE_AVX2_PATHS)
    if (count >= 32 && useAvx2Forms()) {
        packRunAvx2(pixels, count, out);
        return;
    }
#endif
#if defined(__SSE2__)
    if (count >= 16) {
        forStepsEndingAtEnd(count, std::size_t{16},
                            [&](std::size_t i) { pack16(pixels + 4 * i, out + i); });
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t four = 0;
        std::memcpy(&four, pixels + 4 * i, 4);
        out[i] = byteOfPixels(four);
    }
}

void readHeader(std::span<const std::uint8_t> data, Ttipofont1& font)
{
    font.height = data[0];
    font.maxWidth = data[1];
    std::copy_n(data.begin() + kWidthTable, kGlyphSlots, font.widths.begin());
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        font.offsets[i] = readU16LE(data, kFfOffsetTable + 2 * i);
    }
}

// Glyph `index`'s record with an unset pixel array from `pixelMemory`, once
// its rows are known to lie within the data.
void prepareGlyph(std::span<const std::uint8_t> data, int index, int width, int height,
                  std::size_t offset, const PoolAllocator& pixelMemory, TLetter& letter)
{
    const std::size_t size = glyphDataSize(width, height);
    if (size > 0 && offset + size > data.size()) {  // no rows, nothing to reach
        throw UserError(ErrorKind::Damaged, "the rows of glyph " + std::to_string(index) +
                                                " reach past the end of the font data");
    }
    letter.present = 1;
    letter.width = static_cast<std::uint8_t>(width);
    letter.height = static_cast<std::uint8_t>(height);
    letter.pixels = PooledBuffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 pixelMemory);
}

// The rows at `in` into the `width` x `height` pixels at `out`.
void expandGlyph(const std::uint8_t* in, int width, int height, std::uint8_t* out)
{
    const std::size_t stride = glyphDataSize(width, 1);
    const auto wholeBytes = static_cast<std::size_t>(width / 4);
    const auto rest = static_cast<std::size_t>(width % 4);
    if (rest == 0) {
        // Rows of whole bytes: in the data and in the pixels the rows follow
        // each other without a gap, so the glyph is one run of bytes.
        expandBytes(in, glyphDataSize(width, height), out);
        return;
    }
    int y = 0;
    if (width >= 4) {
        // Every row but the last is expanded whole, its last byte included:
        // the byte's unused pairs (three at most) land on the first pixels of
        // the next row, which has at least four and is written after.
        for (; y + 1 < height; ++y, in += stride, out += width) {
            expandBytes(in, stride, out);
        }
    }
    for (; y < height; ++y, in += stride, out += width) {
        expandBytes(in, wholeBytes, out);
        // The last byte's unused pairs are skipped. Pixel by pixel: a copy
        // of a length known only here would be a library call every row.
        const std::uint32_t last = pixelsOfByte(in[wholeBytes]);
        for (std::size_t k = 0; k < rest; ++k) {
            out[4 * wholeBytes + k] = static_cast<std::uint8_t>(last >> (8 * k));
        }
    }
}

// One row: four pixels a byte, the first in the top bits; the unused pairs
// at the end of the last byte are 0. Only a pixel's low two bits are stored.
std::uint8_t* packRow(const std::uint8_t* pixels, int width, std::uint8_t* out)
{
    const auto wholeBytes = static_cast<std::size_t>(width / 4);
    packBytes(pixels, wholeBytes, out);
    out += wholeBytes;
    const auto rest = static_cast<std::size_t>(width % 4);
    if (rest > 0) {
        std::uint32_t four = 0;  // pixels past the row stay 0
        for (std::size_t k = 0; k < rest; ++k) {
            four |= static_cast<std::uint32_t>(pixels[4 * wholeBytes + k]) << (8 * k);
        }
        *out++ = byteOfPixels(four);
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
    // One allocation for the pixels of every glyph: 128 heap blocks of up to
    // 64 KB each cost more than expanding the pixels into them.
    std::size_t pixelCount = 0;
    for (const std::uint8_t width : font.widths) {
        pixelCount += static_cast<std::size_t>(width) * font.height;
    }
    const PoolAllocator pixelMemory(pixelCount, kGlyphSlots);
    // Every record first, then the pixels.
    for (int i = 0; i < kGlyphSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int width = font.widths[slot];
        if (width == 0) {
            continue;  // absent: the default record
        }
        prepareGlyph(data, i, width, font.height, font.offsets[slot], pixelMemory,
                     font.letters[slot]);
        font.maxWidth = std::max(font.maxWidth, font.widths[slot]);
    }
    for (std::size_t slot = 0; slot < kGlyphSlots; ++slot) {
        TLetter& letter = font.letters[slot];
        if (!letter.pixels.empty()) {  // no rows: the offset may point anywhere
            expandGlyph(data.data() + font.offsets[slot], letter.width, letter.height,
                        letter.pixels.data());
        }
    }
    return font;
}

void requireFfAddressable(std::span<const std::uint8_t> widths, int height)
{
    std::size_t position = kFfHeaderSize;
    for (std::size_t slot = 0; slot < widths.size(); ++slot) {
        if (widths[slot] > 0 && position > kFfMaxOffset) {
            throw UserError(ErrorKind::TooLarge, tooLargeMessage(static_cast<int>(slot), position));
        }
        position += glyphDataSize(widths[slot], height);
    }
}

ByteBuffer encodeFf(const Ttipofont1& font)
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

    // Every byte is written below: the header field by field, then each
    // glyph's rows back to back up to `position`.
    ByteBuffer out(position);
    out[0] = font.height;
    out[1] = maxWidth;
    std::copy(font.widths.begin(), font.widths.end(), out.begin() + kWidthTable);
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        storeU16LE(out, kFfOffsetTable + 2 * i, offsets[i]);
    }

    std::uint8_t* glyphBytes = out.data() + kFfHeaderSize;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int width = font.widths[slot];
        const std::uint8_t* pixels = font.letters[slot].pixels.data();
        if (width > 0 && width % 4 == 0) {
            // Whole bytes: the rows follow each other without a gap in the
            // pixels and in the data, so the glyph packs as one run.
            const std::size_t bytes = glyphDataSize(width, height);
            packBytes(pixels, bytes, glyphBytes);
            glyphBytes += bytes;
            continue;
        }
        for (int y = 0; y < height && width > 0; ++y) {
            glyphBytes = packRow(pixels + pixelIndex(width, 0, y), width, glyphBytes);
        }
    }
    return out;
}

}  // namespace quillfax
