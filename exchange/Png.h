#pragma once
// Palette pictures as PNG files, through libspng.
//
// encodeIndexedPng writes an indexed-colour PNG with the given palette (at
// most 256 colours) at the smallest depth that holds it: 1, 2, 4 or 8 bits a
// pixel. Each (keyword, text) pair becomes a tEXt chunk.
//
// PngReader reads a PNG held in memory: the constructor checks the signature
// and the header, match() decodes the pixels and gives each the index of its
// colour in a palette:
//   - an indexed PNG whose palette begins with the given colours is matched by
//     palette index, so that an editor which keeps the palette keeps the meaning;
//   - anything else (another palette, RGB, grey, with or without alpha, 16 bits
//     a channel) by exact colour, fully opaque.
// Pixels that match nothing are kNoColour; the first of them, row by row, is
// reported. Errors are UserErrors `Cannot import "FILE": ...`: not a PNG, a
// damaged PNG, a picture larger than the reader's limits.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct spng_ctx;

namespace quillfax {

inline constexpr std::uint8_t kNoColour = 0xFF;

// Frees a libspng context, encoder or decoder.
struct SpngContextDeleter {
    void operator()(spng_ctx* context) const;
};

// A picture of palette indices, row by row from the top.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
};

using PngTexts = std::vector<std::pair<std::string, std::string>>;

// Palette colours are 0xRRGGBB. A picture of another size than width x height,
// an index outside the palette or an empty palette is std::invalid_argument.
std::vector<std::uint8_t> encodeIndexedPng(const IndexedPicture& picture,
                                           std::span<const std::uint32_t> palette,
                                           const PngTexts& texts = {});

struct UnmatchedPixel {
    int x = 0;
    int y = 0;
    std::uint32_t rgba = 0;  // 0xRRGGBBAA as the picture has it
};

struct MatchedPicture {
    IndexedPicture picture;
    std::optional<UnmatchedPixel> firstUnmatched;
};

// "#RRGGBB", with the alpha appended when it is not fully opaque.
std::string describeRgba(std::uint32_t rgba);

class PngReader {
public:
    // Pictures wider or higher than the limits are refused before any pixel is decoded.
    PngReader(std::span<const std::uint8_t> file, const std::string& fileName, int maxWidth,
              int maxHeight);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    MatchedPicture match(std::span<const std::uint32_t> palette);

private:
    [[noreturn]] void fail(const std::string& what, int error) const;
    // The pixels in libspng's `format`, which must come to `expectedSize` bytes.
    std::vector<std::uint8_t> decoded(int format, std::size_t expectedSize);
    MatchedPicture matchByIndex(const std::vector<std::uint32_t>& filePalette,
                                std::size_t paletteSize);
    MatchedPicture matchByColour(std::span<const std::uint32_t> palette);

    std::unique_ptr<spng_ctx, SpngContextDeleter> context_;
    std::string fileName_;
    int width_ = 0;
    int height_ = 0;
    int bitDepth_ = 0;
    int colourType_ = 0;
};

}  // namespace quillfax
