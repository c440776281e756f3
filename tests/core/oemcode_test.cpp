/*
 * Checks the conversions between Windows-1252, code page 850, Unicode and UTF-8. Chosen characters
 * pin the expected results first, including the question mark that stands for whatever the target
 * page lacks. Loops over all 256 byte values then show that the tables can be inverted and that
 * they agree with the system's iconv. The iconv tests skip themselves where the converter does not
 * offer the code pages, so the fixed cases still hold on such systems.
 */
#include "charcodes/OemCode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <optional>
#include <string>

#include "tests/support/CodePages.h"

namespace quillfax {
namespace {

using test::unicodeToOem;

TEST(OemCode, ConvertsWindows1252CodesToCodePage850)
{
    struct Case {
        const char* name;
        std::uint8_t ansi;
        std::uint8_t oem;
    };
    // The cases cover bytes that stay the same, bytes that move and bytes without a counterpart.
    // The no-break space moves from 0xA0 to 0xFF, for instance, which a plain copy of the upper
    // half would get wrong.
    for (const Case c : {
             Case{"NUL", 0x00, 0x00},
             Case{"control", 0x1B, 0x1B},
             Case{"A", 65, 65},
             Case{"DEL", 0x7F, 0x7F},
             Case{"e acute", 233, 130},
             Case{"C cedilla", 0xC7, 0x80},
             Case{"u diaeresis", 0xFC, 0x81},
             Case{"y diaeresis", 0xFF, 0x98},
             Case{"no-break space", 0xA0, 0xFF},
             Case{"soft hyphen", 0xAD, 0xF0},
             Case{"f hook, the one 0x80-0x9F character in 850", 0x83, 0x9F},
             Case{"euro sign, not in 850", 0x80, '?'},
             Case{"S caron, not in 850", 0x8A, '?'},
             Case{"undefined in 1252", 0x81, '?'},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OemCode(c.ansi), c.oem);
    }
}

TEST(OemCode, BothTablesAreOneToOne)
{
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        // Getting each byte back proves that no two bytes share a character, since the reverse
        // lookup could return only one of them.
        EXPECT_EQ(unicodeToAnsi(ansiToUnicode(byte)), byte) << "1252 byte " << b;
        EXPECT_EQ(unicodeToOem(oemToUnicode(byte)), byte) << "850 byte " << b;
    }
    EXPECT_EQ(unicodeToAnsi(0x2500), std::nullopt) << "box drawing is not in 1252";
    EXPECT_EQ(unicodeToOem(0x2500), 0xC4);
    EXPECT_EQ(unicodeToOem(0x20AC), std::nullopt);
    // In 1252 the byte 0x80 is the euro sign, so U+0080 itself has no byte there.
    EXPECT_EQ(unicodeToAnsi(0x0080), std::nullopt)
        << "only the five undefined bytes are C1 controls";
}

TEST(AnsiTextToUtf8, GivesEachByteAsItsCodePage1252Character)
{
    EXPECT_EQ(ansiTextToUtf8(""), "");
    EXPECT_EQ(ansiTextToUtf8("a="), "a=");
    // 0xE9 is 11 101001 in binary. UTF-8 puts the upper bits in 0xC0 + 3 and the lower six in 0x80
    // + 0x29, which gives C3 A9.
    EXPECT_EQ(ansiTextToUtf8("\xE9"), "\xC3\xA9");      // e acute: two bytes
    EXPECT_EQ(ansiTextToUtf8("\x80"), "\xE2\x82\xAC");  // the euro sign: three bytes
}

TEST(OemRoundTrip, KeepsWhatBothCodePagesHoldAndTurnsTheRestIntoQuestionMarks)
{
    struct Case {
        const char* name;
        char32_t typed;
        char32_t kept;
    };
    // A character survives only if both pages hold it. U+0081 does have a 1252 byte in our table,
    // 0x81, but that byte has no counterpart in 850 and so ends as a question mark.
    for (const Case c : {
             Case{"A", U'A', U'A'},
             Case{"e acute", U'\u00E9', U'\u00E9'},
             Case{"f hook", U'\u0192', U'\u0192'},
             Case{"euro sign: 1252 only", U'\u20AC', U'?'},
             Case{"box drawing: 850 only", U'\u2500', U'?'},
             Case{"CJK: neither", U'\u4E00', U'?'},
             Case{"C1 control of an undefined 1252 byte", U'\u0081', U'?'},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oemRoundTrip(c.typed), c.kept);
    }
}

// --- The tables against the system's own converter.

class Iconv {
public:
    // iconv_open reports failure with the value -1, not null. Callers must check ok() before they
    // convert.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    // The object owns its descriptor; a copy would close the same one twice.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The bytes one input byte converts to; nullopt when the converter refuses it.
    std::optional<std::array<unsigned char, 4>> convert(std::uint8_t byte)
    {
        // The call with null buffers returns the descriptor to its initial state, so a byte
        // refused earlier cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[1] = {static_cast<char>(byte)};
        // The array starts as zeros, so a result shorter than four bytes leaves the rest zero.
        std::array<unsigned char, 4> out{};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out.data());
        std::size_t inLeft = 1;
        std::size_t outLeft = out.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return out;
    }

private:
    iconv_t cd_;
};

char32_t utf32le(const std::array<unsigned char, 4>& b)
{
    // The lowest byte comes first: AC 20 00 00 gives 0x20AC, the euro sign.
    return char32_t{b[0]} | char32_t{b[1]} << 8 | char32_t{b[2]} << 16 | char32_t{b[3]} << 24;
}

bool undefinedIn1252(unsigned b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

TEST(CodePageTables, MatchTheSystemConverter)
{
    // Naming the byte order keeps iconv from putting a byte order mark in front, which would use
    // up the four output bytes.
    Iconv ansi("UTF-32LE", "CP1252");
    Iconv oem("UTF-32LE", "CP850");
    if (!ansi.ok() || !oem.ok()) {
        GTEST_SKIP() << "this system's iconv lacks CP1252 or CP850";
    }

    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const auto fromSystem = ansi.convert(byte);
        if (!fromSystem) {
            // glibc leaves the five undefined bytes out; we keep them as C1 controls.
            EXPECT_TRUE(undefinedIn1252(b)) << "1252 byte " << b << " refused by the system";
            EXPECT_EQ(ansiToUnicode(byte), char32_t{b});
        } else {
            EXPECT_EQ(ansiToUnicode(byte), utf32le(*fromSystem)) << "1252 byte " << b;
        }

        const auto oemFromSystem = oem.convert(byte);
        // This must be an ASSERT, because the next line reads the optional.
        ASSERT_TRUE(oemFromSystem) << "850 byte " << b << " refused by the system";
        EXPECT_EQ(oemToUnicode(byte), utf32le(*oemFromSystem)) << "850 byte " << b;
    }
}

TEST(CodePageTables, OemCodeMatchesTheSystemConversion)
{
    Iconv toOem("CP850", "CP1252");
    if (!toOem.ok()) {
        GTEST_SKIP() << "this system's iconv cannot convert CP1252 to CP850";
    }

    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const auto fromSystem = toOem.convert(byte);
        // Code page 850 has one byte per character, so the first output byte is the whole result.
        // A refusal by the converter corresponds to our question mark.
        const std::uint8_t expected = fromSystem ? (*fromSystem)[0] : '?';
        EXPECT_EQ(OemCode(byte), expected) << "1252 byte " << b;
    }
}

}  // namespace
}  // namespace quillfax
