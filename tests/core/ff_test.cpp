#include "font/Ff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "base/UserError.h"
#include "font/GlyphOps.h"
#include "tests/support/TestFonts.h"

namespace quillfax {
namespace {

using test::glyphRows;
using test::makeFont;
using test::twoGlyphFont;
using test::twoGlyphFontBytes;
using Bytes = quillfax::ByteBuffer;

constexpr std::size_t kGlyphData = kFfHeaderSize;

std::uint16_t offsetIn(const Bytes& ff, std::size_t glyph)
{
    return readU16LE(ff, kFfOffsetTable + 2 * glyph);
}

void setOffset(Bytes& ff, std::size_t glyph, std::uint16_t offset)
{
    storeU16LE(ff, kFfOffsetTable + 2 * glyph, offset);
}

Bytes glyphDataOf(const Bytes& ff) { return {ff.begin() + kGlyphData, ff.end()}; }

// --- The two-glyph font: height 2, glyph 0 3 wide, glyph 2 5 wide.

TEST(FfTwoGlyphFont, EncodesToTheKnown392Bytes)
{
    Ttipofont1 font = twoGlyphFont();
    font.maxWidth = 2;  // below the widest glyph: the file gets 5, the model keeps 2
    const Ttipofont1 before = font;

    const Bytes ff = encodeFf(font);

    ASSERT_EQ(ff.size(), 392u);
    EXPECT_EQ(ff, twoGlyphFontBytes());
    EXPECT_EQ(ff[0], 2);
    EXPECT_EQ(ff[1], 5);
    EXPECT_EQ((Bytes{ff[2], ff[3], ff[4], ff[5]}), (Bytes{3, 0, 5, 0}));
    EXPECT_EQ(offsetIn(ff, 0), 386);
    EXPECT_EQ(offsetIn(ff, 1), 388);
    EXPECT_EQ(offsetIn(ff, 2), 388);
    for (std::size_t i = 3; i < kGlyphSlots; ++i) {
        EXPECT_EQ(offsetIn(ff, i), 392) << "glyph " << i;
    }
    EXPECT_EQ(glyphDataOf(ff), (Bytes{0x6C, 0x34, 0x55, 0x80, 0xC0, 0x40}));
    EXPECT_EQ(font, before);
}

TEST(FfTwoGlyphFont, DecodesAndEncodesBackToTheSameBytes)
{
    const Ttipofont1 font = decodeFf(twoGlyphFontBytes());

    EXPECT_EQ(font, twoGlyphFont());
    EXPECT_EQ(glyphRows(font.letters[0]), (std::vector<std::string>{"123", "031"}));
    EXPECT_EQ(glyphRows(font.letters[2]), (std::vector<std::string>{"11112", "30001"}));
    EXPECT_EQ(font.glyphCount, 128);
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        if (i != 0 && i != 2) {
            EXPECT_EQ(font.letters[i], TLetter{}) << "glyph " << i << " should be absent";
        }
    }
    EXPECT_EQ(encodeFf(font), twoGlyphFontBytes());
}

// --- Header-only fonts.

TEST(FfEncode, FontWithoutGlyphDataIsTheHeaderAlone)
{
    Ttipofont1 allAbsent = makeFont(7, {});
    allAbsent.offsets.fill(1234);  // whatever the last load left
    const Bytes ff = encodeFf(allAbsent);
    ASSERT_EQ(ff.size(), 386u);
    EXPECT_EQ(ff[0], 7);
    for (std::size_t i = 0; i < kGlyphSlots; ++i) {
        EXPECT_EQ(offsetIn(ff, i), 386) << "glyph " << i;
    }

    // Before any load (glyph count 0) only offset 0 is set; the rest is the model's.
    Ttipofont1 unloaded;
    unloaded.offsets.fill(77);
    const Bytes header = encodeFf(unloaded);
    ASSERT_EQ(header.size(), 386u);
    EXPECT_EQ(offsetIn(header, 0), 386);
    EXPECT_EQ(offsetIn(header, 1), 77);
    EXPECT_EQ(offsetIn(header, 127), 77);
}

// --- Row layout: every row starts on a fresh byte; unused pairs are written as 0.

struct RowCase {
    int width;
    Bytes rowBytes;  // one row of pixels all 3
};

class FfRowLayout : public testing::TestWithParam<RowCase> {};

TEST_P(FfRowLayout, PacksARowIntoWholeBytes)
{
    const RowCase& c = GetParam();
    Ttipofont1 font = makeFont(2, {c.width});
    font.letters[0].pixels.assign(font.letters[0].pixels.size(), 3);

    const Bytes ff = encodeFf(font);

    Bytes twoRows = c.rowBytes;
    twoRows.insert(twoRows.end(), c.rowBytes.begin(), c.rowBytes.end());
    EXPECT_EQ(glyphDataOf(ff), twoRows);
    EXPECT_EQ(decodeFf(ff).letters[0], font.letters[0]);
}

INSTANTIATE_TEST_SUITE_P(Widths, FfRowLayout,
                         testing::Values(RowCase{1, {0xC0}}, RowCase{3, {0xFC}}, RowCase{4, {0xFF}},
                                         RowCase{5, {0xFF, 0xC0}}, RowCase{8, {0xFF, 0xFF}},
                                         RowCase{9, {0xFF, 0xFF, 0xC0}}),
                         [](const auto& p) { return "Width" + std::to_string(p.param.width); });

TEST(FfDecode, IgnoresUnusedBitPairsAndEncodesThemAsZero)
{
    Bytes ff = twoGlyphFontBytes();
    ff[kGlyphData + 0] |= 0x03;  // glyph 0, width 3: the fourth pair is unused
    ff[kGlyphData + 1] |= 0x03;
    ff[kGlyphData + 3] |= 0x3F;  // glyph 2, width 5: six bits of its second byte
    ff[kGlyphData + 5] |= 0x3F;

    const Ttipofont1 font = decodeFf(ff);

    EXPECT_EQ(font, twoGlyphFont());
    EXPECT_EQ(encodeFf(font), twoGlyphFontBytes());
}

// --- Placement: the decoder uses each offset by itself.

TEST(FfDecode, SharedOffsetsGiveEqualGlyphsThatEncodeAsSeparateCopies)
{
    Bytes ff = twoGlyphFontBytes();
    ff[2 + 1] = 3;          // glyph 1 as wide as glyph 0 ...
    setOffset(ff, 1, 386);  // ... reading the same bytes

    const Ttipofont1 font = decodeFf(ff);
    EXPECT_EQ(font.letters[1], font.letters[0]);

    const Bytes again = encodeFf(font);
    EXPECT_EQ(again.size(), 394u);
    EXPECT_EQ(offsetIn(again, 1), 388);
    EXPECT_EQ(offsetIn(again, 2), 390);
    EXPECT_EQ(glyphDataOf(again), (Bytes{0x6C, 0x34, 0x6C, 0x34, 0x55, 0x80, 0xC0, 0x40}));
}

TEST(FfDecode, AcceptsUnorderedDataWithGapsAndIgnoresOffsetsOfAbsentGlyphs)
{
    // Glyph 2 first, two stray bytes, then glyph 0; glyph 5 absent with a wild offset.
    Bytes ff(kGlyphData, 0);
    ff[0] = 2;
    ff[2 + 0] = 3;
    ff[2 + 2] = 5;
    setOffset(ff, 0, 392);
    setOffset(ff, 2, 386);
    setOffset(ff, 5, 0xFFFF);
    ff.insert(ff.end(), {0x55, 0x80, 0xC0, 0x40, 0xEE, 0xEE, 0x6C, 0x34});

    const Ttipofont1 font = decodeFf(ff);

    EXPECT_EQ(font.letters[0], twoGlyphFont().letters[0]);
    EXPECT_EQ(font.letters[2], twoGlyphFont().letters[2]);
    EXPECT_EQ(font.letters[5], TLetter{});
    EXPECT_EQ(encodeFf(font), twoGlyphFontBytes());
}

TEST(FfDecode, RaisesAMaxWidthBelowTheWidestGlyphOnly)
{
    struct Case {
        std::uint8_t headerMaxWidth;
        std::uint8_t loaded;
    };
    for (const Case c : {Case{0, 5}, Case{4, 5}, Case{5, 5}, Case{9, 9}}) {
        SCOPED_TRACE(testing::Message() << "header max width " << int{c.headerMaxWidth});
        Bytes ff = twoGlyphFontBytes();
        ff[1] = c.headerMaxWidth;
        const Ttipofont1 font = decodeFf(ff);
        EXPECT_EQ(font.maxWidth, c.loaded);
        EXPECT_EQ(encodeFf(font)[1], c.loaded);
    }
}

TEST(FfDecode, FontHeightZeroGivesPresentGlyphsWithoutPixels)
{
    Bytes ff(kGlyphData, 0);
    ff[2 + 4] = 6;
    setOffset(ff, 4, 0xFFFF);  // nothing is read, so no offset is out of reach

    const Ttipofont1 font = decodeFf(ff);

    const TLetter& glyph = font.letters[4];
    EXPECT_EQ(glyph.present, 1);
    EXPECT_EQ(glyph.width, 6);
    EXPECT_EQ(glyph.height, 0);
    EXPECT_TRUE(glyph.pixels.empty());
    EXPECT_EQ(font.glyphCount, 128);
}

TEST(FfRoundTrip, DecodingTheEncodingGivesTheFontBack)
{
    std::vector<int> mixed;
    for (int i = 0; i < 128; ++i) {
        mixed.push_back(i % 7 == 0 ? 0 : i % 23 + 1);
    }
    const std::vector<std::pair<std::string, Ttipofont1>> fonts = {
        {"uniform 16 x 8", test::makeUniformFont(16, 8)},
        {"mixed widths", makeFont(11, mixed)},
        {"widest glyphs", makeFont(3, {255, 0, 255})},
        {"height 255", makeFont(255, {1, 2, 3, 4, 5})},
        {"height 0", makeFont(0, {3, 0, 9})},
    };
    for (const auto& [name, font] : fonts) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeFf(encodeFf(font)), font);
    }
}

// A decoded font's glyphs share one allocation; each must still change alone.
TEST(FfDecode, GlyphsOfADecodedFontChangeEachOnItsOwn)
{
    const Ttipofont1 original = makeFont(3, {2, 3, 4, 5});
    Ttipofont1 font = decodeFf(encodeFf(original));
    const auto untouchedBut = [&](std::initializer_list<int> changed) {
        for (int i = 0; i < 4; ++i) {
            if (std::find(changed.begin(), changed.end(), i) == changed.end()) {
                EXPECT_EQ(glyphAt(font, i), glyphAt(original, i)) << "glyph " << i;
            }
        }
    };

    ASSERT_TRUE(setGlyphWidth(font, 1, 9));  // wider than its share
    std::vector<std::string> widened = glyphRows(original.letters[1]);
    for (std::string& row : widened) {
        row += "000000";
    }
    EXPECT_EQ(glyphRows(font.letters[1]), widened);
    untouchedBut({1});

    ASSERT_TRUE(setGlyphWidth(font, 2, 1));
    font.letters[2].pixels[0] = 3;
    untouchedBut({1, 2});

    copyGlyph(font, 3, 0);
    font.letters[3].pixels[0] = 0;
    EXPECT_EQ(font.letters[0], original.letters[3]);

    const Ttipofont1 copy = font;
    font.letters[0].pixels[1] = static_cast<std::uint8_t>((font.letters[0].pixels[1] + 1) % 4);
    EXPECT_NE(copy.letters[0], font.letters[0]);
    EXPECT_EQ(copy.letters[0], original.letters[3]);
}

// --- Damaged data.

struct DamagedCase {
    std::string name;
    Bytes data;
    std::string message;
};

Bytes twoGlyphFontWith(void (*change)(Bytes&))
{
    Bytes ff = twoGlyphFontBytes();
    change(ff);
    return ff;
}

class FfDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(FfDamaged, IsRefusedWithAClearMessage)
{
    const DamagedCase& c = GetParam();
    try {
        decodeFf(c.data);
        FAIL() << "decoded without an error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Damaged);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

const std::string kShortHeader = "the font data is shorter than its 386-byte header";

INSTANTIATE_TEST_SUITE_P(
    Inputs, FfDamaged,
    testing::Values(DamagedCase{"Empty", {}, kShortHeader},
                    DamagedCase{"OneByteShortOfTheHeader", Bytes(385, 0), kShortHeader},
                    DamagedCase{"LastRowCutShort",
                                twoGlyphFontWith([](Bytes& ff) { ff.pop_back(); }),
                                "the rows of glyph 2 reach past the end of the font data"},
                    DamagedCase{"OffsetAtTheEnd",
                                twoGlyphFontWith([](Bytes& ff) { setOffset(ff, 0, 392); }),
                                "the rows of glyph 0 reach past the end of the font data"},
                    DamagedCase{"OffsetFarPastTheEnd", twoGlyphFontWith([](Bytes& ff) {
                                    ff[2 + 12] = 1;
                                    setOffset(ff, 12, 0xFFFF);
                                }),
                                "the rows of glyph 12 reach past the end of the font data"},
                    DamagedCase{"HeaderOnlyWithAWidth",
                                [] {
                                    Bytes ff(kGlyphData, 0);
                                    ff[0] = 1;
                                    ff[2 + 127] = 1;
                                    setOffset(ff, 127, 386);
                                    return ff;
                                }(),
                                "the rows of glyph 127 reach past the end of the font data"}),
    [](const auto& p) { return p.param.name; });

// --- Fonts too large for 16-bit offsets.

// Height 227 and glyphs of 64, 64, 64, 64 and 31 bytes a row put glyph 5 at
// exactly 386 + 227 * 287 = 65,535, the last position an offset can hold.
Ttipofont1 fontWithGlyph5At65535(int widthOfGlyph4)
{
    return makeFont(227, {255, 255, 255, 255, widthOfGlyph4, 1});
}

TEST(FfEncode, GlyphBeginningAtTheLastAddressableByteIsStored)
{
    const Ttipofont1 font = fontWithGlyph5At65535(124);
    const Bytes ff = encodeFf(font);
    EXPECT_EQ(offsetIn(ff, 5), 65535);
    EXPECT_EQ(ff.size(), 65535u + 227u);
    EXPECT_EQ(decodeFf(ff), font);
}

TEST(FfEncode, GlyphBeginningPastTheLastAddressableByteIsRefused)
{
    const Ttipofont1 font = fontWithGlyph5At65535(125);  // one byte a row more
    try {
        encodeFf(font);
        FAIL() << "encoded a font whose glyph 5 begins at 65,762";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::TooLarge);
        const std::string message = e.what();
        EXPECT_NE(message.find("too large"), std::string::npos) << message;
        EXPECT_NE(message.find("glyph 5 "), std::string::npos) << message;
        EXPECT_NE(message.find("65762"), std::string::npos) << message;
    }
}

TEST(FfEncode, GlyphsWithoutDataPastTheLastAddressableByteAreStored)
{
    // Glyph 4 ends at 65,762; glyphs 5 onwards have no data and need no offset.
    const Ttipofont1 font = makeFont(227, {255, 255, 255, 255, 125});
    const Bytes ff = encodeFf(font);
    EXPECT_EQ(ff.size(), 65762u);
    EXPECT_EQ(decodeFf(ff).letters, font.letters);
}

TEST(FfEncode, GlyphWithFewerPixelsThanItsWidthTimesTheHeightIsAProgrammingError)
{
    Ttipofont1 font = makeFont(4, {3, 3});
    font.letters[1].pixels.pop_back();
    EXPECT_THROW(encodeFf(font), std::logic_error);
}

// --- Against a plain reference: one pixel at a time, as the format reads.

// Pixel x of a row lies in byte x / 4, the first pixel in bits 7 and 6.
std::uint8_t referencePixel(const Bytes& ff, std::size_t rowStart, int x)
{
    const auto at = static_cast<std::size_t>(x);
    return static_cast<std::uint8_t>((ff[rowStart + at / 4] >> (6 - 2 * (at % 4))) & 3);
}

// The widths cover whole-byte rows and rows with a partial last byte, glyph
// data shorter and longer than the vector steps (16 and 32 bytes), and rows longer
// than a step; the pixel bytes carry high bits that only the low two of
// which may be stored.
TEST(FfCodecs, SameAsPlainReferenceForEveryWidth)
{
    std::mt19937 rng(11);
    for (int height : {1, 3, 17}) {
        std::vector<int> widths;
        for (int w = 1; w <= 72; ++w) {
            widths.push_back(w);
        }
        widths.insert(widths.end(), {127, 128, 129, 255});
        Ttipofont1 font = makeFont(height, widths);
        for (auto& letter : font.letters) {
            for (auto& pixel : letter.pixels) {
                pixel = static_cast<std::uint8_t>(rng());
            }
        }
        const Bytes ff = encodeFf(font);
        const Ttipofont1 decoded = decodeFf(ff);
        for (std::size_t g = 0; g < widths.size(); ++g) {
            const int w = widths[g];
            const std::size_t stride = (static_cast<std::size_t>(w) + 3) / 4;
            const TLetter& letter = font.letters[g];
            const TLetter& back = decoded.letters[g];
            ASSERT_EQ(back.pixels.size(), letter.pixels.size()) << "width " << w;
            for (int y = 0; y < height; ++y) {
                const std::size_t rowStart = offsetIn(ff, g) + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t pixel = letter.pixels[pixelIndex(w, x, y)];
                    ASSERT_EQ(referencePixel(ff, rowStart, x), pixel & 3)
                        << "encoded width " << w << " at " << x << "," << y;
                    ASSERT_EQ(back.pixels[pixelIndex(w, x, y)], pixel & 3)
                        << "decoded width " << w << " at " << x << "," << y;
                }
                // The unused pairs of the last byte are written as 0.
                for (std::size_t x = static_cast<std::size_t>(w); x < 4 * stride; ++x) {
                    ASSERT_EQ(referencePixel(ff, rowStart, static_cast<int>(x)), 0)
                        << "width " << w << " padding at " << x;
                }
            }
        }
    }
}

// FF data as a file may hold it: every byte random, so the unused pairs at
// the end of a row are not 0 either. The glyphs of `widths` from slot
// `firstSlot` on, back to back; the other slots are absent.
Bytes randomFfData(int height, const std::vector<int>& widths, std::size_t firstSlot,
                   std::mt19937& rng)
{
    Bytes ff(kFfHeaderSize, 0);
    ff[0] = static_cast<std::uint8_t>(height);
    ff[1] = static_cast<std::uint8_t>(*std::max_element(widths.begin(), widths.end()));
    std::size_t position = kFfHeaderSize;
    for (std::size_t slot = 0; slot < kGlyphSlots; ++slot) {
        setOffset(ff, slot, static_cast<std::uint16_t>(position));
        if (slot >= firstSlot && slot - firstSlot < widths.size()) {
            const int w = widths[slot - firstSlot];
            ff[2 + slot] = static_cast<std::uint8_t>(w);
            position += (static_cast<std::size_t>(w) + 3) / 4 * static_cast<std::size_t>(height);
        }
    }
    ff.resize(position);
    for (std::size_t i = kFfHeaderSize; i < ff.size(); ++i) {
        ff[i] = static_cast<std::uint8_t>(rng());
    }
    return ff;
}

struct SpareBitsLayout {
    std::string name;
    // Groups of widths, each decoded as one font.
    std::vector<std::vector<int>> fonts;
    std::size_t firstSlot;
};

std::vector<int> widthsFromTo(int first, int last)
{
    std::vector<int> widths;
    for (int w = first; w <= last; ++w) {
        widths.push_back(w);
    }
    return widths;
}

class FfSpareBits : public testing::TestWithParam<SpareBitsLayout> {};

// Rows expanded whole put their last byte's unused pairs on pixels of the
// next row, which must be written after; the last row must skip them. Every
// width, vector steps and plain ones (the plain-forms run of this suite),
// against the pixel-by-pixel reference.
TEST_P(FfSpareBits, RandomUnusedPairsNeverShowInThePixels)
{
    const SpareBitsLayout& layout = GetParam();
    std::mt19937 rng(29);
    for (int height : {1, 2, 7}) {
        for (const std::vector<int>& widths : layout.fonts) {
            const Bytes ff = randomFfData(height, widths, layout.firstSlot, rng);
            const Ttipofont1 decoded = decodeFf(ff);
            for (std::size_t k = 0; k < widths.size(); ++k) {
                const std::size_t slot = layout.firstSlot + k;
                const int w = widths[k];
                const std::size_t stride = (static_cast<std::size_t>(w) + 3) / 4;
                const TLetter& letter = decoded.letters[slot];
                ASSERT_EQ(letter.pixels.size(), static_cast<std::size_t>(w * height))
                    << "width " << w;
                for (int y = 0; y < height; ++y) {
                    const std::size_t rowStart =
                        offsetIn(ff, slot) + static_cast<std::size_t>(y) * stride;
                    for (int x = 0; x < w; ++x) {
                        ASSERT_EQ(letter.pixels[pixelIndex(w, x, y)],
                                  referencePixel(ff, rowStart, x))
                            << "width " << w << " height " << height << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

std::vector<std::vector<int>> eachWidthAlone()
{
    std::vector<std::vector<int>> fonts;
    for (int w = 1; w <= 255; ++w) {
        fonts.push_back({w});
    }
    return fonts;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FfSpareBits,
    testing::Values(
        // Each glyph followed by the next in the pixel memory.
        SpareBitsLayout{"EveryWidthBackToBack", {widthsFromTo(1, 128), widthsFromTo(129, 255)}, 0},
        // The glyph's pixels end the pixel memory: nothing follows to hide an
        // overrun.
        SpareBitsLayout{"EveryWidthAsTheLastGlyph", eachWidthAlone(), kGlyphSlots - 1}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace quillfax
