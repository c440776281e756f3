/*
 * Builds fonts and glyphs in memory and turns them into files for tests. makeFont and twoGlyphFont
 * set the widths first and lay out the offsets last, since each offset depends on the widths
 * before it. To reach the disk, a font is encoded to FF bytes, packed in a container and written
 * whole. twoGlyphFontBytes spells its bytes out by hand without calling the encoder, so the two
 * can be compared.
 */
#include "tests/support/TestFonts.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "font/Ff.h"
#include "pack/Madspack.h"

namespace quillfax::test {

namespace {

// Records the width in the font's table and only ever raises maxWidth, so glyphs may be set in any
// order.
void setWidth(Ttipofont1& font, int glyph, int width)
{
    font.widths[static_cast<std::size_t>(glyph)] = static_cast<std::uint8_t>(width);
    font.maxWidth = std::max(font.maxWidth, static_cast<std::uint8_t>(width));
}

// Offsets as the encoder writes them: glyph data in index order, no gaps.
void layOutOffsets(Ttipofont1& font)
{
    std::size_t position = kFfHeaderSize;
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        font.offsets[i] = static_cast<std::uint16_t>(position);
        // A glyph without data takes no room and shares its offset with the next one: in
        // twoGlyphFont, glyphs 1 and 2 both start at 388.
        position += glyphDataSize(font.widths[i], font.height);
    }
}

}  // namespace

std::uint8_t patternPixel(int glyph, int x, int y)
{
    // Glyph 0 at (1, 1) gives 0 + 1 + 3 + 1 = 5, and 5 % 4 is 1. Along row y the value steps by y
    // + 1 modulo 4, so rows are not just shifted copies.
    return static_cast<std::uint8_t>((glyph + x + 3 * y + x * y) % 4);
}

Ttipofont1 makeFont(int height, const std::vector<int>& widths)
{
    if (widths.size() > kGlyphSlots) {
        throw std::invalid_argument("a font has at most 128 glyphs");
    }
    Ttipofont1 font;
    font.height = static_cast<std::uint8_t>(height);
    font.glyphCount = kGlyphSlots;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int glyph = static_cast<int>(i);
        const int width = widths[i];
        if (width == 0) {
            continue;
        }
        setWidth(font, glyph, width);
        TLetter& letter = font.letters[i];
        letter.present = 1;
        letter.width = static_cast<std::uint8_t>(width);
        letter.height = font.height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                letter.pixels.push_back(patternPixel(glyph, x, y));
            }
        }
    }
    layOutOffsets(font);
    return font;
}

Ttipofont1 makeUniformFont(int height, int width)
{
    return makeFont(height, std::vector<int>(kGlyphSlots, width));
}

Ttipofont1 twoGlyphFont()
{
    Ttipofont1 font;
    font.height = 2;
    font.glyphCount = kGlyphSlots;
    font.letters[0] = letterFromRows({"123", "031"});
    font.letters[2] = letterFromRows({"11112", "30001"});
    setWidth(font, 0, 3);
    setWidth(font, 2, 5);
    layOutOffsets(font);
    return font;
}

ByteBuffer twoGlyphFontBytes()
{
    ByteBuffer bytes(392, 0);
    bytes[0] = 2;  // height
    bytes[1] = 5;  // max width
    bytes[2] = 3;  // width of glyph 0
    bytes[4] = 5;  // width of glyph 2
    // The header takes 2 + 128 + 256 = 386 bytes. Glyph 0 has two rows of one byte and ends at
    // 388; glyph 2 has two rows of two bytes and ends at 392, where all later glyphs point.
    const std::uint16_t offsets[] = {386, 388, 388};
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        const std::uint16_t offset = i < 3 ? offsets[i] : 392;
        bytes[130 + 2 * i] = static_cast<std::uint8_t>(offset & 0xFF);
        bytes[131 + 2 * i] = static_cast<std::uint8_t>(offset >> 8);
    }
    // Four pixels go in a byte, leftmost in the top bits, and each row is padded to a whole byte:
    // 1 2 3 is 01 10 11 00, or 0x6C, and 1 1 1 1 2 is 0x55 0x80.
    const std::uint8_t glyphData[] = {0x6C, 0x34, 0x55, 0x80, 0xC0, 0x40};
    std::copy(std::begin(glyphData), std::end(glyphData), bytes.begin() + 386);
    return bytes;
}

Ttipofont1 previewFont()
{
    Ttipofont1 font = makeFont(2, {});
    // A glyph's index is its character code less one: "A" is 65, so it sits at 64.
    font.letters[64] = letterFromRows({"12", "30"});
    font.widths[64] = 2;
    font.letters[97] = letterFromRows({"321", "010"});
    font.widths[97] = 3;
    // Set directly, because setWidth would give 3.
    font.maxWidth = 4;
    return font;
}

Ttipofont1 asSavedAndLoaded(const Ttipofont1& font) { return decodeFf(encodeFf(font)); }

TLetter letterFromRows(const std::vector<std::string>& rows)
{
    TLetter letter;
    letter.present = 1;
    letter.height = static_cast<std::uint8_t>(rows.size());
    letter.width = static_cast<std::uint8_t>(rows.empty() ? 0 : rows.front().size());
    for (const std::string& row : rows) {
        // The width was narrowed to a byte, so a first row of 256 digits gives width 0 and is
        // refused here too.
        if (row.size() != letter.width) {
            throw std::invalid_argument("every row of a glyph is as long as the first");
        }
        for (const char digit : row) {
            if (digit < '0' || digit > '3') {
                throw std::invalid_argument("a pixel is a digit 0 to 3");
            }
            letter.pixels.push_back(static_cast<std::uint8_t>(digit - '0'));
        }
    }
    return letter;
}

std::vector<std::string> glyphRows(const TLetter& letter)
{
    std::vector<std::string> rows;
    for (int y = 0; y < letter.height; ++y) {
        std::string row;
        for (int x = 0; x < letter.width; ++x) {
            row += static_cast<char>('0' + letter.pixels.at(pixelIndex(letter.width, x, y)));
        }
        rows.push_back(row);
    }
    return rows;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first pushes the buffered bytes out, so a failed write shows here instead of being
    // lost in the stream's destructor.
    if (!out.flush()) {
        throw std::runtime_error("cannot write the test file " + path);
    }
}

ByteBuffer readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the test file " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> fontFileBytes(const Ttipofont1& font)
{
    const ByteBuffer file = buildContainer(encodeFf(font));
    return {file.begin(), file.end()};
}

void writeContainerFile(const std::string& path, std::span<const std::uint8_t> unpacked)
{
    writeFileBytes(path, buildContainer(unpacked));
}

void writeFontFile(const std::string& path, const Ttipofont1& font)
{
    writeFileBytes(path, fontFileBytes(font));
}

}  // namespace quillfax::test
