// Console fonts (PSF 1 and 2), GNU Unifont .hex and gzip-compressed input,
// read through importFont from bytes made here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/Bdf.h"
#include "exchange/FontImport.h"
#include "exchange/Gzip.h"
#include "tests/support/GzipBytes.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::gzip;

using test::CaseName;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

// --- making fonts ---------------------------------------------------------------

// Byte b of row r of glyph g: a different pattern for every glyph, with bits
// set in the padding past the width too, which must not count.
std::uint8_t patternByte(std::size_t glyph, std::size_t row, std::size_t byte)
{
    // The product is shifted right by 2 and then cut to its low 8 bits: glyph 0, row 0, byte 0
    // gives 73 >> 2 = 18, and glyph 1 gives 38 * 73 >> 2 = 693, kept as 0xB5. holdsGlyph calls
    // this again to know what to expect, so a change here changes the fonts and the checks
    // together.
    return static_cast<std::uint8_t>((glyph * 37 + row * 11 + byte * 5 + 1) * 73 >> 2);
}

// Writes glyph after glyph, each row by row from the top, with every row starting on a whole byte:
// a width of 13 takes 2 bytes a row, the last 3 bits being padding.
void appendGlyphs(Bytes& out, std::size_t count, int width, int height)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (std::size_t g = 0; g < count; ++g) {
        for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
            for (std::size_t b = 0; b < rowBytes; ++b) {
                out.push_back(patternByte(g, r, b));
            }
        }
    }
}

// Lowest byte first, whatever the byte order of the machine: 300 becomes 2C 01 00 00.
void appendU32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Header and glyphs only. Glyphs are 8 pixels wide, so `height` is also the bytes of one glyph.
// Bit 0 of the mode picks 512 glyphs over 256. A mode that promises a Unicode table gets none
// here: the caller appends it, or leaves it out to make a broken file.
Bytes psf1(std::uint8_t mode, std::uint8_t height)
{
    Bytes out{0x36, 0x04, mode, height};
    appendGlyphs(out, (mode & 1) != 0 ? 512 : 256, 8, height);
    return out;
}

// Entries of 16-bit units, each closed by FFFF.
void appendPsf1Table(Bytes& out, const std::vector<std::vector<std::uint16_t>>& entries)
{
    for (const auto& entry : entries) {
        for (const std::uint16_t unit : entry) {
            // Low byte first, so the euro sign 0x20AC is written AC 20.
            out.push_back(static_cast<std::uint8_t>(unit));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        out.push_back(0xFF);
        out.push_back(0xFF);
    }
}

// The values of a PSF 2 header after its magic, in the order psf2Header writes them. The
// designated initializers in the cases must keep to this order too, which is why they name height
// before width.
struct Psf2Header {
    std::uint32_t version = 0;
    std::uint32_t headerSize = 32;
    std::uint32_t flags = 0;
    std::uint32_t count = 0;
    std::uint32_t glyphBytes = 0;  // 0: what width x height take
    std::uint32_t height = 0;
    std::uint32_t width = 0;
};

Bytes psf2Header(Psf2Header h)
{
    // Only a size left at 0 is worked out, so a case can state a wrong one. For 13 x 9 pixels it
    // is 2 * 9 = 18. A width of 0 would give 0 here, so the case that needs such a header sets the
    // size itself.
    if (h.glyphBytes == 0) {
        h.glyphBytes = (h.width + 7) / 8 * h.height;
    }
    Bytes out{0x72, 0xB5, 0x4A, 0x86};
    for (const std::uint32_t v :
         {h.version, h.headerSize, h.flags, h.count, h.glyphBytes, h.height, h.width}) {
        appendU32(out, v);
    }
    // A header size above 32 is filled up with 0xEE, bytes that would show if they were read as
    // glyphs. The larger of the two sizes is taken so that a header size below 32, such as 28,
    // changes only the field and does not cut the bytes already written.
    out.resize(std::max<std::size_t>(out.size(), h.headerSize), 0xEE);
    return out;
}

// The glyphs are sized from width and height, not from glyphBytes, and all `count` of them are
// really made. Cases with a false glyph size or a huge count therefore use psf2Header alone.
Bytes psf2(Psf2Header h)
{
    Bytes out = psf2Header(h);
    appendGlyphs(out, h.count, static_cast<int>(h.width), static_cast<int>(h.height));
    return out;
}

// Entries of UTF-8 text (FE starting a sequence), each closed by FF.
void appendPsf2Table(Bytes& out, const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        // The text goes in byte for byte and is not checked, so broken UTF-8 can be written on
        // purpose.
        out.insert(out.end(), entry.begin(), entry.end());
        out.push_back(0xFF);
    }
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Every file gets the same name, which the expected messages quote. The .hex and gzip tests pass
// their bytes under it as well, so they rely on the format being told from the content and not
// from the ending.
FontImport import(const Bytes& file, const ImportOptions& options = {})
{
    return importFont(file, "in.psf", options);
}

// Whether code `code` holds glyph `glyph` of the pattern whole: its width,
// the font's height, each pixel ink `ink` where the glyph's bit is set.
::testing::AssertionResult holdsGlyph(const Ttipofont1& font, int code, std::size_t glyph,
                                      int width, int height, std::uint8_t ink = 1)
{
    const TLetter& letter = glyphAt(font, glyphIndexOfCode(code));
    // Sizes are compared before any pixel is read, because the index below is worked out from the
    // expected width and would point at other pixels in a letter of another width.
    if (letter.present == 0 || letter.width != width || font.height != height) {
        return ::testing::AssertionFailure()
               << "code " << code << ": present " << int{letter.present} << ", "
               << int{letter.width} << " x " << int{font.height} << ", not " << width << " x "
               << height;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t byte =
                patternByte(glyph, static_cast<std::size_t>(y), static_cast<std::size_t>(x) / 8);
            // The leftmost pixel is the highest bit: x = 0 tests bit 7 of byte 0, and x = 9 tests
            // bit 6 of byte 1. The shift binds tighter than the &.
            const bool set = (byte >> (7 - x % 8) & 1) != 0;
            const std::uint8_t pixel = letter.pixels[pixelIndex(width, x, y)];
            // A clear bit must give exactly 0 and a set bit exactly `ink`, so a pixel of another
            // ink fails as well.
            if (pixel != (set ? ink : 0)) {
                return ::testing::AssertionFailure() << "code " << code << ": pixel (" << x << ", "
                                                     << y << ") is " << int{pixel} << ", not of "
                                                     << "glyph " << glyph;
            }
        }
    }
    return ::testing::AssertionSuccess() << "code " << code << " holds glyph " << glyph;
}

// Codes come out in rising order, the order of the keys of a std::map, so the result can be
// compared directly with the codes a case lists.
std::vector<int> presentCodes(const Ttipofont1& font)
{
    std::vector<int> codes;
    for (int code = 1; code <= kGlyphSlots; ++code) {
        if (font.letters[static_cast<std::size_t>(glyphIndexOfCode(code))].present != 0) {
            codes.push_back(code);
        }
    }
    return codes;
}

// --- PSF that reads ----------------------------------------------------------------

struct PsfCase {
    const char* name;
    // A function rather than the bytes, so that a font is made when its test runs and not when the
    // list of cases is built.
    std::function<Bytes()> file;
    int width;
    int height;
    std::map<int, std::size_t> glyphOfCode;  // every present code, its glyph
};

// What a font without a Unicode table gives: the code is the glyph's index. Glyph 0 has no code,
// as codes start at 1, and `count` itself is left out: 100 glyphs give codes 1 to 99, while 256
// give all of 1 to kGlyphSlots.
std::map<int, std::size_t> glyphCAtCodeC(int count)
{
    std::map<int, std::size_t> codes;
    for (int code = 1; code <= kGlyphSlots && code < count; ++code) {
        codes[code] = static_cast<std::size_t>(code);
    }
    return codes;
}

// A table for `count` glyphs, with these entries first and empty ones after.
template <typename Entry>
std::vector<Entry> tableOf(std::size_t count, std::vector<Entry> first)
{
    // A list longer than `count` would be cut here, so `first` must hold no more than `count`
    // entries.
    first.resize(count);
    return first;
}

std::vector<PsfCase> psfCases()
{
    return {
        {"Psf1WithoutTableGivesGlyphCAtCodeC", [] { return psf1(0, 16); }, 8, 16,
         glyphCAtCodeC(256)},
        {"Psf1Of512GlyphsWithTable",
         [] {
             // Mode 3 is bit 0, 512 glyphs, with bit 1, a Unicode table. Glyph 300 can be reached
             // only if the glyphs past 255 are read and the table is looked for after all 512.
             Bytes f = psf1(0x03, 14);
             // 'A' on glyph 300; the euro sign (code 128) on glyph 5 after a
             // character outside the codes; 'B' twice, the first glyph wins.
             std::vector<std::vector<std::uint16_t>> entries(512);
             entries[5] = {0x263A, 0x20AC};
             entries[7] = {'B'};
             entries[9] = {'B', 'C'};
             entries[300] = {'A'};
             appendPsf1Table(f, entries);
             return f;
         },
         8,
         14,
         {{'A', 300}, {'B', 7}, {'C', 9}, {128, 5}}},
        {"Psf1SequencesNameNoCharacter",
         [] {
             // Within an entry FFFE starts a sequence that runs to the next FFFE or to the closing
             // FFFF. The 'e' in the entries of glyphs 1 and 2 stands only in sequences, so code
             // 'e' goes to glyph 3, and 'x' gets no glyph at all.
             Bytes f = psf1(0x06, 8);
             std::vector<std::vector<std::uint16_t>> entries(256);
             entries[1] = {'a', 0xFFFE, 'e', 0x0301};          // 'a' alone; the sequence e + acute
             entries[2] = {0xFFFE, 'e', 0x0301, 0xFFFE, 'x'};  // a sequence of one is no character
             entries[3] = {'e'};
             appendPsf1Table(f, entries);
             return f;
         },
         8,
         8,
         {{'a', 1}, {'e', 3}}},
        {"Psf2WideGlyphsPaddedRowsWithoutTable",
         [] { return psf2({.count = 100, .height = 9, .width = 13}); }, 13, 9, glyphCAtCodeC(100)},
        {"Psf2HeaderLongerThan32Bytes",
         [] { return psf2({.headerSize = 40, .count = 200, .height = 6, .width = 3}); }, 3, 6,
         glyphCAtCodeC(200)},
        {"Psf2OfTheWidestCell", [] { return psf2({.count = 130, .height = 2, .width = 255}); }, 255,
         2, glyphCAtCodeC(130)},
        {"Psf2WithUtf8Table",
         [] {
             // Six glyphs and six entries, the fifth empty. 'Z' is taken by glyph 0, so its second
             // mention on glyph 3 is passed over. The 'A' on glyph 3 follows FE and belongs to a
             // sequence, which leaves code 'A' to glyph 5.
             Bytes f = psf2({.flags = 1, .count = 6, .height = 12, .width = 10});
             // The fourth entry is split into several literals because a hex escape takes in every
             // hex digit after it: "\xFEA" would be read as one escape and not as FE followed by
             // 'A'.
             appendPsf2Table(f, {
                                    "\xF0\x9F\x98\x80Z",  // a 4-byte character, then 'Z'
                                    "\xE2\x82\xAC",       // the euro sign, code 128
                                    "\xC2\x81",           // U+0081, of byte 81, past the codes
                                    "Z"
                                    "\xFE"
                                    "A\xCC\x81",  // 'Z' again; A + acute
                                    "",
                                    "A",
                                });
             return f;
         },
         10,
         12,
         {{'Z', 0}, {128, 1}, {'A', 5}}},
    };
}

// A case is shown by its name where a test fails.
void PrintTo(const PsfCase& c, std::ostream* out) { *out << c.name; }

class PsfReadTest : public ::testing::TestWithParam<PsfCase> {};

// Each case is read twice, plain and gzip-compressed, and must give the same result. Checking the
// listed codes alone would miss glyphs given to further codes, so the full list of present codes
// is compared too.
TEST_P(PsfReadTest, GivesEachCodeItsGlyphWholeAndNoOther)
{
    const PsfCase& c = GetParam();
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "gzip-compressed" : "plain");
        const Bytes file = compressed ? gzip(c.file()) : c.file();
        const FontImport imported = import(file);
        std::vector<int> expected;
        for (const auto& [code, glyph] : c.glyphOfCode) {
            EXPECT_TRUE(holdsGlyph(imported.font, code, glyph, c.width, c.height));
            expected.push_back(code);
        }
        EXPECT_EQ(presentCodes(imported.font), expected);
        EXPECT_EQ(imported.font.maxWidth, c.width);
        // A font that fills every code must give no notice. That happens with 130 glyphs and no
        // table, which cover codes 1 to 128; with 100 glyphs the notice counts 128 - 99 = 29
        // codes.
        const std::size_t absent = kGlyphSlots - expected.size();
        if (absent > 0) {
            EXPECT_THAT(imported.notices,
                        ::testing::ElementsAre(std::to_string(absent) +
                                               " codes of 1 to 128 have no glyph in \"in.psf\" "
                                               "and stay absent"));
        } else {
            EXPECT_TRUE(imported.notices.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PsfReadTest, ::testing::ValuesIn(psfCases()), CaseName{});

TEST(PsfRead, OneBitPixelsTakeTheInkOfFullCoverage)
{
    ImportOptions options;
    options.inks = {{1, 3, 2}};  // full coverage: ink 2
    const Ttipofont1 font = import(psf1(0, 8), options).font;
    // A font without a table, so code 'A' holds glyph 65. Its set bits must come out as ink 2 and
    // its clear ones still as 0.
    EXPECT_TRUE(holdsGlyph(font, 'A', 'A', 8, 8, 2));
}

TEST(PsfRead, SizeIsTheCellHeightAndNoOther)
{
    ImportOptions options;
    options.size = 14;
    EXPECT_TRUE(holdsGlyph(import(psf1(0, 14), options).font, 'x', 'x', 8, 14));
    // The same font of 14 rows asked for at 16: it is refused, not scaled, and the message names
    // the size that it has.
    options.size = 16;
    EXPECT_THAT(
        test::errorOf([&] { import(psf1(0, 14), options); }),
        ::testing::Optional(std::string("Cannot import \"in.psf\": it has no size of 16 "
                                        "pixels; its size is 14 (the size option picks one)")));
}

TEST(PsfRead, CodeCOfAUnicodeFontIsByteCOfWindows1252)
{
    // The glyph of each code's character in Windows-1252 is glyph (code + 1) % 256.
    Bytes f = psf1(0x02, 4);
    std::vector<std::vector<std::uint16_t>> entries(256);
    const std::map<int, std::uint16_t> characters = {
        {'~', '~'}, {0x7F, 0x7F}, {0x80, 0x20AC}, {1, 1}};
    for (const auto& [code, character] : characters) {
        // Glyphs are set one past their code, code 0x80 on glyph 129 for instance, so a reader
        // that ignored the table and took the code as the index would fail. None of the four codes
        // reaches the wrap at 256.
        entries[static_cast<std::size_t>(code + 1) % 256] = {character};
    }
    // Latin-1's 0x80 and characters of 1252 past the codes: none is a code.
    entries[200] = {0x0080, 0x0081, 0x00E9, 0x0192};
    appendPsf1Table(f, entries);
    const Ttipofont1 font = import(f).font;
    for (const auto& [code, character] : characters) {
        EXPECT_TRUE(holdsGlyph(font, code, static_cast<std::size_t>(code + 1) % 256, 8, 4));
    }
    // The loop above has looked for each expected code, so an equal count is enough to show that
    // there is no other.
    EXPECT_EQ(presentCodes(font).size(), characters.size());
}

// --- PSF that does not ------------------------------------------------------------

struct BadCase {
    const char* name;
    std::function<Bytes()> file;
    // The text expected right after the prefix `Cannot import "in.psf": `. It may stop short of
    // the end of the message, as the tests look for it as a substring.
    const char* message;
    ErrorKind kind = ErrorKind::InvalidImport;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

// `n` must not be greater than the size, or the unsigned subtraction wraps round to a huge size.
Bytes withoutLast(Bytes bytes, std::size_t n)
{
    bytes.resize(bytes.size() - n);
    return bytes;
}

Bytes psf1WithTable(const std::vector<std::vector<std::uint16_t>>& entries)
{
    Bytes f = psf1(0x02, 2);
    appendPsf1Table(f, entries);
    return f;
}

// A PSF 2 font of two glyphs whose Unicode table has the entries given.
template <typename... Entries>
Bytes psf2WithTable(Entries... entries)
{
    // The header takes 32 bytes and the glyphs 2 * 2, so the table starts at byte 36, counted from
    // 0. The byte positions in the expected messages follow from this. Giving fewer than two
    // entries makes a table that ends too early.
    Bytes f = psf2({.flags = 1, .count = 2, .height = 2, .width = 8});
    appendPsf2Table(f, {std::string(entries)...});
    return f;
}

// The bytes of `values`, written so that the tables of cases hold no braces.
template <typename... Values>
Bytes bytesOfValues(Values... values)
{
    // The cast is required: inside braces the language refuses to narrow an int parameter to a
    // byte.
    return Bytes{static_cast<std::uint8_t>(values)...};
}

std::vector<BadCase> badPsfCases()
{
    // Numbers in the messages follow from the bytes made: 512 glyphs of 16 bytes less one leave
    // 8191, and 3 glyphs of 2 * 4 bytes less one leave 23. A character cut by the end of the file
    // counts as a table cut short, not as broken UTF-8. For the height 0xFFFFFFFF the message is
    // expected to say 65536.
    return {
        {"Psf1HeaderCutShort", [] { return bytesOfValues(0x36, 0x04, 0x00); },
         "its PSF header is cut short"},
        {"Psf1UnknownMode", [] { return psf1(0x08, 16); },
         "its PSF 1 mode 8 is none that PSF 1 has"},
        {"Psf1GlyphsOf0Rows", [] { return bytesOfValues(0x36, 0x04, 0x00, 0x00); },
         "its glyphs are 0 pixels high"},
        {"Psf1GlyphsCutShort", [] { return withoutLast(psf1(0x01, 16), 1); },
         "it is cut short: its 512 glyphs of 16 bytes need more than the 8191 bytes after its "
         "header"},
        {"Psf1TableCutShort",
         [] { return withoutLast(psf1WithTable(tableOf<std::vector<std::uint16_t>>(256, {})), 1); },
         "its Unicode table is cut short in the entry of glyph 255 of 256"},
        {"Psf1TableMissing", [] { return psf1(0x02, 2); },
         "its Unicode table is cut short in the entry of glyph 0 of 256"},
        {"Psf2HeaderCutShort", [] { return withoutLast(psf2Header({.count = 1}), 1); },
         "its PSF header is cut short"},
        {"Psf2OtherVersion",
         [] { return psf2({.version = 1, .count = 1, .height = 1, .width = 1}); },
         "it is of PSF 2 version 1; only version 0 is known"},
        {"Psf2HeaderSizeTooSmall",
         [] { return psf2({.headerSize = 28, .count = 1, .height = 1, .width = 1}); },
         "its PSF header size of 28 bytes does not fit the header and the file of 33 bytes"},
        {"Psf2HeaderSizePastTheFile",
         [] {
             Bytes f = psf2({.count = 1, .height = 1, .width = 1});
             // Byte 8 is the low byte of the header size, after 4 bytes of magic and 4 of version,
             // so the size becomes 64 in a file of 33 bytes. Setting headerSize to 64 instead
             // would make psf2Header pad the file until it fitted.
             f[8] = 0x40;
             return f;
         },
         "its PSF header size of 64 bytes does not fit"},
        {"Psf2NoGlyph", [] { return psf2({.count = 0, .height = 8, .width = 8}); },
         "it has no glyph"},
        {"Psf2Width0", [] { return psf2Header({.count = 1, .glyphBytes = 1, .height = 8}); },
         "its glyphs are 0 x 8 pixels"},
        {"Psf2GlyphSizeThatDoesNotAddUp",
         [] { return psf2Header({.count = 1, .glyphBytes = 17, .height = 8, .width = 9}); },
         "its glyphs are 17 bytes each, where 9 x 8 pixels take 16"},
        {"Psf2GlyphsCutShort",
         [] { return withoutLast(psf2({.count = 3, .height = 4, .width = 12}), 1); },
         "it is cut short: its 3 glyphs of 8 bytes need more than the 23 bytes after its header"},
        // Told by the header alone: nothing of the size it claims is allocated.
        {"Psf2ClaimingFourBillionGlyphs",
         [] { return psf2Header({.count = 0xFFFFFFFF, .height = 255, .width = 255}); },
         "it is cut short: its 4294967295 glyphs of 8160 bytes need more than the 0 bytes"},
        {"Psf2WiderThanACell", [] { return psf2Header({.count = 1, .height = 16, .width = 256}); },
         "its glyphs are 256 x 16 pixels; a font file holds glyphs of at most 255 x 255",
         ErrorKind::TooLarge},
        {"Psf2HigherThanACell",
         [] { return psf2Header({.count = 1, .height = 0xFFFFFFFF, .width = 8}); },
         "its glyphs are 8 x 65536 pixels; a font file holds glyphs of at most 255 x 255",
         ErrorKind::TooLarge},
        {"Psf2TableCutShort", [] { return psf2WithTable("A"); },
         "its Unicode table is cut short in the entry of glyph 1 of 2"},
        {"Psf2TableCutInACharacter",
         [] { return withoutLast(psf2WithTable("A", "\xE2\x82\xAC"), 2); },
         "its Unicode table is cut short in the entry of glyph 1 of 2"},
        {"Psf2TableWithALoneContinuationByte", [] { return psf2WithTable("A\x80", ""); },
         "its Unicode table has broken UTF-8 at byte 37, in the entry of glyph 0"},
        {"Psf2TableWithAnOverlongCharacter", [] { return psf2WithTable("", "\xE0\x81\x81"); },
         "its Unicode table has broken UTF-8 at byte 37, in the entry of glyph 1"},
        {"Psf2TableWithASurrogate", [] { return psf2WithTable("\xED\xA0\x80", ""); },
         "its Unicode table has broken UTF-8 at byte 36"},
        {"Psf2TablePastUnicode", [] { return psf2WithTable("\xF4\x90\x80\x80", ""); },
         "its Unicode table has broken UTF-8 at byte 36"},
        {"Psf2TableWithAnEndInACharacter", [] { return psf2WithTable("\xC3", ""); },
         "its Unicode table has broken UTF-8 at byte 36"},
    };
}

// A file of a console font, or a gzip stream, that is refused: the message and the kind.
class RefuseTest : public ::testing::TestWithParam<BadCase> {};

// Runs for the PSF cases and for the gzip cases further down. The file is made once and imported
// twice, once for the message and once for the kind of error.
TEST_P(RefuseTest, SaysWhatIsWrong)
{
    const BadCase& c = GetParam();
    const Bytes file = c.file();
    EXPECT_THAT(
        test::errorOf([&] { import(file); }),
        ::testing::Optional(HasSubstr(std::string("Cannot import \"in.psf\": ") + c.message)));
    EXPECT_EQ(test::errorKindOf([&] { import(file); }), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Psf, RefuseTest, ::testing::ValuesIn(badPsfCases()), CaseName{});

// --- Unifont .hex -----------------------------------------------------------------

// The .hex line of glyph `glyph` of the pattern at `character`, 8 or 16 wide.
std::string hexLine(const char* character, std::size_t glyph, int width)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = std::string(character) + ":";
    for (std::size_t r = 0; r < 16; ++r) {
        // Always 16 rows, so a width of 8 gives 32 digits and a width of 16 gives 64, two digits
        // to a byte with the high half first.
        for (std::size_t b = 0; b < static_cast<std::size_t>(width / 8); ++b) {
            const std::uint8_t byte = patternByte(glyph, r, b);
            line += kDigits[byte >> 4];
            line += kDigits[byte & 15];
        }
    }
    return line;
}

TEST(UnifontHexRead, GivesEachCodeTheGlyphOfItsCharacterAtItsOwnWidth)
{
    // Glyph numbers only choose the pattern here; the code comes from the character before the
    // colon. The lines also differ in how they end: LF, CR LF, an empty line after, and nothing at
    // the end of the file.
    std::string text = hexLine("0041", 1, 8) + "\n" +     // 'A'
                       hexLine("20AC", 2, 16) + "\r\n" +  // the euro sign, code 128
                       hexLine("0042", 3, 16) + "\n\n" +  // 'B', an empty line after it
                       hexLine("0041", 4, 8) + "\n" +     // 'A' again: the first wins
                       hexLine("00E9", 5, 8) + "\n" +     // past the codes
                       hexLine("1F600", 6, 16) + "\n" +   // past the BMP
                       hexLine("007F", 7, 8);             // no end of line
    // Lowers the first 'A' found past offset 60. The first line takes 38 characters and the second
    // line's digits start at offset 43, so this lands in the digits of the euro sign: the FA of
    // its ninth row becomes Fa. The loop takes references, both to change the text and to compare
    // addresses within it.
    for (char& c : text) {
        if (&c > text.data() + 60 && c == 'A') {
            c = 'a';  // digits in lower case too
            break;
        }
    }
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "gzip-compressed" : "plain");
        const Bytes file = compressed ? gzip(bytesOf(text)) : bytesOf(text);
        const FontImport imported = import(file);
        EXPECT_TRUE(holdsGlyph(imported.font, 'A', 1, 8, 16));
        EXPECT_TRUE(holdsGlyph(imported.font, 128, 2, 16, 16));
        EXPECT_TRUE(holdsGlyph(imported.font, 'B', 3, 16, 16));
        EXPECT_TRUE(holdsGlyph(imported.font, 0x7F, 7, 8, 16));
        // Listing all present codes shows that U+00E9 and U+1F600 were passed over without an
        // error and without taking a code.
        EXPECT_EQ(presentCodes(imported.font), (std::vector<int>{'A', 'B', 0x7F, 128}));
        EXPECT_THAT(imported.notices, ::testing::ElementsAre(HasSubstr("124 codes of 1 to 128")));
    }
}

class UnifontHexRefuseTest : public ::testing::TestWithParam<BadCase> {};

// Checks the message only; the kind of these cases is not compared.
TEST_P(UnifontHexRefuseTest, NamesTheLine)
{
    const BadCase& c = GetParam();
    const Bytes file = c.file();
    EXPECT_THAT(
        test::errorOf([&] { import(file); }),
        ::testing::Optional(HasSubstr(std::string("Cannot import \"in.psf\": ") + c.message)));
}

std::vector<BadCase> badHexCases()
{
    // The lambdas below take copies of this line, since they run after the function has returned.
    // It puts a valid line ahead of the bad one, so the bad line is number 2, or 4 in the case
    // with an empty line, which counts as well.
    const std::string good = hexLine("0041", 1, 8) + "\n";
    return {
        {"NotHexDigits", [=] { return bytesOf(good + "0042:00G0\n"); },
         "line 2 is not a glyph of a .hex font (CODE:DIGITS, both in hexadecimal)"},
        {"NoColon", [=] { return bytesOf(good + "\n" + good + "0043\n"); },
         "line 4 is not a glyph of a .hex font"},
        {"NoDigits", [=] { return bytesOf(good + "0043:\n"); }, "line 2 is not a glyph"},
        {"CodeOfTooManyDigits", [=] { return bytesOf(good + "000000041:00\n"); },
         "line 2 is not a glyph"},
        {"PastUnicode", [=] { return bytesOf(good + hexLine("110000", 0, 8) + "\n"); },
         "line 2 has the code point 110000, past the last of Unicode, 10FFFF"},
        {"DigitsOfNoWidth", [=] { return bytesOf(good + "0044:" + std::string(48, '0') + "\n"); },
         "line 2 has 48 digits; a glyph has 32 (8 x 16 pixels) or 64 (16 x 16)"},
        {"OnlyCharactersPastTheCodes", [] { return bytesOf(hexLine("0100", 0, 8)); },
         "it has no glyph for any of the codes 1 to 128"},
        {"EveryGlyphBlank",
         [] {
             // The blank glyphs stand in the file as 65, 66 and 32, while the message is expected
             // to list the codes in rising order.
             return bytesOf("0041:" + std::string(32, '0') + "\n0042:" + std::string(32, '0') +
                            "\n0020:" + std::string(32, '0') + "\n");
         },
         "of the codes 1 to 128 it has glyphs for codes 32, 65 and 66, and they are all blank"},
    };
}

INSTANTIATE_TEST_SUITE_P(, UnifontHexRefuseTest, ::testing::ValuesIn(badHexCases()), CaseName{});

// --- gzip ---------------------------------------------------------------------------

TEST(GzipRead, ABdfReadsAsTheSameFontCompressedOrNot)
{
    const std::string bdf = writeBdf(test::previewFont(), "Preview");
    const Bytes plain = bytesOf(bdf);
    // The plain import is the measure, not the font that was written, so the test is about gzip
    // alone and does not depend on what BDF can carry.
    const Ttipofont1 expected = importFont(plain, "in.bdf", {}).font;
    EXPECT_EQ(importFont(gzip(plain), "in.bdf.gz", {}).font, expected);
    // gzip of the best compression and of none.
    EXPECT_EQ(importFont(gzip(plain, 9), "in.bdf.gz", {}).font, expected);
    EXPECT_EQ(importFont(gzip(plain, 0), "in.bdf.gz", {}).font, expected);
}

TEST(GzipRead, MembersOneAfterAnotherAreOneFileAndZeroPaddingIsIgnored)
{
    const Bytes whole = psf1(0, 8);
    // The font is 4 + 256 * 8 = 2052 bytes, and the cut at 1000 falls inside glyph 124. Reading
    // only the first member, or treating each as a file of its own, would give a different result.
    const Bytes first(whole.begin(), whole.begin() + 1000);
    const Bytes rest(whole.begin() + 1000, whole.end());
    Bytes members = gzip(first);
    const Bytes second = gzip(rest);
    members.insert(members.end(), second.begin(), second.end());
    EXPECT_EQ(gunzipWithin(members, kImportMaxFileSize, "in.psf.gz"), whole);
    // Zeros after the last member are padding and are ignored. Other bytes there are refused, as
    // the case GarbageAfterTheData shows.
    members.resize(members.size() + 512, 0);
    EXPECT_EQ(import(members).font, import(whole).font);
}

TEST(GzipRead, StopsAtTheLimitWithoutGoingPastIt)
{
    const Bytes data(100000, 'x');
    // The limit is inclusive: 100000 bytes pass at a limit of 100000 and are refused at 99999.
    // That limit is below one MiB, which is why the message speaks of 0 MiB.
    EXPECT_EQ(gunzipWithin(gzip(data), data.size(), "in.gz"), data);
    EXPECT_THAT(test::errorOf([&] { gunzipWithin(gzip(data), data.size() - 1, "in.gz"); }),
                ::testing::Optional(HasSubstr("decompressed it is larger than 0 MiB")));
    EXPECT_EQ(test::errorKindOf([&] { gunzipWithin(gzip(data), data.size() - 1, "in.gz"); }),
              ErrorKind::TooLarge);
}

TEST(GzipRead, ABombIsRefusedByTheImportLimit)
{
    // A few hundred KiB that expand past the limit.
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const Bytes zeros(1u << 20, 0);
    // The only room for output, never enlarged. It is enough because zeros shrink about a
    // thousandfold, so even the whole input stays well under 1 MiB; if it ran out, the checks on
    // deflate's result would fail.
    Bytes bomb(1u << 20);
    std::size_t fed = 0;
    const std::size_t total = kImportMaxFileSize + (1u << 20);
    stream.next_out = bomb.data();
    stream.avail_out = static_cast<uInt>(bomb.size());
    while (fed < total) {
        // deflate only reads its input, but next_in is declared without const unless zlib is built
        // for it. The same block of zeros is fed again each time.
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        // Counted before the call, so that the last block is already known as the last and is sent
        // with Z_FINISH. That call must return Z_STREAM_END, and each earlier one Z_OK.
        fed += zeros.size();
        ASSERT_EQ(deflate(&stream, fed < total ? Z_NO_FLUSH : Z_FINISH),
                  fed < total ? Z_OK : Z_STREAM_END);
    }
    // Drops the unused rest of the buffer; left on, it would be a long run of zeros after the
    // stream.
    bomb.resize(stream.total_out);
    deflateEnd(&stream);
    ASSERT_LT(bomb.size(), 1u << 20);

    const std::optional<std::string> error = test::errorOf([&] { import(bomb); });
    EXPECT_THAT(error, ::testing::Optional(HasSubstr(
                           "Cannot import \"in.psf\": decompressed it is larger than 256 MiB, far "
                           "more than any font needs")));
    EXPECT_EQ(test::errorKindOf([&] { import(bomb); }), ErrorKind::TooLarge);
}

std::vector<BadCase> badGzipCases()
{
    // A gzip stream ends in 8 bytes: the checksum and then the length of the data, 4 bytes each,
    // lowest byte first. The cases below damage these and the header one at a time. Cutting 9
    // bytes takes the whole trailer and the last byte of the compressed data.
    const Bytes font = psf1(0, 8);
    return {
        {"CutShort", [=] { return withoutLast(gzip(font), 9); }, "its gzip data is cut short"},
        {"JustTheMagic", [] { return bytesOfValues(0x1F, 0x8B); }, "its gzip data is cut short"},
        {"WrongChecksum",
         [=] {
             Bytes f = gzip(font);
             // The first byte of the checksum; the data itself still unpacks.
             f[f.size() - 8] ^= 1;
             return f;
         },
         "its gzip data is damaged (incorrect data check)"},
        {"WrongLength",
         [=] {
             Bytes f = gzip(font);
             // The highest byte of the length, so the checksum still matches and only the length
             // check can fail.
             f[f.size() - 1] ^= 1;
             return f;
         },
         "its gzip data is damaged (incorrect length check)"},
        {"NotDeflate",
         [=] {
             Bytes f = gzip(font);
             // Byte 2 of the header names the compression method, and 8, deflate, is the only one
             // in use.
             f[2] = 7;
             return f;
         },
         "its gzip data is damaged (unknown compression method)"},
        {"GarbageAfterTheData",
         [=] {
             Bytes f = gzip(font);
             // The zero after the 'x' is not taken for padding: both bytes are counted in the
             // message.
             f.push_back('x');
             f.push_back(0);
             return f;
         },
         "it has 2 bytes after its gzip data that are not gzip data"},
        {"CompressedTwice", [=] { return gzip(gzip(font)); },
         "it is compressed twice with gzip, as no font is"},
        {"NothingCompressed", [] { return gzip({}); }, "decompressed it is empty"},
    };
}

// The gzip cases go through the same test as the PSF ones. None sets a kind, so all must be
// refused as InvalidImport.
INSTANTIATE_TEST_SUITE_P(Gzip, RefuseTest, ::testing::ValuesIn(badGzipCases()), CaseName{});

}  // namespace
}  // namespace quillfax
