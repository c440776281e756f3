/*
 * Checks packing bytes into a MADSPACK container and reading them back, both from memory and
 * through a file system with a size limit. Files are either built by buildContainer, for header
 * and round-trip checks, or assembled by hand around a small FAB body, so that the declared size,
 * the length and the end of the stream can be set apart from each other. Two parameterised suites
 * feed such files to unpackContainer and readContainer and compare the data, or the exact message
 * and error kind. The hand-made constants depend on one another and must stay in their order of
 * definition.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "base/UserError.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::errorKindOf;
using test::errorOf;
using test::randomBytes;
using test::TempDir;
using Bytes = quillfax::ByteBuffer;

// A file of `size` bytes: the signature, then zeros.
Bytes signatureOnly(std::size_t size)
{
    // The size must be at least that of the signature, since the copy below does not check it.
    Bytes file(size, 0);
    std::copy(kMadspackSignature.begin(), kMadspackSignature.end(), file.begin());
    return file;
}

// A container around a hand-made FAB body, declaring `declared` unpacked bytes.
Bytes containerWithBody(const Bytes& body, std::uint32_t declared)
{
    Bytes file = signatureOnly(kMadspackHeaderSize);
    // Only the unpacked size at offset 18 is set. The packed size at offset 22 stays zero, so
    // these cases also need a reader that does not depend on it.
    storeU32LE(file, 18, declared);
    file.insert(file.end(), {'F', 'A', 'B', 0x0C});
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Literals 1..20, then the end marker.
const Bytes kTwentyLiterals = [] {
    // The literals are split 15 and 5 around further stream bytes, and the body comes to 2 + 15 +
    // 10 = 27 bytes. Changing its length shifts the sizes used in the cases below.
    Bytes body = {0xFF, 0xFF};
    for (std::uint8_t i = 1; i <= 15; ++i) {
        body.push_back(i);
    }
    body.insert(body.end(), {0x2F, 0x00, 16, 17, 18, 19, 20, 0x00, 0xF0, 0x00});
    return body;
}();

Bytes firstBytes(std::size_t n)
{
    Bytes out;
    for (std::size_t i = 1; i <= n; ++i) {
        // The cast wraps above 255; the callers here ask for at most 20.
        out.push_back(static_cast<std::uint8_t>(i));
    }
    return out;
}

// `text` with the placeholder NAME replaced by `name`.
std::string withName(std::string text, const std::string& name)
{
    // Only the first NAME is replaced, and text without one comes back unchanged. The cases need a
    // placeholder because the temporary folder's path is not known when they are written.
    if (const auto at = text.find("NAME"); at != std::string::npos) {
        text.replace(at, 4, name);
    }
    return text;
}

// ---------------------------------------------------------------- building

TEST(BuildContainer, HeaderOf386ByteFont)
{
    const Bytes file = buildContainer(Bytes(386, 0x55));
    ASSERT_EQ(file.size(), 625u);
    // Sizes are little-endian: 386 is 0x0182, stored as 82 01 00 00 at offset 18. The packed size
    // at offset 22 is 0x01C1 = 449, which is the 625 bytes of the file less the 176-byte header.
    const Bytes head = {0x4D, 0x41, 0x44, 0x53, 0x50, 0x41, 0x43, 0x4B, 0x20,
                        0x32, 0x2E, 0x30, 0x1A, 0x00, 0x01, 0x00, 0x01, 0x00,
                        0x82, 0x01, 0x00, 0x00, 0xC1, 0x01, 0x00, 0x00};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 26), head);
    EXPECT_EQ(Bytes(file.begin() + 26, file.begin() + 176), Bytes(150, 0));
    EXPECT_EQ(Bytes(file.begin() + 176, file.begin() + 180), (Bytes{'F', 'A', 'B', 0x0C}));
}

TEST(BuildContainer, RefusesFewerThan17Bytes)
{
    // 16 is the largest size refused; the round trip below starts at 17, so the two tests pin both
    // sides of the limit.
    EXPECT_THROW(buildContainer(Bytes(16, 1)), std::invalid_argument);
}

TEST(ContainerRoundTrip, EveryLengthFrom17To600)
{
    for (std::size_t n = 17; n <= 600; ++n) {
        const Bytes unpacked = randomBytes(n, static_cast<unsigned>(n));
        const Bytes file = buildContainer(unpacked);
        // Checking the total length against the size formula, and then both header fields, shows
        // which part is wrong before the unpacked bytes are compared. The lengths run one by one
        // so that a fault tied to a particular remainder cannot hide.
        ASSERT_EQ(file.size(), kMadspackHeaderSize + fabLiteralPackedSize(n)) << n;
        ASSERT_EQ(readU32LE(file, 18), n);
        ASSERT_EQ(readU32LE(file, 22), fabLiteralPackedSize(n));
        ASSERT_EQ(unpackContainer(file, "F.FF"), unpacked) << n;
    }
}

// ---------------------------------------------------------------- reading

TEST(UnpackContainer, EachSignatureByteIsCompared)
{
    const Bytes good = buildContainer(randomBytes(400, 1));
    for (std::size_t i = 0; i < kMadspackSignature.size(); ++i) {
        // Starting from a fresh copy keeps exactly one byte wrong per round; flipping the lowest
        // bit is the smallest change a comparison could miss.
        Bytes file = good;
        file[i] ^= 0x01;
        try {
            unpackContainer(file, "/fonts/A.FF");
            ADD_FAILURE() << "byte " << i << " not compared";
        } catch (const UserError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::NotAContainer);
            EXPECT_EQ(std::string(e.what()), "/fonts/A.FFis NOT a MADSPACK 2.0 file.");
        }
    }
}

TEST(UnpackContainer, IgnoresEverythingButSignatureSizeAndBody)
{
    const Bytes unpacked = randomBytes(500, 2);
    const Bytes good = buildContainer(unpacked);
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        Bytes file = good;
        // Bytes 14 to 179 are scrambled except the unpacked size at 18 to 21. That covers the
        // packed size at 22 and the four FAB bytes at 176, so neither may influence the result.
        for (std::size_t i = 14; i < 180; ++i) {
            if (i < 18 || i >= 22) {
                file[i] = static_cast<std::uint8_t>(rng());
            }
        }
        ASSERT_EQ(unpackContainer(file, "A.FF"), unpacked);
    }
}

// An error case left at the default kind expects ReadPastEnd; a success case never looks at the
// kind.
struct ReadCase {
    const char* name;
    Bytes file;
    Bytes expected;
    std::string error;  // empty: success
    ErrorKind kind = ErrorKind::ReadPastEnd;
};

class UnpackContainerCases : public testing::TestWithParam<ReadCase> {};

// Each read error names the file and says what is wrong with it.
const std::string kCutShort = "Stream read error: the font file \"/fonts/A.FF\" is cut short: its "
                              "packed data ends before its end marker.";

std::string tooShort(int size, const std::string& unit)
{
    // The minimum of 176 is written out, so a change of the header size has to be made here too.
    return "Stream read error: the font file \"/fonts/A.FF\" is too short: " +
           std::to_string(size) + " " + unit + ", a font file holds at least 176.";
}

TEST_P(UnpackContainerCases, GivesDataOrMessage)
{
    const ReadCase& c = GetParam();
    if (c.error.empty()) {
        EXPECT_EQ(unpackContainer(c.file, "/fonts/A.FF"), c.expected);
    } else {
        // The call is made twice because one helper returns the message and the other the kind.
        EXPECT_EQ(errorOf([&] { unpackContainer(c.file, "/fonts/A.FF"); }), c.error);
        EXPECT_EQ(errorKindOf([&] { unpackContainer(c.file, "/fonts/A.FF"); }), c.kind);
    }
}

Bytes truncated(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The declared size cuts the output: 5 gives the first five bytes, and values with the top bit set
// give none, as a negative size would. Declaring 21 for 20 decoded bytes is damage, not a short
// read. The truncation to 190 leaves 10 of the 27 body bytes. Lengths 175 and 176 sit on both
// sides of the header limit: below it the file is too short, from it on the packed data is cut
// short.
INSTANTIATE_TEST_SUITE_P(
    Files, UnpackContainerCases,
    testing::Values(
        ReadCase{"AllDeclared", containerWithBody(kTwentyLiterals, 20), firstBytes(20), ""},
        ReadCase{"FewerDeclared", containerWithBody(kTwentyLiterals, 5), firstBytes(5), ""},
        ReadCase{"ZeroDeclared", containerWithBody(kTwentyLiterals, 0), {}, ""},
        ReadCase{"NegativeDeclared", containerWithBody(kTwentyLiterals, 0x80000000u), {}, ""},
        ReadCase{"MinusOneDeclared", containerWithBody(kTwentyLiterals, 0xFFFFFFFFu), {}, ""},
        ReadCase{"MoreDeclaredThanDecoded",
                 containerWithBody(kTwentyLiterals, 21),
                 {},
                 "it declares 21 unpacked bytes but holds only 20",
                 ErrorKind::Damaged},
        ReadCase{"CopyBeforeFirstByte",
                 containerWithBody({0x00, 0x00, 0xFF}, 2),
                 {},
                 "a copy at unpacked byte 0 reaches back 1 byte, before the first byte",
                 ErrorKind::Damaged},
        ReadCase{"StreamEndsEarly",
                 truncated(containerWithBody(kTwentyLiterals, 20), 190),
                 {},
                 kCutShort},
        ReadCase{"Empty", {}, {}, "Stream read error: the font file \"/fonts/A.FF\" is empty."},
        ReadCase{"OneByte", Bytes(1, 'M'), {}, tooShort(1, "byte")},
        ReadCase{"ShortHeader",
                 truncated(buildContainer(Bytes(20, 1)), 175),
                 {},
                 tooShort(175, "bytes")},
        // The header is read before it is compared, so this is no not-a-container case.
        ReadCase{"ShortHeaderWithoutSignature", Bytes(100, 0x41), {}, tooShort(100, "bytes")},
        ReadCase{"HeaderOnly", signatureOnly(176), {}, kCutShort},
        ReadCase{"HeaderAndFabHead", signatureOnly(180), {}, kCutShort}),
    CaseName{});

struct LimitCase {
    const char* name;
    Bytes file;
    std::size_t maxFileSize;
    std::string error;  // empty: success, giving firstBytes(20)
    ErrorKind kind = ErrorKind::ReadPastEnd;
};

class ReadContainerLimit : public testing::TestWithParam<LimitCase> {};

// A file larger than the reader takes is too large, however its stream ends;
// one cut off within the limit is a read error as ever.
TEST_P(ReadContainerLimit, GivesDataOrMessage)
{
    const LimitCase& c = GetParam();
    TempDir dir;
    // The case goes through a real file, so that the limit applies to what is read from disk.
    dir.write("A.FF", c.file);
    PosixFileSystem fs;
    const std::string name = dir.file("A.FF");
    if (c.error.empty()) {
        EXPECT_EQ(readContainer(name, fs, c.maxFileSize), firstBytes(20));
    } else {
        EXPECT_EQ(errorOf([&] { readContainer(name, fs, c.maxFileSize); }),
                  withName(c.error, name));
        EXPECT_EQ(errorKindOf([&] { readContainer(name, fs, c.maxFileSize); }), c.kind);
    }
}

Bytes withTrailing(Bytes file, std::size_t extra)
{
    // The extra bytes follow the end marker, so the stream itself stays complete.
    file.insert(file.end(), extra, 0xEE);
    return file;
}

// 176 header bytes, 4 FAB bytes and 27 body bytes make the 207 that the limits below are chosen
// around.
const Bytes kTwenty = containerWithBody(kTwentyLiterals, 20);  // 207 bytes

// The limit is inclusive: 207 bytes pass a limit of 207. With a limit of 200 the same file is too
// large, while a file of exactly 200 bytes gets the cut-short error. A reader that merely stopped
// at the limit could not tell these two apart.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadContainerLimit,
    testing::Values(LimitCase{"WithinLimit", kTwenty, 207, ""},
                    LimitCase{"TrailingBytesPastLimit", withTrailing(kTwenty, 5000), 207,
                              "The font file \"NAME\" is too large: it holds more than 207 "
                              "bytes, more than any font needs.",
                              ErrorKind::TooLarge},
                    LimitCase{"StreamPastLimit", kTwenty, 200,
                              "The font file \"NAME\" is too large: it holds more than 200 "
                              "bytes, more than any font needs.",
                              ErrorKind::TooLarge},
                    LimitCase{"CutOffExactlyAtLimit", truncated(kTwenty, 200), 200,
                              "Stream read error: the font file \"NAME\" is cut short: its "
                              "packed data ends before its end marker."}),
    CaseName{});

// A device without end is no font file: refused as what it is, not read.
TEST(ReadContainer, EndlessDeviceIsNotARegularFile)
{
    PosixFileSystem fs;
    // The limit of 1000 would also end the read, but the message must name the kind of file and
    // not its size.
    EXPECT_EQ(errorOf([&] { readContainer("/dev/zero", fs, 1000); }),
              "Cannot open file \"/dev/zero\". It is a character device, not a regular file.");
}

TEST(ReadContainer, MissingFileNamesItAndTheReason)
{
    TempDir dir;
    PosixFileSystem fs;
    const std::string name = dir.file("none.FF");
    // Leaving out the limit exercises the default argument as well.
    EXPECT_EQ(errorOf([&] { readContainer(name, fs); }),
              "Cannot open file \"" + name + "\". No such file or directory");
}

}  // namespace
}  // namespace quillfax
