#include "pack/Fab.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/ByteOrder.h"
#include "base/CpuFeatures.h"
#include "base/UserError.h"

namespace quillfax {

namespace {

constexpr std::array<std::uint8_t, kFabHeadSize> kFabHead = {'F', 'A', 'B', 0x0C};

// Room for the largest font: its last glyph begins by offset 65,535 and
// takes at most 16 KB.
constexpr std::size_t kReserveForAnyFont = 128 * 1024;

std::string byteCount(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

[[noreturn]] void throwTooLarge(std::size_t cap)
{
    throw UserError(ErrorKind::Damaged, "it unpacks to more than " + byteCount(cap));
}

[[noreturn]] void throwCopyBeforeStart(std::size_t at, std::size_t distance)
{
    throw UserError(ErrorKind::Damaged, "a copy at unpacked byte " + std::to_string(at) +
                                            " reaches back " + byteCount(distance) +
                                            ", before the first byte");
}

// Copies in fixed-size pieces compile to single unaligned moves.
template <std::size_t N>
void movePiece(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, N);
}

// The body as the decoder consumes it, read strictly forwards: flag bits
// from one reader that fetches the next flag word the moment the 16th bit of
// the current one is taken, so the stream order is always right. Every read
// checks what is left first. The decoder keeps it in a local variable, so that
// its fields stay in registers: the output bytes it writes could otherwise
// alias them.
struct BodyInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    // The flag word with a marker bit above its 16 bits, shifted right once
    // per bit taken: when only the marker is left, all 16 bits are taken.
    std::uint32_t flags = 0;
};

constexpr std::uint32_t kFlagMarker = 0x10000;
// A freshly fetched 0xFFFF word, none of its bits taken yet: 16 literals.
constexpr std::uint32_t kFreshAllLiterals = kFlagMarker | 0xFFFF;

inline std::uint8_t takeByte(BodyInput& in)
{
    if (in.pos >= in.size) {
        throwReadPastEnd();
    }
    return in.data[in.pos++];
}

inline std::uint32_t takeWord(BodyInput& in)
{
    if (in.size - in.pos < 2) {  // pos never passes size
        throwReadPastEnd();
    }
    const std::uint32_t value = in.data[in.pos] | static_cast<std::uint32_t>(in.data[in.pos + 1])
                                                      << 8;
    in.pos += 2;
    return value;
}

inline unsigned takeBit(BodyInput& in)
{
    const unsigned value = in.flags & 1u;
    in.flags >>= 1;
    if (in.flags == 1) {
        in.flags = takeWord(in) | kFlagMarker;
    }
    return value;
}

// The output is written through a raw pointer into a buffer whose size runs
// ahead of the decoded length by at least kSlack bytes: a copy may then move
// whole 16-byte pieces and overshoot the end of what it appends. The buffer
// grows a chunk at a time without being filled; every byte below the decoded
// length is written by a token before anything reads it, and the buffer is cut
// to that length when decoding stops.
constexpr std::size_t kSlack = 256 + 32;  // the longest copy and two pieces
constexpr std::size_t kChunk = 16 * 1024;

// Grows `buffer` to hold `needed` bytes and the slack; returns its data.
std::uint8_t* grow(ByteBuffer& buffer, std::size_t needed, std::size_t cap)
{
    buffer.resize(std::max(needed + kSlack, std::min(buffer.size() + kChunk, cap + kSlack)));
    return buffer.data();
}

inline std::uint32_t wordAt(const std::uint8_t* at)
{
    return at[0] | static_cast<std::uint32_t>(at[1]) << 8;
}

// A run of fresh 0xFFFF flag words (all 16 bits still to take), each a block
// of 16 literals. In stream order a word is followed by the bytes of its bits
// 0..14, then the next flag word (fetched when bit 15 is taken), then the byte
// of bit 15. So, with the first word just before `src`, word k gives the 15
// bytes from src + 18k and the lone one at src + 18k + 17, and word k + 1
// stands at src + 18k + 15.
//
// The first word's 15 bytes move first. Then each word is one 16-byte piece:
// its lone byte and the 15 bytes of the next word, which lie side by side in
// the stream (src + 17 onwards) as in the output (out + 15 onwards). When the
// next word holds other tokens, those 15 bytes are not literals; they are read
// from bytes that are there (the next word is one of the `left`, as at least
// two are left) and land in the room for its 16 literals, past the end of
// what is decoded, where later tokens overwrite them.
struct LiteralRun {
    const std::uint8_t* src;      // the bytes of the word to take next
    std::uint8_t* out;            // its 16 literals; the first 15 are already there
    std::size_t left;             // words whose bytes are there and whose literals fit
    std::uint32_t next = 0xFFFF;  // the flag word after the last one taken

    LiteralRun(const std::uint8_t* from, std::uint8_t* to, std::size_t words)
        : src(from), out(to), left(words)
    {
        movePiece<16>(out, src);  // the 16th byte is replaced by the lone byte
    }

    // Takes the current word; true while the run goes on.
    bool advance()
    {
        next = wordAt(src + 15);
        src += 18;
        out += 16;
        --left;
        return next == 0xFFFF;
    }

    // Needs two words left.
    bool takeWithNext()
    {
        movePiece<16>(out + 15, src + 17);
        return advance();
    }

    void takeRest()
    {
        while (next == 0xFFFF && left >= 2) {
            takeWithNext();
        }
        if (next == 0xFFFF) {
            // The last of the words: only its lone byte is left.
            out[15] = src[17];
            advance();
        }
    }
};

// The step loop takes and returns the run by value: held in a local object whose
// address the output never sees, its fields stay in registers, which the
// bytes written could otherwise alias.
LiteralRun takeFourWordSteps(LiteralRun run)
{
    while (run.left >= 5 && run.takeWithNext() && run.takeWithNext() && run.takeWithNext() &&
           run.takeWithNext()) {
    }
    return run;
}

// At a fresh 0xFFFF flag word, just before `in.pos`: up to `maxWords` such
// words. The caller makes sure that all 18 bytes of every word are there and
// that 16 literals a word fit. Returns the number of bytes written.
std::size_t takeLiteralWords(BodyInput& in, std::uint8_t* out, std::size_t maxWords)
{
    LiteralRun run(in.data + in.pos, out, maxWords);
    run = takeFourWordSteps(run);
    run.takeRest();
    const std::size_t taken = maxWords - run.left;
    in.pos += 18 * taken;
    in.flags = run.next | kFlagMarker;
    return 16 * taken;
}

// A copy token: `length` bytes from `distance` back. The no-op token reads as
// a copy of nothing.
struct CopyToken {
    std::size_t distance = 0;
    std::size_t length = 0;
};

// The fields of the token after a 0 flag bit: a copy, or nothing at the end
// marker. The distance field of the end marker and of the no-op is never
// looked at.
inline std::optional<CopyToken> readCopyToken(BodyInput& in)
{
    if (takeBit(in) == 0) {
        const unsigned x = takeBit(in);
        const unsigned y = takeBit(in);
        return CopyToken{256 - static_cast<std::size_t>(takeByte(in)), 2 + 2 * x + y};
    }
    const std::uint8_t b0 = takeByte(in);
    const std::uint8_t b1 = takeByte(in);
    const std::size_t distance = 4096 - ((static_cast<std::size_t>(b1 >> 4) << 8) | b0);
    const unsigned nibble = b1 & 0x0Fu;
    if (nibble != 0) {
        return CopyToken{distance, nibble + 2u};
    }
    const std::uint8_t extended = takeByte(in);
    if (extended == 0) {
        return std::nullopt;
    }
    if (extended == 1) {
        return CopyToken{};
    }
    return CopyToken{distance, static_cast<std::size_t>(extended) + 1};
}

// Appends `length` bytes taken from `distance` back (at most `out`, which has
// `length` + 31 bytes of room), as if one at a time.
inline void copyBack(std::uint8_t* out, std::size_t distance, std::size_t length)
{
    const std::uint8_t* src = out - distance;
    if (distance >= 16) {
        // Each piece reads only bytes before the piece it writes: bytes that
        // were there, or that an earlier piece of this copy has written. Two
        // pieces always, so that copies of up to 32 bytes (most short ones)
        // need no loop; the last piece may run up to 31 bytes past the end,
        // into the slack.
        movePiece<16>(out, src);
        movePiece<16>(out + 16, src + 16);
        for (std::size_t done = 32; done < length; done += 16) {
            movePiece<16>(out + done, src + done);
        }
        return;
    }
    // Overlapping: the copy repeats the last `distance` bytes, which byte by
    // byte copying does by itself.
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = src[i];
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

// The flag word of a block of 16 literals, as it is stored.
constexpr std::array<std::uint8_t, 2> kAllLiterals = {0xFF, 0xFF};

// The literal blocks after the first: FF FF and 16 bytes each.
void storeLiteralBlocksPlain(const std::uint8_t* src, std::size_t blocks, std::uint8_t* dst)
{
    for (std::size_t block = 0; block < blocks; ++block) {
        movePiece<2>(dst, kAllLiterals.data());
        movePiece<16>(dst + 2, src);
        dst += 18;
        src += 16;
    }
}

#if defined(QUILLFAX_HAVE_AVX2_PATHS)
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i loadPieces(const std::uint8_t* low,
                                                                      const std::uint8_t* high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Eight blocks are 128 input bytes and 144 output bytes: nine 16-byte pieces,
// of which piece j < 8 holds the end of block j - 1 (bytes 0 .. 2j - 1), the
// FF FF of block j (bytes 2j, 2j + 1) and the start of block j's data. Both
// data parts lie in the 16 input bytes from 14j: in the piece the first sits
// where it is there, the second 2 bytes further on. A byte shuffle of those
// 16 bytes puts both in place with zeros for the flag word, which an OR sets;
// piece 8 is the last 16 input bytes as they are. So every piece reads within
// the group's 128 bytes and the group writes its 144. Pieces go out in pairs.
struct EightBlockPair {
    std::array<std::uint8_t, 32> shuffle;
    std::array<std::uint8_t, 32> flagWord;
};

constexpr std::array<EightBlockPair, 4> kEightBlockPairs = [] {
    std::array<EightBlockPair, 4> pairs{};
    for (std::size_t j = 0; j < 8; ++j) {
        EightBlockPair& pair = pairs[j / 2];
        const std::size_t half = 16 * (j % 2);
        for (std::size_t i = 0; i < 16; ++i) {
            const bool flag = i == 2 * j || i == 2 * j + 1;
            constexpr std::uint8_t kZero = 0x80;
            pair.shuffle[half + i] =
                static_cast<std::uint8_t>(flag ? kZero : (i < 2 * j ? i : i - 2));
            pair.flagWord[half + i] = flag ? 0xFF : 0x00;
        }
    }
    return pairs;
}();

[[gnu::target("avx2")]] void storeEightLiteralBlocksAvx2(const std::uint8_t* src,
                                                         std::size_t groups, std::uint8_t* dst)
{
    for (std::size_t group = 0; group < groups; ++group) {
        for (std::size_t p = 0; p < 4; ++p) {
            const __m256i shuffle = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(kEightBlockPairs[p].shuffle.data()));
            const __m256i flagWord = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(kEightBlockPairs[p].flagWord.data()));
            const __m256i data = loadPieces(src + 28 * p, src + 28 * p + 14);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * p),
                                _mm256_or_si256(_mm256_shuffle_epi8(data, shuffle), flagWord));
        }
        movePiece<16>(dst + 128, src + 112);
        src += 128;
        dst += 144;
    }
}
#endif

// `blocks` literal blocks of FF FF and 16 bytes from `src`.
void storeLiteralBlocks(const std::uint8_t* src, std::size_t blocks, std::uint8_t* dst)
{
#if defined(QUILLFAX_HAVE_AVX2_PATHS)
    if (blocks >= 8 && useAvx2Forms()) {
        const std::size_t groups = blocks / 8;
        storeEightLiteralBlocksAvx2(src, groups, dst);
        src += 128 * groups;
        dst += 144 * groups;
        blocks -= 8 * groups;
    }
#endif
    storeLiteralBlocksPlain(src, blocks, dst);
}

}  // namespace

ByteBuffer fabDecode(std::span<const std::uint8_t> body, std::size_t outputCap)
{
    BodyInput in{body.data(), body.size()};
    in.flags = takeWord(in) | kFlagMarker;

    ByteBuffer buffer;
    // Room for any font at once (regrowing costs more than the decoding), and
    // for a literal stream of any size, which unpacks to about its own size.
    buffer.reserve(std::min(outputCap, std::max(kReserveForAnyFont, in.size + in.size / 8)) +
                   kSlack);
    std::uint8_t* out = nullptr;
    std::size_t end = 0;     // bytes decoded
    std::size_t filled = 0;  // size of `buffer`
    const auto makeRoom = [&](std::size_t count) {
        if (filled - end < count + kSlack) {
            out = grow(buffer, end + count, outputCap);
            filled = buffer.size();
        }
    };

    for (;;) {
        if (in.flags == kFreshAllLiterals) {
            const std::size_t words = std::min((in.size - in.pos) / 18, (outputCap - end) / 16);
            if (words > 0) {
                makeRoom(16 * words);
                end += takeLiteralWords(in, out + end, words);
                continue;
            }
            // Not all of the word's bytes are there, or they would pass the
            // cap: the token read below reports it where it happens.
        }
        if (takeBit(in) == 1) {
            const std::uint8_t value = takeByte(in);
            if (end >= outputCap) {
                throwTooLarge(outputCap);
            }
            makeRoom(1);
            out[end++] = value;
            continue;
        }
        const std::optional<CopyToken> copy = readCopyToken(in);
        if (!copy) {
            buffer.resize(end);
            return buffer;
        }
        if (copy->distance > end) {
            throwCopyBeforeStart(end, copy->distance);
        }
        if (copy->length > outputCap - end) {
            throwTooLarge(outputCap);
        }
        makeRoom(copy->length);
        copyBack(out + end, copy->distance, copy->length);
        end += copy->length;
    }
}

std::size_t fabLiteralPackedSize(std::size_t n)
{
    const Layout layout = layoutFor(n);
    return kFabHeadSize + 2 * layout.blocks + n + 2 + closingSize(kTailRows[layout.tailBytes - 1]);
}

void fabAppendLiteral(std::span<const std::uint8_t> input, ByteBuffer& out)
{
    const Layout layout = layoutFor(input.size());
    const TailRow& row = kTailRows[layout.tailBytes - 1];

    // The whole stream in one resize, not filled: every byte is written once
    // below, the tail's zero padding included.
    const std::size_t start = out.size();
    out.resize(start + fabLiteralPackedSize(input.size()));
    std::uint8_t* dst = out.data() + start;
    const std::uint8_t* src = input.data();
    std::memcpy(dst, kFabHead.data(), kFabHeadSize);
    dst += kFabHeadSize;

    // The blocks: FF FF and 15 bytes, then FF FF and 16 bytes each. A literal
    // whose flag is bit 15 stands after the next flag word, which is why the
    // first block carries 15 bytes and every later one 16.
    movePiece<2>(dst, kAllLiterals.data());
    movePiece<15>(dst + 2, src);
    dst += 17;
    src += 15;
    storeLiteralBlocks(src, layout.blocks - 1, dst);
    dst += 18 * (layout.blocks - 1);
    src += 16 * (layout.blocks - 1);

    const auto storeWord = [&dst](std::uint16_t value) {
        dst[0] = static_cast<std::uint8_t>(value & 0xFF);
        dst[1] = static_cast<std::uint8_t>(value >> 8);
        dst += 2;
    };
    storeWord(row.flagWord);
    std::memcpy(dst, src, layout.tailBytes);
    dst += layout.tailBytes;
    if (row.extraWord) {
        storeWord(row.extraWordValue);
    }
    dst[0] = 0x00;
    dst[1] = row.markerB1;
    dst[2] = 0x00;
    std::memset(dst + kMarkerSize, 0, row.padding);
}

ByteBuffer fabEncodeLiteral(std::span<const std::uint8_t> input)
{
    ByteBuffer out;
    fabAppendLiteral(input, out);
    return out;
}

}  // namespace quillfax
