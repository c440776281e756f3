// The placement of glyph bitmaps into cells, on glyphs of any metrics: each
// result keeps the model's invariants or is a UserError. Fit and Refuse lose
// no ink and give each glyph at least its advance; Clip gives each glyph its
// advance exactly and the font its ascent + descent.
//
// Input: byte 0 the overhang rule, bytes 1 and 2 the ascent and descent
// (signed), then glyphs of six bytes each (code, advance, left and top signed,
// width and rows up to 23) followed by their pixels, one byte each.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/UserError.h"
#include "exchange/GlyphPlacement.h"
#include "fuzz/FuzzModel.h"

namespace {

using quillfax::Overhang;
using quillfax::SourceGlyph;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int signedByte() { return static_cast<std::int8_t>(byte()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

long long inkOf(const std::vector<std::uint8_t>& pixels)
{
    return std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p != 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    constexpr Overhang kOverhangs[] = {Overhang::Fit, Overhang::Clip, Overhang::Refuse};
    const Overhang overhang = kOverhangs[in.byte() % 3];
    quillfax::SourceMetrics metrics;
    metrics.ascent = in.signedByte();
    metrics.descent = in.signedByte();
    std::vector<SourceGlyph> glyphs;
    std::array<bool, quillfax::kGlyphSlots> taken{};
    long long sourceInk = 0;
    while (in.more()) {
        SourceGlyph glyph;
        glyph.code = 1 + in.byte() % quillfax::kGlyphSlots;
        glyph.name = "glyph " + std::to_string(glyph.code);
        glyph.advance = in.signedByte();
        glyph.left = in.signedByte();
        glyph.top = in.signedByte();
        glyph.width = in.byte() % 24;
        glyph.rows = in.byte() % 24;
        glyph.pixels.resize(static_cast<std::size_t>(glyph.width * glyph.rows));
        for (std::uint8_t& pixel : glyph.pixels) {
            pixel = in.byte() % 4;
        }
        bool& seen = taken[static_cast<std::size_t>(glyph.code - 1)];
        if (!seen) {
            seen = true;
            sourceInk += inkOf(glyph.pixels);
            glyphs.push_back(std::move(glyph));
        }
    }
    try {
        const quillfax::Placement placed = quillfax::placeGlyphs(glyphs, metrics, overhang, "fuzz");
        quillfax::fuzz::requireModelInvariants(placed.font);
        long long placedInk = 0;
        for (const quillfax::TLetter& letter : placed.font.letters) {
            placedInk += std::count_if(letter.pixels.begin(), letter.pixels.end(),
                                       [](std::uint8_t p) { return p != 0; });
        }
        for (const SourceGlyph& glyph : glyphs) {
            const int width = placed.font.widths[static_cast<std::size_t>(glyph.code - 1)];
            if (overhang == Overhang::Clip ? width != glyph.advance : width < glyph.advance) {
                std::abort();
            }
        }
        if (overhang == Overhang::Clip) {
            if (placed.font.height != metrics.ascent + metrics.descent ||
                placedInk + placed.clippedPixels != sourceInk) {
                std::abort();
            }
        } else if (placedInk != sourceInk || placed.clippedPixels != 0) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
