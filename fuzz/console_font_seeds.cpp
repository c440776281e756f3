// Console fonts in PSF 1 and 2 with and without a Unicode table, Unifont .hex
// lines and a gzipped PSF, for the console font target. The first byte of
// each seed picks the options and the framing.

#include <zlib.h>

#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, the order PSF 2 header fields have on any host: 32 becomes 20 00 00 00.
void appendU32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void appendGlyphs(Bytes& out, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) {
        // The product is taken before the shift and then cut to its low byte, giving 0, 18, 37, 55
        // and so on: repeatable data with varied rows.
        out.push_back(static_cast<std::uint8_t>(i * 37 >> 1));
    }
}

// The framing byte sits before the PSF 1 magic and is no part of the font. Glyphs are 8 pixels
// wide, so each takes `height` bytes. The count is fixed at 256, so `mode` must keep bit 0 clear,
// which would announce 512 glyphs.
Bytes psf1(std::uint8_t mode, std::uint8_t height, std::uint8_t framing)
{
    Bytes out{framing, 0x36, 0x04, mode, height};
    appendGlyphs(out, 256u * height);
    if ((mode & 2) != 0) {
        for (int g = 0; g < 256; ++g) {
            out.push_back(static_cast<std::uint8_t>(g));
            out.push_back(0);
            if (g == 0x41) {
                // A + acute as a sequence after the character.
                const Bytes sequence{0xFE, 0xFF, 0x41, 0x00, 0x01, 0x03};
                out.insert(out.end(), sequence.begin(), sequence.end());
            }
            // FF FF ends the entry of each glyph, also after a sequence.
            out.push_back(0xFF);
            out.push_back(0xFF);
        }
    }
    return out;
}

Bytes psf2(std::uint32_t width, std::uint32_t height, std::uint32_t count, bool table,
           std::uint8_t framing)
{
    Bytes out{framing, 0x72, 0xB5, 0x4A, 0x86};
    // Rows are padded to whole bytes: width 9 gives 2 bytes a row, so height 5 makes 10 bytes a
    // glyph.
    const std::uint32_t glyphBytes = (width + 7) / 8 * height;
    // The order is fixed by PSF 2, height before width. The header size 32 is the 4 magic bytes
    // plus these seven fields, without the framing byte.
    for (const std::uint32_t v : {0u, 32u, table ? 1u : 0u, count, glyphBytes, height, width}) {
        appendU32(out, v);
    }
    appendGlyphs(out, std::size_t{count} * glyphBytes);
    if (table) {
        for (std::uint32_t g = 0; g < count; ++g) {
            // Codes below 0x80 are a single byte in UTF-8. Glyphs from 128 up share one entry, so
            // a table can name the same character repeatedly.
            if (g < 0x80) {
                out.push_back(static_cast<std::uint8_t>(g));
            } else {
                // The euro sign, then A + acute as a sequence.
                const Bytes entry{0xE2, 0x82, 0xAC, 0xFE, 0x41, 0xCC, 0x81};
                out.insert(out.end(), entry.begin(), entry.end());
            }
            out.push_back(0xFF);
        }
    }
    return out;
}

// `framed` must hold at least its framing byte, which is left out of the compressed data.
Bytes gzipped(const Bytes& framed)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(framed.size())) + 1);
    out[0] = 0;  // as it is
    stream.next_in = const_cast<Bytef*>(framed.data() + 1);
    stream.avail_in = static_cast<uInt>(framed.size() - 1);
    stream.next_out = out.data() + 1;
    stream.avail_out = static_cast<uInt>(out.size() - 1);
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out + 1);
    deflateEnd(&stream);
    return out;
}

Bytes text(std::uint8_t framing, const std::string& s)
{
    Bytes out{framing};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

}  // namespace

void writeSeeds(SeedWriter& out)
{
    out.dictionaryEntry(Bytes{0x36, 0x04});
    out.dictionaryEntry(Bytes{0x72, 0xB5, 0x4A, 0x86});
    out.dictionaryEntry(Bytes{0x1F, 0x8B, 0x08});
    out.dictionaryEntry(Bytes{0xFF, 0xFF});
    out.dictionaryEntry(Bytes{0xFE, 0xFF});
    out.dictionaryEntry(Bytes{0xE2, 0x82, 0xAC});
    out.seed("psf1", psf1(0, 8, 0));
    out.seed("psf1-table", psf1(2, 14, 1));
    // Framing 3 picks ink mapping 3 % 3 = 0 and, as 3 / 3 % 3 = 1, has the target compress the
    // font itself.
    out.seed("psf1-table-compressed-here", psf1(6, 4, 3));
    out.seed("psf2", psf2(12, 6, 130, false, 0));
    out.seed("psf2-table", psf2(9, 5, 200, true, 2));
    out.seed("psf2-gzip", gzipped(psf2(16, 4, 140, true, 0)));
    out.seed("gzip-small-limit", gzipped(psf2(16, 16, 40, false, 6)));
    // 32 hex digits make an 8x16 glyph and 64 a 16x16 one; the line ends mix LF, CRLF and an empty
    // line.
    const std::string line = "0041:" + std::string(32, 'F') + "\n20AC:" + std::string(64, '3') +
                             "\r\n\n0062:" + std::string(32, '5') + "\n";
    out.seed("hex", text(0, line));
    out.seed("hex-compressed-here", text(4, line));
}

}  // namespace quillfax::fuzz
