/*
 * Writes pictures of palette indices as indexed PNGs and reads PNGs back into indices of a palette
 * the caller gives, both through libspng. encodeIndexedPng checks its input, packs the indices
 * into rows and returns the finished bytes. PngReader checks the signature and header when it is
 * constructed; match then decodes the pixels, by index where the file's palette begins with the
 * caller's and by colour otherwise. Pixels outside the palette do not stop the reading: they
 * become kNoColour, and the first one is reported with its place and colour. Damaged input ends in
 * an import error through fail.
 */
#include "exchange/Png.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/UserError.h"
#include "exchange/ImportError.h"

namespace quillfax {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};
// Far above any picture this program reads; the callers' limits are the real ones.
constexpr std::size_t kChunkSizeLimit = 16u << 20;
// Bounds what libspng may hold for all stored chunks together, 64 MiB, where the limit above
// bounds a single chunk at 16 MiB.
constexpr std::size_t kChunkCacheLimit = 64u << 20;

// The smallest bit depth PNG allows for an indexed picture of that many colours: 6 colours need 3
// bits, which PNG does not have, so they take 4.
int depthForColours(std::size_t colours)
{
    if (colours <= 2) {
        return 1;
    }
    if (colours <= 4) {
        return 2;
    }
    return colours <= 16 ? 4 : 8;
}

std::size_t rowBytes(int width, int depth)
{
    // PNG starts each row on a new byte, so the bits are rounded up: 5 pixels of 4 bits are 20
    // bits and take 3 bytes.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
}

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix)
{
    // The size is compared first, so a file shorter than the signature is never read past its end.
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

void checkEncoding(int error, const char* step)
{
    if (error != 0) {
        throw std::runtime_error(std::string("PNG encoding failed at ") + step + ": " +
                                 spng_strerror(error));
    }
}

std::vector<std::uint8_t> packRows(const IndexedPicture& picture, int depth)
{
    const std::size_t stride = rowBytes(picture.width, depth);
    // The rows must start as zeros, since pixels are ORed into them; the spare bits at the end of
    // a row stay 0.
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(depth);
            const std::uint8_t index =
                picture
                    .indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                             static_cast<std::size_t>(x)];
            // The leftmost pixel takes the top bits of a byte. At depth 4, pixel 2 starts at bit 8
            // and is shifted by 4 into the high half of byte 1, and pixel 3 is shifted by 0 into
            // the low half. An index wider than the depth would spill into its neighbour; the
            // caller has checked each against the palette.
            rows[static_cast<std::size_t>(y) * stride + bit / 8] |=
                static_cast<std::uint8_t>(index << (8 - depth - static_cast<int>(bit % 8)));
        }
    }
    return rows;
}

std::uint32_t rgbOf(const spng_plte_entry& entry)
{
    return (static_cast<std::uint32_t>(entry.red) << 16) |
           (static_cast<std::uint32_t>(entry.green) << 8) | entry.blue;
}

// Pixel x of a row of indices `depth` bits each, the first in the top bits.
unsigned indexAt(const std::uint8_t* row, int x, int depth)
{
    // The reverse of the packing in packRows: at depth 2, pixel 5 starts at bit 10, so it is byte
    // 1 shifted right by 4 and masked with 3.
    const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(depth);
    const auto shift = static_cast<unsigned>(8 - depth) - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1u);
}

// Rows of indices, one byte a pixel, those at or past `matched` as kNoColour.
class RowUnpacker {
public:
    RowUnpacker(int depth, unsigned matched) : depth_(depth), matched_(matched)
    {
        // Only depth 4 uses the table. With 6 matched colours, byte 0x25 becomes {2, 5} and byte
        // 0x72 becomes {kNoColour, 2}.
        if (depth == 4) {
            for (unsigned byte = 0; byte < 256; ++byte) {
                pairOf_[byte] = {keep(byte >> 4u), keep(byte & 0x0Fu)};
            }
        }
    }

    void operator()(const std::uint8_t* row, int width, std::uint8_t* out) const
    {
        if (depth_ == 8) {
            for (int x = 0; x < width; ++x) {
                out[x] = keep(row[x]);
            }
        } else if (depth_ == 4) {
            // Two pixels a byte, both looked up at once.
            const int pairs = width / 2;
            for (int i = 0; i < pairs; ++i) {
                std::memcpy(out + 2 * i, pairOf_[row[i]].data(), 2);
            }
            // An odd width leaves one pixel in the high half of the last byte; the low half is
            // padding and is not looked at.
            if (width % 2 != 0) {
                out[width - 1] = keep(row[pairs] >> 4u);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                out[x] = keep(indexAt(row, x, depth_));
            }
        }
    }

private:
    std::uint8_t keep(unsigned index) const
    {
        return static_cast<std::uint8_t>(index < matched_ ? index : kNoColour);
    }

    int depth_;
    unsigned matched_;
    std::array<std::array<std::uint8_t, 2>, 256> pairOf_{};
};

// The first of several equal palette entries wins.
std::uint8_t indexOfColour(std::span<const std::uint32_t> palette, std::uint32_t rgb)
{
    const auto found = std::find(palette.begin(), palette.end(), rgb);
    return found == palette.end() ? kNoColour : static_cast<std::uint8_t>(found - palette.begin());
}

}  // namespace

std::vector<std::uint8_t> encodeIndexedPng(const IndexedPicture& picture,
                                           std::span<const std::uint32_t> palette,
                                           const PngTexts& texts)
{
    if (palette.empty() || palette.size() > 256) {
        throw std::invalid_argument("a PNG palette has 1 to 256 colours");
    }
    if (picture.width < 1 || picture.height < 1 ||
        picture.indices.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
        throw std::invalid_argument("a picture needs width x height indices, both at least 1");
    }
    // An index past the palette could also be too wide for the depth and damage neighbouring
    // pixels in packRows, so this has to come before the packing.
    if (std::any_of(picture.indices.begin(), picture.indices.end(),
                    [&](std::uint8_t i) { return i >= palette.size(); })) {
        throw std::invalid_argument("a picture index lies outside its palette");
    }
    const int depth = depthForColours(palette.size());

    // The context is owned from here on, so it is freed when a later step throws.
    const std::unique_ptr<spng_ctx, SpngContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        throw std::bad_alloc();
    }
    checkEncoding(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "buffer");

    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(picture.width);
    header.height = static_cast<std::uint32_t>(picture.height);
    header.bit_depth = static_cast<std::uint8_t>(depth);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    checkEncoding(spng_set_ihdr(context.get(), &header), "header");

    spng_plte plte{};
    plte.n_entries = static_cast<std::uint32_t>(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        plte.entries[i].red = static_cast<std::uint8_t>(palette[i] >> 16);
        plte.entries[i].green = static_cast<std::uint8_t>(palette[i] >> 8);
        plte.entries[i].blue = static_cast<std::uint8_t>(palette[i]);
    }
    checkEncoding(spng_set_plte(context.get(), &plte), "palette");

    std::vector<std::string> textCopies;  // spng takes non-const text
    std::vector<spng_text> chunks(texts.size());
    for (const auto& [keyword, text] : texts) {
        textCopies.push_back(text);
    }
    // The chunks point into the strings of textCopies, so the pointers are taken only once all
    // copies are in: a vector that grows moves its strings. The copies also have to outlive the
    // encoding below.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A keyword longer than the chunk's field is cut to fit, with its terminating zero.
        std::snprintf(chunks[i].keyword, sizeof chunks[i].keyword, "%s", texts[i].first.c_str());
        chunks[i].type = SPNG_TEXT;
        chunks[i].length = textCopies[i].size();
        chunks[i].text = textCopies[i].data();
    }
    if (!chunks.empty()) {
        checkEncoding(
            spng_set_text(context.get(), chunks.data(), static_cast<std::uint32_t>(chunks.size())),
            "text");
    }

    std::vector<std::uint8_t> rows = packRows(picture, depth);
    // SPNG_FMT_PNG says the rows are already in the layout the header declares, so their size must
    // be what rowBytes gives for that width and depth. Finalizing writes the end of the file as
    // well.
    checkEncoding(spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG,
                                    SPNG_ENCODE_FINALIZE),
                  "image");
    std::size_t size = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context.get(), &size, &error);
    // Checked before the copy, because there is no buffer to read when this step fails.
    checkEncoding(error, "output");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> png(bytes, bytes + size);
    // libspng hands the buffer over to the caller, and it comes from malloc, so free releases it.
    std::free(buffer);
    return png;
}

std::string describeRgba(std::uint32_t rgba)
{
    char text[12];
    // An opaque colour is shown without its alpha: 0xFF8000FF gives "#FF8000", while 0xFF800080
    // gives "#FF800080".
    if ((rgba & 0xFFu) == 0xFFu) {
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgba >> 8));
    } else {
        std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(rgba));
    }
    return text;
}

void SpngContextDeleter::operator()(spng_ctx* context) const { spng_ctx_free(context); }

PngReader::PngReader(std::span<const std::uint8_t> file, const std::string& fileName, int maxWidth,
                     int maxHeight)
    : context_(spng_ctx_new(0)), fileName_(fileName)
{
    if (!context_) {
        throw std::bad_alloc();
    }
    // Tested ahead of the PNG signature so that a JPEG gets a message of its own.
    if (startsWith(file, kJpegSignature)) {
        fail("this is a JPEG picture, not a PNG", 0);
    }
    if (!startsWith(file, kPngSignature)) {
        fail("this is not a PNG picture", 0);
    }
    // The limits must be set before the header is read, since libspng applies them there; a
    // picture that is too large is then refused before any pixel memory is taken.
    spng_set_image_limits(context_.get(), static_cast<std::uint32_t>(maxWidth),
                          static_cast<std::uint32_t>(maxHeight));
    spng_set_chunk_limits(context_.get(), kChunkSizeLimit, kChunkCacheLimit);
    // libspng keeps a pointer to these bytes rather than a copy, so the file's data must stay
    // alive until match has returned.
    spng_set_png_buffer(context_.get(), file.data(), file.size());
    spng_ihdr header{};
    const int error = spng_get_ihdr(context_.get(), &header);
    if (error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT) {
        fail("the picture is larger than " + std::to_string(maxWidth) + " x " +
                 std::to_string(maxHeight) + " pixels, the most that is read",
             0);
    }
    if (error != 0) {
        fail("the PNG is damaged", error);
    }
    // Both fit an int, because the limits checked above came from ints.
    width_ = static_cast<int>(header.width);
    height_ = static_cast<int>(header.height);
    bitDepth_ = header.bit_depth;
    colourType_ = header.color_type;
}

PngReader::~PngReader() = default;

// Always throws. An error of 0 means the problem was found here and not by libspng, so no libspng
// reason is added.
void PngReader::fail(const std::string& what, int error) const
{
    throw importError(fileName_, error == 0 ? what : what + " (" + spng_strerror(error) + ")");
}

MatchedPicture PngReader::match(std::span<const std::uint32_t> palette)
{
    if (colourType_ == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        const int error = spng_get_plte(context_.get(), &plte);
        if (error != 0) {
            fail("the PNG is damaged", error);
        }
        std::vector<std::uint32_t> filePalette;
        for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
            filePalette.push_back(rgbOf(plte.entries[i]));
        }
        // When the file's palette begins with the wanted colours in the same order, its indices
        // already are the wanted ones and need no colour search. Extra entries after them are
        // allowed. A palette in another order, or a shorter one, goes by colour.
        if (filePalette.size() >= palette.size() &&
            std::equal(palette.begin(), palette.end(), filePalette.begin())) {
            return matchByIndex(filePalette, palette.size());
        }
    }
    return matchByColour(palette);
}

std::vector<std::uint8_t> PngReader::decoded(int format, std::size_t expectedSize)
{
    std::size_t size = 0;
    int error = spng_decoded_image_size(context_.get(), format, &size);
    // The callers step through the pixels with a stride they worked out themselves, so a size that
    // differs must not get past this point.
    if (error == 0 && size != expectedSize) {
        throw std::logic_error("libspng gave an unexpected size of decoded pixels");
    }
    std::vector<std::uint8_t> pixels(size);
    if (error == 0) {
        error = spng_decode_image(context_.get(), pixels.data(), pixels.size(), format, 0);
    }
    if (error != 0) {
        fail("the PNG is damaged", error);
    }
    return pixels;
}

MatchedPicture PngReader::matchByIndex(const std::vector<std::uint32_t>& filePalette,
                                       std::size_t paletteSize)
{
    // The rows stay packed at the file's own depth, so the stride comes from bitDepth_ and not
    // from the width alone.
    const std::size_t stride = rowBytes(width_, bitDepth_);
    const std::vector<std::uint8_t> rows =
        decoded(SPNG_FMT_PNG, stride * static_cast<std::size_t>(height_));
    const auto width = static_cast<std::size_t>(width_);
    MatchedPicture matched{{width_, height_, {}}, std::nullopt};
    matched.picture.indices.resize(width * static_cast<std::size_t>(height_));
    const RowUnpacker unpack(bitDepth_, static_cast<unsigned>(paletteSize));
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = matched.picture.indices.data() + static_cast<std::size_t>(y) * width;
        unpack(row, width_, out);
        // Only the first unmatched pixel is reported, but the later rows are still unpacked so
        // that the indices are complete.
        if (matched.firstUnmatched) {
            continue;
        }
        if (const void* found = std::memchr(out, kNoColour, width)) {
            const auto x = static_cast<int>(static_cast<const std::uint8_t*>(found) - out);
            const unsigned index = indexAt(row, x, bitDepth_);
            // An index past the end of the file's own palette has no colour and is reported as
            // black.
            const std::uint32_t rgb = index < filePalette.size() ? filePalette[index] : 0;
            // The colour is stored as 0xRRGGBBAA, the form describeRgba takes, here with full
            // alpha.
            matched.firstUnmatched = UnmatchedPixel{x, y, (rgb << 8) | 0xFFu};
        }
    }
    return matched;
}

MatchedPicture PngReader::matchByColour(std::span<const std::uint32_t> palette)
{
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Every colour type is brought to four bytes a pixel, so one loop serves them all.
    const std::vector<std::uint8_t> rgba = decoded(SPNG_FMT_RGBA8, 4 * count);
    MatchedPicture matched{{width_, height_, {}}, std::nullopt};
    matched.picture.indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        const std::uint32_t rgb = (static_cast<std::uint32_t>(p[0]) << 16) |
                                  (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
        // Only a fully opaque pixel can match: the right colour with alpha 0xFE still counts as
        // unmatched.
        const std::uint8_t index = p[3] == 0xFF ? indexOfColour(palette, rgb) : kNoColour;
        matched.picture.indices[i] = index;
        if (index == kNoColour && !matched.firstUnmatched) {
            // Turns the running number back into a place: in a picture 16 wide, pixel 37 is column
            // 5 of row 2. The alpha is kept, so a message can show that transparency was the
            // reason.
            matched.firstUnmatched = UnmatchedPixel{
                static_cast<int>(i % static_cast<std::size_t>(width_)),
                static_cast<int>(i / static_cast<std::size_t>(width_)), (rgb << 8) | p[3]};
        }
    }
    return matched;
}

}  // namespace quillfax
