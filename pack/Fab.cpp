#include "pack/Fab.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/ByteOrder.h"
#include "base/UserError.h"

namespace quillfax {

namespace {

constexpr std::array<std::uint8_t, kFabHeadSize> kFabHead = {'F', 'A', 'B', 0x0C};

// Room for the largest font: its last glyph begins by offset 65,535 and
// takes at most 16 KB.
constexpr std::size_t kReserveForAnyFont = 128 * 1024;

// The body as the decoder consumes it: flag bits and data bytes from one
// forward-only source. The next flag word is fetched the moment the 16th bit
// of the current one is taken, so every caller sees the stream order right.
class BodyReader {
public:
    explicit BodyReader(std::span<const std::uint8_t> body) : body_(body) { word_ = readWord(); }

    unsigned bit()
    {
        const unsigned value = word_ & 1u;
        if (--bitsLeft_ == 0) {
            word_ = readWord();
            bitsLeft_ = 16;
        } else {
            word_ = static_cast<std::uint16_t>(word_ >> 1);
        }
        return value;
    }

    std::uint8_t byte()
    {
        const std::uint8_t value = readU8(body_, pos_);
        ++pos_;
        return value;
    }

    // Takes, in one go, the run of fresh 0xFFFF words that starts here, as far
    // as their 16 literals and the flag word after each are all there and fit
    // within `room` output bytes. In stream order each word is followed by the
    // bytes of its bits 0..14, the next flag word (fetched when bit 15 is taken)
    // and then the byte of its bit 15. Returns false when not at such a word.
    bool takeLiteralWords(std::vector<std::uint8_t>& out, std::size_t room)
    {
        if (bitsLeft_ != 16) {
            return false;
        }
        std::size_t words = 0;
        std::size_t at = pos_;
        std::uint16_t word = word_;
        while (word == 0xFFFF && body_.size() - at >= 18 && room - 16 * words >= 16) {
            word = static_cast<std::uint16_t>(body_[at + 15] | (body_[at + 16] << 8));
            at += 18;
            ++words;
        }
        if (words == 0) {
            return false;
        }
        const std::size_t start = out.size();
        out.resize(start + 16 * words);
        std::uint8_t* dst = out.data() + start;
        const std::uint8_t* src = body_.data() + pos_;
        for (std::size_t i = 0; i < words; ++i, dst += 16, src += 18) {
            std::memcpy(dst, src, 15);
            dst[15] = src[17];
        }
        pos_ = at;
        word_ = word;
        return true;
    }

private:
    std::uint16_t readWord()
    {
        const std::uint16_t value = readU16LE(body_, pos_);
        pos_ += 2;
        return value;
    }

    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
    std::uint16_t word_ = 0;
    unsigned bitsLeft_ = 16;
};

std::string byteCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

[[noreturn]] void throwTooLarge(std::size_t cap)
{
    throw UserError(ErrorKind::Damaged, "it unpacks to more than " + byteCount(cap));
}

void appendLiteral(std::vector<std::uint8_t>& out, std::uint8_t value, std::size_t cap)
{
    if (out.size() >= cap) {
        throwTooLarge(cap);
    }
    out.push_back(value);
}

// Appends `length` bytes taken from `distance` back, as if one at a time.
void copyBack(std::vector<std::uint8_t>& out, std::size_t distance, std::size_t length,
              std::size_t cap)
{
    const std::size_t end = out.size();
    if (distance > end) {
        throw UserError(ErrorKind::Damaged, "a copy at unpacked byte " + std::to_string(end) +
                                                " reaches back " + byteCount(distance) +
                                                ", before the first byte");
    }
    if (length > cap - end) {
        throwTooLarge(cap);
    }
    out.resize(end + length);
    std::uint8_t* dst = out.data() + end;
    const std::uint8_t* src = dst - distance;
    if (distance >= length) {
        std::memcpy(dst, src, length);
        return;
    }
    // Overlapping: the copy repeats the last `distance` bytes. Everything from
    // `src` up to what is written so far already holds that pattern in phase,
    // so each pass can copy that much without overlap, doubling as it goes.
    std::size_t done = 0;
    while (done < length) {
        const std::size_t chunk = std::min(length - done, done + distance);
        std::memcpy(dst + done, src, chunk);
        done += chunk;
    }
}

// One row of the closing table: the flag word for the last r literals and the
// end marker, the flag word some rows need before the marker's bytes, the
// marker's b1 and the zero padding that follows it.
struct TailRow {
    std::uint16_t flagWord;
    bool extraWord;
    std::uint16_t extraWordValue;
    std::uint8_t markerB1;
    std::uint8_t padding;
};

constexpr std::array<TailRow, 16> kTailRows = {{
    {0x0002, false, 0, 0xF0, 8},       // r = 1
    {0x0005, false, 0, 0xF0, 7},       // r = 2
    {0x000B, false, 0, 0xF0, 6},       // r = 3
    {0x0017, false, 0, 0x00, 3},       // r = 4
    {0x002F, false, 0, 0xF0, 4},       // r = 5
    {0x005F, false, 0, 0xF0, 3},       // r = 6
    {0x00BF, false, 0, 0xF0, 2},       // r = 7
    {0x017F, false, 0, 0xF0, 3},       // r = 8
    {0x02FF, false, 0, 0xF0, 2},       // r = 9
    {0x05FF, false, 0, 0xF0, 1},       // r = 10
    {0x0BFF, false, 0, 0xF0, 0},       // r = 11
    {0x17FF, false, 0, 0xF0, 15},      // r = 12
    {0x2FFF, false, 0, 0xF0, 14},      // r = 13
    {0x5FFF, false, 0, 0xF0, 13},      // r = 14
    {0xBFFF, true, 0x0000, 0xF0, 10},  // r = 15: the marker's 1 is bit 15
    {0x7FFF, true, 0x0001, 0xF0, 9},   // r = 16: the marker's 0 is bit 15
}};

constexpr std::size_t kMarkerSize = 3;

constexpr std::size_t closingSize(const TailRow& row)
{
    return (row.extraWord ? 2u : 0u) + kMarkerSize + row.padding;
}

// How the input splits: the number of FF FF blocks (15 bytes, then 16 each)
// and the r bytes, 1..16, left for the tail.
struct Layout {
    std::size_t blocks;
    std::size_t tailBytes;
};

Layout layoutFor(std::size_t n)
{
    if (n < kFabMinInput) {
        throw std::invalid_argument("the FAB literal encoder needs at least 17 input bytes");
    }
    const std::size_t afterFirst = n - 15;
    const std::size_t laterBlocks = (afterFirst - 1) / 16;
    return {1 + laterBlocks, afterFirst - 16 * laterBlocks};
}

}  // namespace

std::vector<std::uint8_t> fabDecode(std::span<const std::uint8_t> body, std::size_t outputCap)
{
    std::vector<std::uint8_t> out;
    // Room for any font at once (regrowing costs more than the decoding), and
    // for a literal stream of any size, which unpacks to about its own size.
    out.reserve(std::min(outputCap, std::max(kReserveForAnyFont, body.size() + body.size() / 8)));
    BodyReader in(body);
    for (;;) {
        if (in.takeLiteralWords(out, outputCap - out.size())) {
            continue;
        }
        if (in.bit() == 1) {
            appendLiteral(out, in.byte(), outputCap);
            continue;
        }
        std::size_t length = 0;
        std::size_t distance = 0;
        if (in.bit() == 1) {
            const std::uint8_t b0 = in.byte();
            const std::uint8_t b1 = in.byte();
            distance = 4096 - ((static_cast<std::size_t>(b1 >> 4) << 8) | b0);
            const unsigned nibble = b1 & 0x0Fu;
            if (nibble != 0) {
                length = nibble + 2;
            } else {
                const std::uint8_t extended = in.byte();
                if (extended == 0) {
                    return out;
                }
                if (extended == 1) {
                    continue;
                }
                length = static_cast<std::size_t>(extended) + 1;
            }
        } else {
            const unsigned x = in.bit();
            const unsigned y = in.bit();
            length = 2 + 2 * x + y;
            distance = 256 - static_cast<std::size_t>(in.byte());
        }
        copyBack(out, distance, length, outputCap);
    }
}

std::size_t fabLiteralPackedSize(std::size_t n)
{
    const Layout layout = layoutFor(n);
    return kFabHeadSize + 2 * layout.blocks + n + 2 + closingSize(kTailRows[layout.tailBytes - 1]);
}

std::vector<std::uint8_t> fabEncodeLiteral(std::span<const std::uint8_t> input)
{
    const Layout layout = layoutFor(input.size());
    const TailRow& row = kTailRows[layout.tailBytes - 1];

    std::vector<std::uint8_t> out;
    out.reserve(fabLiteralPackedSize(input.size()));
    out.assign(kFabHead.begin(), kFabHead.end());
    // The blocks: FF FF and 15 bytes, then FF FF and 16 bytes each.
    out.resize(kFabHeadSize + 18 * layout.blocks - 1);

    // A literal whose flag is bit 15 stands after the next flag word, which is
    // why the first block carries 15 bytes and every later one 16.
    std::uint8_t* dst = out.data() + kFabHeadSize;
    const std::uint8_t* src = input.data();
    for (std::size_t block = 0; block < layout.blocks; ++block) {
        const std::size_t count = block == 0 ? 15 : 16;
        dst[0] = 0xFF;
        dst[1] = 0xFF;
        std::memcpy(dst + 2, src, count);
        dst += 2 + count;
        src += count;
    }
    const auto pos = static_cast<std::ptrdiff_t>(src - input.data());

    appendU16LE(out, row.flagWord);
    out.insert(out.end(), input.begin() + pos, input.end());
    if (row.extraWord) {
        appendU16LE(out, row.extraWordValue);
    }
    out.push_back(0x00);
    out.push_back(row.markerB1);
    out.push_back(0x00);
    out.insert(out.end(), row.padding, 0x00);
    return out;
}

}  // namespace quillfax
