/*
 * Checks the FAB decoder and the literal-only FAB encoder. Decoding is tried on hand-written
 * streams, on streams from FabStreamBuilder, which keeps the expected output beside the body, and
 * on damaged or capped input. Encoding is checked against a table of tail rows that fixes the last
 * bytes of the output for each possible remainder. A slow decoder and a slow encoder written here
 * then serve as references, and the fast versions must match them in output, the decoder also in
 * its error text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/UserError.h"
#include "pack/Fab.h"
#include "tests/support/FabStreamBuilder.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::concat;
using test::FabStreamBuilder;
using test::randomBytes;

using Bytes = quillfax::ByteBuffer;

Bytes zeros(std::size_t n) { return Bytes(n, 0); }

// Consecutive values make a lost, repeated or swapped byte visible. The cast keeps the low eight
// bits, so a long run wraps after 255.
Bytes counting(std::uint8_t first, std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(first + i);
    }
    return out;
}

// ---------------------------------------------------------------- decoding

struct DecodeCase {
    // Flag words are little-endian and used from bit 0 up. In LongFormOneBack, 0x0015 gives the
    // bits 1, 01, 01: a literal 0x41, a long copy, the end marker. The copy's bytes FF F1 mean
    // distance 4096 - 0xFFF = 1 and length 1 + 2 = 3, so four 0x41 come out.
    const char* name;
    Bytes body;
    Bytes expected;
};

class FabDecodeExamples : public testing::TestWithParam<DecodeCase> {};

// The bit 15 cases pin when a new flag word is read: as soon as the last bit is taken, before the
// bytes of the token that took it. In LiteralOnBit15 the sixteenth literal, 0x10, therefore stands
// after the next word, 02 00.
TEST_P(FabDecodeExamples, DecodesToExpectedBytes)
{
    EXPECT_EQ(fabDecode(GetParam().body), GetParam().expected);
}

// Streams written out byte by byte, so they pin the stream order independently
// of the stream builder.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, FabDecodeExamples,
    testing::Values(
        DecodeCase{"EndMarkerFirst", {0x02, 0x00, 0x00, 0xF0, 0x00}, {}},
        // End marker and no-op carry a distance that must not be checked.
        DecodeCase{"EndMarkerWith4096BackFirst", {0x02, 0x00, 0x00, 0x00, 0x00}, {}},
        DecodeCase{"NoOpWith4096BackFirst", {0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0xF0, 0x00}, {}},
        DecodeCase{"NoOpThenLiteral",
                   {0x2D, 0x00, 0x41, 0x00, 0x00, 0x01, 0x42, 0x00, 0xF0, 0x00},
                   {0x41, 0x42}},
        DecodeCase{"LongFormOneBack",
                   {0x15, 0x00, 0x41, 0xFF, 0xF1, 0x00, 0xF0, 0x00},
                   {0x41, 0x41, 0x41, 0x41}},
        DecodeCase{"LongFormThirdByte",
                   {0x15, 0x00, 0x07, 0xFF, 0xF0, 0x02, 0x00, 0xF0, 0x00},
                   {7, 7, 7, 7}},
        DecodeCase{
            "ShortFormLongest", {0x59, 0x00, 0x07, 0xFF, 0x00, 0xF0, 0x00}, {7, 7, 7, 7, 7, 7}},
        DecodeCase{"ShortFormShortestTwoBack",
                   {0x83, 0x00, 0x01, 0x02, 0xFE, 0x00, 0xF0, 0x00},
                   {1, 2, 1, 2}},
        DecodeCase{
            "LiteralOnBit15",
            concat({{0xFF, 0xFF}, counting(1, 15), {0x02, 0x00}, {0x10}, {0x00, 0xF0, 0x00}}),
            counting(1, 16)},
        DecodeCase{
            "ShortFormSplitByBit15",
            concat({{0xFF, 0x3F}, counting(1, 14), {0x0B, 0x00}, {0xFF}, {0x00, 0xF0, 0x00}}),
            concat({counting(1, 14), Bytes(5, 14)})},
        DecodeCase{"EndMarkerZeroOnBit15",
                   concat({{0xFF, 0x7F}, counting(1, 15), {0x01, 0x00}, {0x00, 0xF0, 0x00}}),
                   counting(1, 15)},
        DecodeCase{"EndMarkerOneOnBit15",
                   concat({{0xFF, 0xBF}, counting(1, 14), {0x00, 0x00}, {0x00, 0xF0, 0x00}}),
                   counting(1, 14)},
        DecodeCase{"BytesAfterEndMarkerUnread", {0x02, 0x00, 0x00, 0xF0, 0x00, 0xDE, 0xAD}, {}}),
    CaseName{});

// The digits are copy lengths. The two Far forms reach back further than the others and need that
// much output before them.
enum class Form {
    Literal,
    Short2,
    Short3,
    Short4,
    Short5,
    Long3,
    Long17,
    LongExtended3,
    LongExtended256,
    NoOp,
    LongFar,
    ShortFar
};

// Copies take the distance first, then the length. The largest distance is 300, so a caller must
// have written at least 300 bytes before it adds a token.
void addToken(FabStreamBuilder& b, Form form)
{
    switch (form) {
    case Form::Literal: b.literal(0xA5); break;
    case Form::Short2: b.shortCopy(3, 2); break;
    case Form::Short3: b.shortCopy(1, 3); break;
    case Form::Short4: b.shortCopy(7, 4); break;
    case Form::Short5: b.shortCopy(2, 5); break;
    case Form::Long3: b.longCopy(5, 3); break;
    case Form::Long17: b.longCopy(4, 17); break;
    case Form::LongExtended3: b.longCopyExtended(9, 3); break;
    case Form::LongExtended256: b.longCopyExtended(3, 256); break;
    case Form::NoOp: b.noOp(0x000); break;
    case Form::LongFar: b.longCopy(300, 10); break;
    case Form::ShortFar: b.shortCopy(256, 5); break;
    }
}

// Each token form starting at every bit of its flag word, so that bit 15 falls
// on each of its flag bits, and the end marker likewise.
class FabTokenAlignment : public testing::TestWithParam<Form> {};

TEST_P(FabTokenAlignment, DecodesAtEveryBitPosition)
{
    // Sixteen successive lead lengths put the token's first bit at each position once. 300
    // literals end at bit 12 of a word, so a lead of 3 starts the token on bit 15.
    for (unsigned lead = 0; lead < 16; ++lead) {
        FabStreamBuilder b;
        b.literals(randomBytes(300 + lead, lead));
        addToken(b, GetParam());
        b.literals(counting(0x30, 20));
        // The second token shows that the decoder picks up the right flag bit and byte after the
        // first. The 20 literals between them make sure a word boundary is crossed.
        addToken(b, GetParam());
        b.end();
        EXPECT_EQ(fabDecode(b.body()), b.expected()) << "token after " << 300 + lead << " literals";
    }
}

TEST_P(FabTokenAlignment, EndMarkerAtEveryBitPosition)
{
    for (unsigned lead = 0; lead < 16; ++lead) {
        FabStreamBuilder b;
        b.literals(randomBytes(300, 7));
        addToken(b, GetParam());
        b.literals(counting(0, lead));
        // Even and odd leads use different distance bits in the marker, and neither may affect the
        // result.
        b.end(lead % 2 == 0 ? 0xF00 : 0x000);
        EXPECT_EQ(fabDecode(b.body()), b.expected()) << lead << " literals before the marker";
    }
}

INSTANTIATE_TEST_SUITE_P(AllForms, FabTokenAlignment,
                         testing::Values(Form::Literal, Form::Short2, Form::Short3, Form::Short4,
                                         Form::Short5, Form::Long3, Form::Long17,
                                         Form::LongExtended3, Form::LongExtended256, Form::NoOp,
                                         Form::LongFar, Form::ShortFar));

// Random mixes of every form, with literal runs long enough for whole 0xFFFF
// words and copies that overlap or not, against the byte-at-a-time result.
TEST(FabDecode, RandomTokenStreams)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
        FabStreamBuilder b;
        // At least one literal comes first: with no output, have would be 0 and below(0) would
        // divide by zero.
        b.literals(randomBytes(1 + below(40), seed));
        const unsigned tokens = 20 + below(200);
        for (unsigned t = 0; t < tokens; ++t) {
            // Taken afresh for each token, because the distance limits depend on the output so
            // far. Short copies reach back at most 256 bytes, long ones at most 4096.
            const unsigned have = static_cast<unsigned>(b.expected().size());
            switch (below(6)) {
            case 0: b.literals(randomBytes(below(70), seed * 1000 + t)); break;
            case 1: b.shortCopy(1 + below(std::min(have, 256u)), 2 + below(4)); break;
            case 2: b.longCopy(1 + below(std::min(have, 4096u)), 3 + below(15)); break;
            case 3: b.longCopyExtended(1 + below(std::min(have, 4096u)), 3 + below(254)); break;
            case 4: b.noOp(below(4096)); break;
            default: b.literal(static_cast<std::uint8_t>(rng())); break;
            }
        }
        b.end(below(4096));
        ASSERT_EQ(fabDecode(b.body()), b.expected()) << "seed " << seed;
    }
}

struct DamagedCase {
    const char* name;
    Bytes body;
    // The output limit passed to the decoder. Most cases use the default so that another error is
    // met first.
    std::size_t cap;
    bool damaged;  // a Damaged error rather than a read past the end
    std::string message;
};

// Returns a copy, so a case keeps its bytes after the temporary builder in its initialiser is
// gone.
Bytes bodyOf(FabStreamBuilder b) { return b.body(); }

class FabDecodeDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(FabDecodeDamaged, FailsWithMessage)
{
    const DamagedCase& c = GetParam();
    try {
        fabDecode(c.body, c.cap);
        FAIL() << "decoded without an error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), c.damaged ? ErrorKind::Damaged : ErrorKind::ReadPastEnd) << e.what();
        // message is a std::string, so this compares text and not pointers.
        EXPECT_EQ(e.what(), c.message);
    }
}

const std::string kRead = "Stream read error";

// Each cap case crosses its limit in a different way. Eleven literals against 10 fail on a single
// byte. With 40 against 20 the first word of 16 fits, and the second would reach 32. One literal
// plus a copy of 200 makes 201 against 200.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FabDecodeDamaged,
    testing::Values(
        DamagedCase{"Empty", {}, kFabOutputCap, false, kRead},
        DamagedCase{"HalfAFlagWord", {0x01}, kFabOutputCap, false, kRead},
        DamagedCase{"LiteralMissing", {0x01, 0x00}, kFabOutputCap, false, kRead},
        DamagedCase{"LongFormWithoutB1", {0x02, 0x00, 0x00}, kFabOutputCap, false, kRead},
        DamagedCase{
            "LongFormWithoutThirdByte", {0x02, 0x00, 0x00, 0xF0}, kFabOutputCap, false, kRead},
        DamagedCase{"ShortFormWithoutItsByte", {0x01, 0x00, 0x41}, kFabOutputCap, false, kRead},
        DamagedCase{"NoEndMarker", {0x07, 0x00, 1, 2, 3}, kFabOutputCap, false, kRead},
        DamagedCase{"FlagWordAfterBit15Missing", concat({{0xFF, 0xFF}, counting(1, 15)}),
                    kFabOutputCap, false, kRead},
        // The word after the marker's last flag bit is fetched even though it is never used.
        DamagedCase{"WordAfterMarkerOnBit15Missing", concat({{0xFF, 0x7F}, counting(1, 15)}),
                    kFabOutputCap, false, kRead},
        DamagedCase{"ShortCopyFirst",
                    {0x00, 0x00, 0xFF},
                    kFabOutputCap,
                    true,
                    "a copy at unpacked byte 0 reaches back 1 byte, before the first byte"},
        DamagedCase{"LongCopyOneTooFar",
                    bodyOf(FabStreamBuilder().literals({1, 2, 3, 4}).longCopy(5, 3)), kFabOutputCap,
                    true, "a copy at unpacked byte 4 reaches back 5 bytes, before the first byte"},
        DamagedCase{"ExtendedCopyFirst",
                    {0x02, 0x00, 0x00, 0x00, 0x05},
                    kFabOutputCap,
                    true,
                    "a copy at unpacked byte 0 reaches back 4096 bytes, before the first byte"},
        DamagedCase{"LiteralPastCap", bodyOf(FabStreamBuilder().literals(counting(0, 11)).end()),
                    10, true, "it unpacks to more than 10 bytes"},
        DamagedCase{"WholeLiteralWordPastCap",
                    bodyOf(FabStreamBuilder().literals(counting(0, 40)).end()), 20, true,
                    "it unpacks to more than 20 bytes"},
        DamagedCase{"CopyPastCap",
                    bodyOf(FabStreamBuilder().literals({9}).longCopyExtended(1, 200).end()), 200,
                    true, "it unpacks to more than 200 bytes"}),
    CaseName{});

TEST(FabDecode, OutputUpToTheCapIsAccepted)
{
    FabStreamBuilder b;
    // 37 literals and a copy of 63 make exactly 100, so the limit itself is still allowed.
    b.literals(counting(0, 37)).longCopyExtended(1, 63).end();
    EXPECT_EQ(fabDecode(b.body(), 100), b.expected());
}

// A small file that would unpack to more than any memory allows is stopped at
// the default cap.
TEST(FabDecode, DefaultCapStopsDecompressionBomb)
{
    FabStreamBuilder b;
    b.literal(0);
    // The literal plus 65536 copies of 256 already make 16777217 bytes, one over the cap. The loop
    // adds one copy more.
    for (std::size_t i = 0; i < kFabOutputCap / 256 + 1; ++i) {
        b.longCopyExtended(1, 256);
    }
    b.end();
    // A copy costs three bytes and two flag bits, about 213,000 bytes in total, which proves that
    // the input really is small beside its output.
    ASSERT_LT(b.body().size(), 300'000u);
    try {
        fabDecode(b.body());
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Damaged);
        EXPECT_EQ(std::string(e.what()), "it unpacks to more than 16777216 bytes");
    }
}

// ---------------------------------------------------------------- encoding

TEST(FabEncode, SeventeenBytesExactly)
{
    // The first FF FF covers 16 literals, but only 15 follow it directly. The sixteenth, 0x0F,
    // comes after the next word, 05 00, whose bits are 1 for the literal 0x10 and then 01 for the
    // end marker.
    const Bytes expected = concat({{0x46, 0x41, 0x42, 0x0C, 0xFF, 0xFF},
                                   counting(0, 15),
                                   {0x05, 0x00, 0x0F, 0x10, 0x00, 0xF0, 0x00},
                                   zeros(7)});
    ASSERT_EQ(expected.size(), 35u);
    EXPECT_EQ(fabEncodeLiteral(counting(0, 17)), expected);
}

// How the encoder ends its output when r input bytes, 1 to 16, are left after the full blocks: the
// flag word, those r bytes, then closing.
struct TailRowCase {
    std::size_t r;
    Bytes flagWord;
    Bytes closing;
};

// A long form whose low nibble and third byte are zero ends the stream. The high nibble of b1 is
// part of a distance that goes unused, so rows may differ in it.
Bytes marker(std::uint8_t b1, std::size_t padding)
{
    return concat({{0x00, b1, 0x00}, zeros(padding)});
}

// The first of the r bytes belongs to bit 15 of the word before, so the flag word has r - 1 ones
// and then 01. Row 3 is 1, 1, 0, 1 = 0x000B. In rows 15 and 16 the marker's bits reach or cross
// bit 15, so one more flag word precedes the marker. Row 4 differs in its marker byte and the
// padding follows no simple count, hence a table.
const std::vector<TailRowCase> kTailTable = {
    {1, {0x02, 0x00}, marker(0xF0, 8)},
    {2, {0x05, 0x00}, marker(0xF0, 7)},
    {3, {0x0B, 0x00}, marker(0xF0, 6)},
    {4, {0x17, 0x00}, marker(0x00, 3)},
    {5, {0x2F, 0x00}, marker(0xF0, 4)},
    {6, {0x5F, 0x00}, marker(0xF0, 3)},
    {7, {0xBF, 0x00}, marker(0xF0, 2)},
    {8, {0x7F, 0x01}, marker(0xF0, 3)},
    {9, {0xFF, 0x02}, marker(0xF0, 2)},
    {10, {0xFF, 0x05}, marker(0xF0, 1)},
    {11, {0xFF, 0x0B}, marker(0xF0, 0)},
    {12, {0xFF, 0x17}, marker(0xF0, 15)},
    {13, {0xFF, 0x2F}, marker(0xF0, 14)},
    {14, {0xFF, 0x5F}, marker(0xF0, 13)},
    {15, {0xFF, 0xBF}, concat({{0x00, 0x00}, marker(0xF0, 10)})},
    {16, {0xFF, 0x7F}, concat({{0x01, 0x00}, marker(0xF0, 9)})},
};

// The input length whose tail row is r, after two or more blocks.
std::size_t lengthForRow(std::size_t r, std::size_t laterBlocks)
{
    // The first block takes 15 bytes and later ones 16: row 2 with no later block is 17 bytes, row
    // 1 with three is 64.
    return 15 + 16 * laterBlocks + r;
}

TEST(FabEncode, EveryTailRowIsByteExact)
{
    for (const TailRowCase& row : kTailTable) {
        for (std::size_t laterBlocks : {std::size_t{0}, std::size_t{3}}) {
            if (row.r == 1 && laterBlocks == 0) {
                continue;  // 16 bytes: below the minimum
            }
            const std::size_t n = lengthForRow(row.r, laterBlocks);
            const Bytes input = randomBytes(n, static_cast<unsigned>(n));
            const Bytes packed = fabEncodeLiteral(input);
            const Bytes lastInput(input.end() - static_cast<std::ptrdiff_t>(row.r), input.end());
            const Bytes tail = concat({row.flagWord, lastInput, row.closing});
            ASSERT_GE(packed.size(), tail.size());
            EXPECT_EQ(Bytes(packed.end() - static_cast<std::ptrdiff_t>(tail.size()), packed.end()),
                      tail)
                << "row " << row.r << ", n = " << n;
            // Four head bytes, two for each FF FF, the input itself, the tail's flag word and the
            // closing. For 17 bytes that is 4 + 2 + 17 + 2 + 10 = 35.
            EXPECT_EQ(packed.size(), 4 + 2 * (1 + laterBlocks) + n + 2 + row.closing.size());
        }
    }
}

TEST(FabEncode, PackedSizes)
{
    // Size does not grow steadily with length. 386 ends in row 3 with 9 closing bytes, 387 in row
    // 4 with 6, so the longer input packs two bytes smaller.
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {
        {17, 35}, {31, 53}, {32, 53}, {386, 449}, {387, 447}};
    for (const auto& [n, size] : cases) {
        EXPECT_EQ(fabLiteralPackedSize(n), size) << n;
        EXPECT_EQ(fabEncodeLiteral(zeros(n)).size(), size) << n;
    }
}

TEST(FabEncode, RefusesFewerThan17Bytes)
{
    for (std::size_t n : std::vector<std::size_t>{0, 1, 16}) {
        EXPECT_THROW(fabEncodeLiteral(zeros(n)), std::invalid_argument) << n;
        EXPECT_THROW(fabLiteralPackedSize(n), std::invalid_argument) << n;
    }
}

// Every length, so every tail row comes with several block counts. The
// decoder must stop at the marker and never need the zero bytes after it.
TEST(FabRoundTrip, EveryLengthFrom17To600)
{
    for (std::size_t n = 17; n <= 600; ++n) {
        const Bytes input = randomBytes(n, static_cast<unsigned>(n) * 31u);
        const Bytes packed = fabEncodeLiteral(input);
        ASSERT_EQ(packed.size(), fabLiteralPackedSize(n)) << n;
        ASSERT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{'F', 'A', 'B', 0x0C}));
        const std::span<const std::uint8_t> body = std::span(packed).subspan(kFabHeadSize);
        ASSERT_EQ(fabDecode(body), input) << n;

        // Subtracting one before the remainder and adding it after keeps r in 1 to 16 instead of 0
        // to 15: 31 gives 16 and 32 gives 1.
        const std::size_t r = (n - 15 - 1) % 16 + 1;
        // What is left of closing once the three marker bytes are taken off, or five where a flag
        // word stands before the marker.
        const std::size_t padding = kTailTable[r - 1].closing.size() - (r >= 15 ? 5 : 3);
        ASSERT_EQ(fabDecode(body.first(body.size() - padding)), input) << n;
    }
}

// ---------------------------------------------------------------- against a plain reference

// The decoder as the format reads, one flag bit and one byte at a time, with
// the same errors; the fast decoder must give exactly what it gives.
struct ReferenceResult {
    Bytes output;
    std::string error;  // empty when decoding reached the end marker
    bool operator==(const ReferenceResult&) const = default;
    // gtest finds this through the argument type, so a mismatch prints a size and the error and
    // not a long dump of bytes.
    friend void PrintTo(const ReferenceResult& r, std::ostream* os)
    {
        *os << r.output.size() << " bytes, error \"" << r.error << "\"";
    }
};

// Decodes the body without its head. Reads do not stop at the point of failure: they clear ok and
// return a harmless value, and the main loop tests ok before it acts on what it read.
ReferenceResult referenceDecode(std::span<const std::uint8_t> body, std::size_t cap)
{
    std::size_t pos = 0;
    ReferenceResult result;
    // An error returns nothing decoded.
    const auto fail = [&](const std::string& why) { return ReferenceResult{{}, why}; };
    unsigned word = 0;
    int bitsLeft = 0;
    const auto readWord = [&] {
        // pos does not pass body.size(), so the subtraction cannot wrap.
        if (body.size() - pos < 2) {
            return false;
        }
        word = static_cast<unsigned>(body[pos] | body[pos + 1] << 8);
        pos += 2;
        bitsLeft = 16;
        return true;
    };
    bool ok = readWord();
    const auto bit = [&] {
        const unsigned value = word & 1;
        word >>= 1;
        // Refills at once when the last bit is taken, not when the next bit is wanted. That puts
        // the new word ahead of the current token's bytes, as the format has it. The test of ok
        // first keeps an earlier failure from being overwritten.
        if (--bitsLeft == 0) {
            ok = ok && readWord();
        }
        return value;
    };
    const auto byte = [&] {
        if (pos >= body.size()) {
            ok = false;
            return std::uint8_t{0};
        }
        return body[pos++];
    };
    Bytes& out = result.output;
    const std::string read = "Stream read error";
    const std::string tooLarge =
        "it unpacks to more than " + std::to_string(cap) + (cap == 1 ? " byte" : " bytes");
    while (ok) {
        if (bit() == 1) {
            const std::uint8_t value = byte();
            // Comes before the cap check, so input that ends here reports a read error even when
            // the output is already full.
            if (!ok) {
                break;
            }
            if (out.size() >= cap) {
                return fail(tooLarge);
            }
            out.push_back(value);
            continue;
        }
        std::size_t length = 0;
        std::size_t distance = 0;
        if (bit() == 1) {
            const std::uint8_t b0 = byte();
            const std::uint8_t b1 = byte();
            // The twelve bits count up from 4096 back, so the distance is 1 to 4096 and cannot be
            // zero.
            distance = 4096u - ((b1 >> 4) * 256u + b0);
            length = (b1 & 0x0Fu) + 2;
            if ((b1 & 0x0F) == 0) {
                const std::uint8_t extended = byte();
                // A missing third byte reads as 0, which would otherwise pass for the end marker.
                if (!ok) {
                    break;
                }
                // The end marker and the no-op leave before the distance is checked, so their
                // distance bits may point before the first byte.
                if (extended == 0) {
                    return result;
                }
                if (extended == 1) {
                    continue;
                }
                // Values 2 to 255 give lengths 3 to 256.
                length = extended + 1u;
            }
        } else {
            // Both length bits are taken before the distance byte. If one of them is bit 15, the
            // new flag word lies ahead of that byte.
            const unsigned x = bit();
            const unsigned y = bit();
            length = 2 + 2 * x + y;
            distance = 256u - byte();
        }
        if (!ok) {
            break;
        }
        // Distance is tested before the cap, which decides the message when a copy breaks both
        // rules.
        if (distance > out.size()) {
            return fail("a copy at unpacked byte " + std::to_string(out.size()) + " reaches back " +
                        std::to_string(distance) + (distance == 1 ? " byte" : " bytes") +
                        ", before the first byte");
        }
        // out.size() is at most cap here, so subtracting cannot wrap.
        if (length > cap - out.size()) {
            return fail(tooLarge);
        }
        // One byte at a time, so a copy may read what it has just written: distance 1 and length 3
        // repeat the last byte three times.
        for (std::size_t i = 0; i < length; ++i) {
            out.push_back(out[out.size() - distance]);
        }
    }
    // The loop is left only after a failed read. The other endings return from inside it.
    return fail(read);
}

// Turns the exception into a value so that both decoders can be compared with one assertion.
ReferenceResult fastDecode(std::span<const std::uint8_t> body, std::size_t cap)
{
    try {
        return {fabDecode(body, cap), ""};
    } catch (const UserError& e) {
        return {{}, e.what()};
    }
}

// Streams with long all-literal runs (whole 0xFFFF words, four and more in a
// row), copies of every distance near the 16-byte pieces, cut at every length
// and decoded under caps that fall inside runs and copies.
TEST(FabDecode, SameAsPlainReferenceOnCutStreamsAndCaps)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
        FabStreamBuilder b;
        // At least 17 literals, so the first flag word is 0xFFFF and have stays above zero.
        b.literals(randomBytes(17 + below(150), seed));
        for (unsigned t = 0; t < 30; ++t) {
            const unsigned have = static_cast<unsigned>(b.expected().size());
            switch (below(4)) {
            case 0: b.literals(randomBytes(below(120), seed * 100 + t)); break;
            case 1: b.longCopyExtended(1 + below(std::min(have, 40u)), 3 + below(254)); break;
            case 2: b.shortCopy(1 + below(std::min(have, 256u)), 2 + below(4)); break;
            default: b.longCopy(1 + below(std::min(have, 4096u)), 3 + below(15)); break;
            }
        }
        b.end();
        const Bytes& body = b.body();
        const std::size_t full = b.expected().size();
        // The step is 1, 2 or 3 by seed. Seeds divisible by 3 try each cut, and the others cover
        // more streams for the same time.
        for (std::size_t cut = 0; cut <= body.size(); cut += 1 + seed % 3) {
            const auto part = std::span(body).first(cut);
            ASSERT_EQ(fastDecode(part, kFabOutputCap), referenceDecode(part, kFabOutputCap))
                << "seed " << seed << ", cut at " << cut;
        }
        // Runs up to full + 1, so caps just below, at and just above the real size can be met.
        for (std::size_t cap = 0; cap <= full + 1; cap += 1 + seed % 5) {
            ASSERT_EQ(fastDecode(body, cap), referenceDecode(body, cap))
                << "seed " << seed << ", cap " << cap;
        }
    }
}

// Runs of whole 0xFFFF words of every length up to 10 words (and the bytes
// between), so that a run ends at every place in a four-word step; cut and
// capped within its last words, so that it also stops just before or at the
// last word the input or the cap allows. A copy that reads the run's last
// bytes follows. The run starts at the first flag word, or after tokens that
// leave the flag bits at another place.
TEST(FabDecode, LiteralRunsOfEveryLengthSameAsPlainReference)
{
    for (const bool afterTokens : {false, true}) {
        for (std::size_t n = 1; n <= 16 * 10 + 17; ++n) {
            FabStreamBuilder b;
            if (afterTokens) {
                // One literal bit and four short-copy bits, so the run then starts at bit 5.
                b.literal(7).shortCopy(1, 2);
            }
            b.literals(randomBytes(n, static_cast<unsigned>(n)));
            const std::size_t runEnd = b.body().size();
            const std::size_t runOutputEnd = b.expected().size();
            // Reaches into the run's last 20 bytes, or the whole run if it is shorter. A length of
            // 40 makes the copy overlap itself.
            b.longCopyExtended(std::min<unsigned>(static_cast<unsigned>(n), 20), 40);
            b.literals(randomBytes(5, 1000 + static_cast<unsigned>(n))).end();
            const Bytes& body = b.body();
            const std::string run =
                "run of " + std::to_string(n) + (afterTokens ? " after tokens" : "");
            ASSERT_EQ(fabDecode(body), b.expected()) << run;
            // Taking at most runEnd off keeps the unsigned start from wrapping when the body is
            // shorter than 40 bytes.
            for (std::size_t cut = runEnd - std::min<std::size_t>(runEnd, 40); cut <= runEnd + 2;
                 ++cut) {
                // A buffer of its own, so that the sanitizers see any read past the cut.
                const Bytes part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
                ASSERT_EQ(fastDecode(part, kFabOutputCap), referenceDecode(part, kFabOutputCap))
                    << run << ", cut at " << cut;
            }
            // Starts 34 bytes before the run's end, a little more than two words of 16 literals,
            // again held at zero for short output.
            for (std::size_t cap = runOutputEnd - std::min<std::size_t>(runOutputEnd, 34);
                 cap <= runOutputEnd + 1; ++cap) {
                ASSERT_EQ(fastDecode(body, cap), referenceDecode(body, cap))
                    << run << ", cap " << cap;
            }
        }
    }
}

// The encoder as the format reads: head, blocks of FF FF and 15 then 16
// bytes, and the tail row.
Bytes referenceEncode(const Bytes& input)
{
    Bytes out = {'F', 'A', 'B', 0x0C};
    std::size_t at = 0;
    std::size_t left = input.size();
    // Stops with 1 to 16 bytes left, so the tail row is never empty: 32 leaves 17 after the first
    // block and 1 after the second.
    for (bool first = true; left > 16; first = false) {
        const std::size_t count = first ? 15 : 16;
        out.push_back(0xFF);
        out.push_back(0xFF);
        out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(at),
                   input.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        left -= count;
    }
    // Row r is stored at index r - 1, so the input must not be empty. The lengths used here start
    // at 17.
    const TailRowCase& row = kTailTable[left - 1];
    return concat({out, row.flagWord,
                   Bytes(input.end() - static_cast<std::ptrdiff_t>(left), input.end()),
                   row.closing});
}

TEST(FabEncode, SameAsPlainReference)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 17; n <= 700; ++n) {
        lengths.push_back(n);
    }
    lengths.insert(lengths.end(), {4096, 65536 + 7, 100 * 1024});
    for (std::size_t n : lengths) {
        const Bytes input = randomBytes(n, static_cast<unsigned>(n));
        ASSERT_EQ(fabEncodeLiteral(input), referenceEncode(input)) << n;
        // Appending must keep what the buffer already holds, hence the three bytes in front.
        Bytes appended = {1, 2, 3};
        fabAppendLiteral(input, appended);
        ASSERT_EQ(appended, concat({{1, 2, 3}, referenceEncode(input)})) << n;
    }
}

}  // namespace
}  // namespace quillfax
