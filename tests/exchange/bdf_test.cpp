/*
 * Tests BDF export and import of fonts whose pixels hold the values 0 to 3. The writing tests
 * compare the text from writeBdf with literal lines, and the round-trip tests pass that text
 * straight on to importFont and expect the same font back. The reading, overhang and error tests
 * build their input as BDF text: a GlyphText describes one glyph, glyphText turns it into lines,
 * and fontText adds the header and the CHARS count. Most suites are tables of cases run by one
 * parameterised test, so a new situation usually needs just a new row. Expected cells are strings
 * of digits, one per pixel, top row first, and the digits are inks after mapping, not the grey
 * levels in the BDF text.
 */
#include "exchange/Bdf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/FontImport.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::asSavedAndLoaded;
using test::CaseName;
using test::glyphRows;
using test::makeFont;
using test::NamedFont;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Slots start at code 1, so a slot is the ENCODING minus one: 65 - 1 = 64. Code 0 has no slot,
// which the NoGlyphInRange case relies on.
constexpr int kGlyphA = 64;  // ENCODING 65

// A height of 4: three rows above the baseline, one below.
const std::string kTwoBitHeader = "SIZE 4 72 72 2\n"
                                  "FONTBOUNDINGBOX 4 4 0 -1\n"
                                  "STARTPROPERTIES 3\n"
                                  "FONT_ASCENT 3\n"
                                  "FONT_DESCENT 1\n"
                                  "BITS_PER_PIXEL 2\n"
                                  "ENDPROPERTIES\n";

// One glyph of a BDF text. The defaults describe a blank glyph that exactly fills the 4 x 4 cell
// of kTwoBitHeader, so a case names just the fields it is about. The designated initialisers used
// for that must follow the order of declaration here.
struct GlyphText {
    std::string encoding = "65";
    std::string dwidth = "4 0";
    // Width, height, then the offset of the lower left corner from the origin. With 4 rows
    // starting at -1 the box covers rows -1 to 2 around the baseline, the same span as ascent 3
    // and descent 1.
    std::string bbx = "4 4 0 -1";
    // Hex digits, padded to whole bytes per row. At 2 bits per pixel, 4 pixels fill one byte: "1B"
    // is 00 01 10 11, the levels 0, 1, 2, 3. A case that changes bbx or the depth has to supply
    // rows of the matching length.
    std::vector<std::string> rows = {"00", "00", "00", "00"};
    std::string name = "A";
};

// An empty encoding, dwidth or bbx leaves out its whole line instead of writing a keyword without
// a value. BITMAP is written even when there are no rows, so a glyph without that keyword has to
// be spelled out by hand, as the NoBitmap case does.
std::string glyphText(const GlyphText& glyph)
{
    std::string text = "STARTCHAR " + glyph.name + "\n";
    if (!glyph.encoding.empty()) {
        text += "ENCODING " + glyph.encoding + "\n";
    }
    text += "SWIDTH 1000 0\n";
    if (!glyph.dwidth.empty()) {
        text += "DWIDTH " + glyph.dwidth + "\n";
    }
    if (!glyph.bbx.empty()) {
        text += "BBX " + glyph.bbx + "\n";
    }
    text += "BITMAP\n";
    for (const std::string& row : glyph.rows) {
        text += row + "\n";
    }
    return text + "ENDCHAR\n";
}

// The CHARS count comes from the list, so it agrees with the glyphs that follow. The header
// carries height, baseline and depth; a caller that passes another one must write its rows at that
// depth.
std::string fontText(const std::vector<GlyphText>& glyphs,
                     const std::string& header = kTwoBitHeader)
{
    std::string text = "STARTFONT 2.1\nFONT -Test-Font\n" + header + "CHARS " +
                       std::to_string(glyphs.size()) + "\n";
    for (const GlyphText& glyph : glyphs) {
        text += glyphText(glyph);
    }
    return text + "ENDFONT\n";
}

// --- writing ----------------------------------------------------------------

TEST(BdfWrite, WritesTheTwoGlyphFontAsAGreymap)
{
    // The bitmap rows can be checked by hand: "6C" is 01 10 11 00, pixels 1, 2, 3 and one pair of
    // padding bits. Five pixels take 10 bits and so two bytes: "5580" is 1, 1, 1, 1, 2 and then
    // six bits of padding. SWIDTH is the width in thousandths of the pixel size: 3 x 1000 / 2 =
    // 1500 and 5 x 1000 / 2 = 2500.
    const std::string expected = "STARTFONT 2.3\n"
                                 "FONT -Quillfax-TwoGlyph Test-Medium-R-Normal--2-20-72-72-P-0-"
                                 "ISO8859-1\n"
                                 "SIZE 2 72 72 2\n"
                                 "FONTBOUNDINGBOX 5 2 0 0\n"
                                 "STARTPROPERTIES 6\n"
                                 "PIXEL_SIZE 2\n"
                                 "FONT_ASCENT 2\n"
                                 "FONT_DESCENT 0\n"
                                 "BITS_PER_PIXEL 2\n"
                                 "CHARSET_REGISTRY \"ISO8859\"\n"
                                 "CHARSET_ENCODING \"1\"\n"
                                 "ENDPROPERTIES\n"
                                 "CHARS 2\n"
                                 "STARTCHAR code1\n"
                                 "ENCODING 1\n"
                                 "SWIDTH 1500 0\n"
                                 "DWIDTH 3 0\n"
                                 "BBX 3 2 0 0\n"
                                 "BITMAP\n"
                                 "6C\n"
                                 "34\n"
                                 "ENDCHAR\n"
                                 "STARTCHAR code3\n"
                                 "ENCODING 3\n"
                                 "SWIDTH 2500 0\n"
                                 "DWIDTH 5 0\n"
                                 "BBX 5 2 0 0\n"
                                 "BITMAP\n"
                                 "5580\n"
                                 "C040\n"
                                 "ENDCHAR\n"
                                 "ENDFONT\n";
    // The family name loses what an XLFD field cannot hold. Inks 1,2,3 write
    // each pixel value as its own grey level.
    EXPECT_EQ(writeBdf(test::twoGlyphFont(), "Two-Glyph Test", {{1, 2, 3}}), expected);
}

struct InkRowCase {
    const char* name;
    // Entry n, counted from 1, is the ink that grey level n stands for. Level 0 is the background
    // and has no entry.
    InkMapping inks;
    std::string row;  // of pixel values 0, 1, 2, 3 as written
};

class BdfInksTest : public ::testing::TestWithParam<InkRowCase> {};

// The single row holds each pixel value once, so its one byte shows the whole mapping. The width
// is stored both in the letter and in the font's widths, hence the separate assignment after the
// letter is replaced.
TEST_P(BdfInksTest, WritesEachInkAsTheLevelThatGivesIt)
{
    Ttipofont1 font = makeFont(1, {});
    font.letters[0] = test::letterFromRows({"0123"});
    font.widths[0] = 4;
    EXPECT_THAT(writeBdf(font, "x", GetParam().inks),
                HasSubstr("BBX 4 1 0 0\nBITMAP\n" + GetParam().row + "\nENDCHAR"));
}

// Writing uses the mapping backwards, from ink to level. With {2, 3, 1}, ink 1 is found at level
// 3, ink 2 at level 1 and ink 3 at level 2, so pixels 0, 1, 2, 3 become 00 11 01 10, which is
// "36".
INSTANTIATE_TEST_SUITE_P(, BdfInksTest,
                         ::testing::Values(
                             // Ink 1 is full coverage, level 3: black in FontForge.
                             InkRowCase{"Default", {}, "39"},  // 00 11 10 01
                             InkRowCase{"AsStored", {{1, 2, 3}}, "1B"},
                             InkRowCase{"Rotated", {{2, 3, 1}}, "36"}),  // 00 11 01 10
                         CaseName{});

// The font is 3 pixels high, yet no bitmap line may appear: BITMAP is followed directly by
// ENDCHAR. The glyph still has to be written, since it is present and not a gap in the font.
TEST(BdfWrite, APresentGlyphOfWidthZeroHasAnEmptyBox)
{
    Ttipofont1 font = makeFont(3, {2});
    font.letters[0] = TLetter{1, 0, 3, {}};
    font.widths[0] = 0;
    EXPECT_THAT(writeBdf(font, "x"), HasSubstr("DWIDTH 0 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"));
}

// BDF text as importFont reads it, with the default options unless given.
Ttipofont1 readText(const std::string& text, const ImportOptions& options = {})
{
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return importFont(bytes, "in.bdf", options).font;
}

struct RoundTripCase {
    const char* name;
    Ttipofont1 font;
    InkMapping inks;
};

class BdfRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// The same inks must be used in both directions, or the pixel values would come back permuted.
// Overhang::Refuse turns a written box that sticks out of its cell into an error, where the
// default could hide it by adjusting the cell.
TEST_P(BdfRoundTripTest, ReadingWhatWasWrittenGivesTheSameFont)
{
    const Ttipofont1& font = GetParam().font;
    ImportOptions options;
    options.inks = GetParam().inks;
    options.overhang = Overhang::Refuse;
    EXPECT_EQ(asSavedAndLoaded(readText(writeBdf(font, "Round Trip", GetParam().inks), options)),
              asSavedAndLoaded(font));
}

// Just slot 1 is cleared. The other glyph has to keep its ink, because importing a font of nothing
// but blank glyphs is an error.
Ttipofont1 withBlankGlyph()
{
    Ttipofont1 font = makeFont(5, {3, 7});
    std::fill(font.letters[1].pixels.begin(), font.letters[1].pixels.end(), 0);
    return font;
}

// The widths sit around byte boundaries: 4 pixels fill one byte, 5 need a second, and 255 need 510
// bits, which is 64 bytes with 2 bits of padding. The mapping {2, 3, 1} matters because it is not
// its own inverse, unlike the default and {1, 2, 3}; mixing up the two directions shows up in that
// case alone.
INSTANTIATE_TEST_SUITE_P(
    , BdfRoundTripTest,
    ::testing::Values(RoundTripCase{"ManyWidths", makeFont(6, {1, 4, 5, 0, 8, 254, 255}), {}},
                      RoundTripCase{"EveryGlyph", test::makeUniformFont(9, 6), {}},
                      RoundTripCase{
                          "EveryGlyphOtherInks", test::makeUniformFont(9, 6), {{2, 3, 1}}},
                      RoundTripCase{"InksAsStored", makeFont(7, {3, 9, 4}), {{1, 2, 3}}},
                      RoundTripCase{"ABlankGlyph", withBlankGlyph(), {}},
                      RoundTripCase{"HeightOfTheMost", makeFont(255, {2, 9}), {}}),
    CaseName{});

// --- reading ----------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string text;
    // Width of the finished cell, which can exceed the DWIDTH: InkPastTheAdvance advances by 2 but
    // has ink in 3 columns, so it expects 3.
    int width;
    std::vector<std::string> rows;  // of glyph 64
};

// A blank glyph comes in as it is where another has ink: an import of only
// blank glyphs is refused.
constexpr int kInkedGlyphB = 65;
// Its width of 1 stays below that of glyph A in the cases that use it, so the check of maxWidth
// still measures A. The row "40" is one pixel of level 1, enough to count as ink.
const GlyphText kInkedB = {
    .encoding = "66", .dwidth = "1 0", .bbx = "1 1 0 0", .rows = {"40"}, .name = "B"};

class BdfReadTest : public ::testing::TestWithParam<ReadCase> {};

// The top row of a box lands at ascent - (y offset + box height). For CroppedToItsInk that is 3 -
// (0 + 1) = row 2, starting at column 1. For InkAboveTheAscent it is 3 - (4 + 1) = -2, so the font
// grows by two rows to 6. Ink left of the origin moves the origin right: offset -1 with advance 2
// gives a cell of 3 columns. Background pixels outside the cell do not enlarge it.
TEST_P(BdfReadTest, PlacesTheGlyphInItsCell)
{
    const Ttipofont1 font = readText(GetParam().text);
    EXPECT_EQ(font.glyphCount, kGlyphSlots);
    EXPECT_EQ(font.height, GetParam().rows.size());
    const TLetter& letter = font.letters[kGlyphA];
    EXPECT_EQ(letter.width, GetParam().width);
    EXPECT_EQ(font.widths[kGlyphA], GetParam().width);
    EXPECT_EQ(font.maxWidth, GetParam().width);
    EXPECT_EQ(letter.present, 1);
    EXPECT_EQ(glyphRows(letter), GetParam().rows);
    for (int i = 0; i < kGlyphSlots; ++i) {
        // B may be filled only where the text contains it, which is recognised by its STARTCHAR
        // line. Each slot other than A and that B must equal an empty TLetter, so a glyph stored
        // in a wrong slot fails here.
        const bool inkedB =
            i == kInkedGlyphB && GetParam().text.find("STARTCHAR B") != std::string::npos;
        if (i != kGlyphA && !inkedB) {
            EXPECT_EQ(font.letters[static_cast<std::size_t>(i)], TLetter{}) << "glyph " << i;
        }
    }
}

// Gives no depth, neither as a fourth number after SIZE nor as BITS_PER_PIXEL, so pixels are read
// as single bits. Four pixels then use the upper half of a byte: "90" is 1001 and four bits of
// padding.
const std::string kOneBitHeader = "SIZE 4 72 72\n"
                                  "FONTBOUNDINGBOX 4 4 0 -1\n"
                                  "STARTPROPERTIES 2\n"
                                  "FONT_ASCENT 3\n"
                                  "FONT_DESCENT 1\n"
                                  "ENDPROPERTIES\n";

// States the depth in both places a header can give it. The rows of the deeper cases straddle the
// rounding limits: at 4 bits, 7 x 3 / 15 = 1.4 gives level 1 and 8 x 3 / 15 = 1.6 gives level 2.
// At 8 bits, 2A is 42 x 3 / 255 = 0.49, level 0, while 2B gives 0.51, level 1, which the default
// inks turn into 3.
std::string headerOfDepth(int bits)
{
    const std::string depth = std::to_string(bits);
    return "SIZE 4 72 72 " + depth + "\nFONTBOUNDINGBOX 4 4 0 -1\nSTARTPROPERTIES 3\n" +
           "FONT_ASCENT 3\nFONT_DESCENT 1\nBITS_PER_PIXEL " + depth + "\nENDPROPERTIES\n";
}

// Levels of coverage 0..3 become inks 0, 3, 2, 1 by default.
INSTANTIATE_TEST_SUITE_P(
    , BdfReadTest,
    ::testing::Values(
        ReadCase{"FullCell",
                 fontText({{.rows = {"1B", "E4", "00", "FF"}}}),
                 4,
                 {"0321", "1230", "0000", "1111"}},
        // As FontForge writes BDF: each glyph cropped to its ink.
        ReadCase{"CroppedToItsInk",
                 fontText({{.bbx = "2 1 1 0", .rows = {"F0"}}}),
                 4,
                 {"0000", "0000", "0110", "0000"}},
        ReadCase{"BelowTheBaseline",
                 fontText({{.dwidth = "2 0", .bbx = "1 1 1 -1", .rows = {"80"}}}),
                 2,
                 {"00", "00", "00", "02"}},
        ReadCase{"AboveTheBaseline",
                 fontText({{.dwidth = "3 0", .bbx = "1 2 2 1", .rows = {"C0", "40"}}}),
                 3,
                 {"001", "003", "000", "000"}},
        ReadCase{"OneZeroPixel",
                 fontText({{.dwidth = "3 0", .bbx = "1 1 2 0", .rows = {"00"}}, kInkedB}),
                 3,
                 {"000", "000", "000", "000"}},
        ReadCase{"BackgroundOutsideTheCell",
                 fontText({{.dwidth = "2 0",
                            .bbx = "6 6 -2 -2",
                            .rows = {"0000", "0000", "0A00", "0000", "0000", "0000"}}}),
                 2,
                 {"00", "22", "00", "00"}},
        // A set pixel of a 1-bit font is full coverage: ink 1.
        ReadCase{"OneBitPerPixel",
                 fontText({{.rows = {"90", "F0", "00", "10"}}}, kOneBitHeader),
                 4,
                 {"1001", "1111", "0000", "0001"}},
        // 4 and 8 bits: level round(value x 3 / max).
        ReadCase{"FourBitsPerPixel",
                 fontText({{.rows = {"0123", "789F", "0000", "0000"}}}, headerOfDepth(4)),
                 4,
                 {"0003", "3221", "0000", "0000"}},
        ReadCase{"EightBitsPerPixel",
                 fontText({{.rows = {"002A2B7F", "80D4D5FF", "00000000", "00000000"}}},
                          headerOfDepth(8)),
                 4,
                 {"0033", "2211", "0000", "0000"}},
        ReadCase{"DepthFromSize",
                 fontText({{.rows = {"1B", "00", "00", "00"}}},
                          "SIZE 4 72 72 2\nFONTBOUNDINGBOX 4 4 0 -1\nSTARTPROPERTIES 2\n"
                          "FONT_ASCENT 3\nFONT_DESCENT 1\nENDPROPERTIES\n"),
                 4,
                 {"0321", "0000", "0000", "0000"}},
        // A glyph whose bitmap is missing has a size but no pixels: blank.
        ReadCase{"NoBitmap",
                 "STARTFONT 2.1\nFONT -Test-Font\n" + kTwoBitHeader +
                     "CHARS 2\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 4 0\n"
                     "BBX 4 4 0 -1\nENDCHAR\n" +
                     glyphText(kInkedB) + "ENDFONT\n",
                 4,
                 {"0000", "0000", "0000", "0000"}},
        // Ink past the advance widens the cell: none of it is lost.
        ReadCase{"InkPastTheAdvance",
                 fontText({{.dwidth = "2 0", .bbx = "3 1 0 0", .rows = {"FC"}}}),
                 3,
                 {"000", "000", "111", "000"}},
        ReadCase{"InkLeftOfTheOrigin",
                 fontText({{.dwidth = "2 0", .bbx = "2 1 -1 0", .rows = {"F0"}}}),
                 3,
                 {"000", "000", "110", "000"}},
        // Ink above the ascent raises the font, one baseline for all.
        ReadCase{"InkAboveTheAscent",
                 fontText({{.bbx = "1 1 0 4", .rows = {"C0"}}}),
                 4,
                 {"1000", "0000", "0000", "0000", "0000", "0000"}},
        ReadCase{"InkBelowTheDescent",
                 fontText({{.bbx = "1 1 3 -3", .rows = {"C0"}}}),
                 4,
                 {"0000", "0000", "0000", "0000", "0000", "0001"}}),
    CaseName{});

struct OverhangCase {
    const char* name;
    Overhang overhang;
    int width;
    std::vector<std::string> rows;
    std::string notice;  // a part of the notices, "" for none
};

class BdfOverhangTest : public ::testing::TestWithParam<OverhangCase> {};

// "f" of a proportional font: ink one pixel left of the origin and one past
// the advance, and one row above the ascent.
const std::string kOverhangingGlyph =
    fontText({{.dwidth = "2 0", .bbx = "4 2 -1 2", .rows = {"03", "FF"}}});

// The box covers columns -1 to 2 and rows -1 and 0, while the cell has just columns 0 and 1. "03"
// sets column 2 of row -1 and "FF" sets all four columns of row 0. Fit therefore needs 4 columns
// and 5 rows. Clip keeps the two middle pixels of row 0 and cuts 1 + 2 = 3.
TEST_P(BdfOverhangTest, KeepsOrCutsTheInkOutsideTheCell)
{
    ImportOptions options;
    options.overhang = GetParam().overhang;
    const std::vector<std::uint8_t> bytes(kOverhangingGlyph.begin(), kOverhangingGlyph.end());
    const FontImport imported = importFont(bytes, "in.bdf", options);
    EXPECT_EQ(imported.font.letters[kGlyphA].width, GetParam().width);
    EXPECT_EQ(glyphRows(imported.font.letters[kGlyphA]), GetParam().rows);
    // One import can give several notices, so they are joined and a case looks for its own part.
    // The two Fit cases expect different notices from the same import.
    std::string notices;
    for (const std::string& notice : imported.notices) {
        notices += notice + "\n";
    }
    EXPECT_THAT(notices, HasSubstr(GetParam().notice));
}

INSTANTIATE_TEST_SUITE_P(
    , BdfOverhangTest,
    ::testing::Values(
        OverhangCase{"Fit",
                     Overhang::Fit,
                     4,
                     {"0001", "1111", "0000", "0000", "0000"},
                     "widened 1 glyph to keep ink left of the origin or past the advance: code 65 "
                     "(\"A\")"},
        OverhangCase{"FitRaisesTheFont",
                     Overhang::Fit,
                     4,
                     {"0001", "1111", "0000", "0000", "0000"},
                     "the font is 5 pixels high, 1 more than its ascent + descent, to keep the ink "
                     "of code 65"},
        OverhangCase{"Clip",
                     Overhang::Clip,
                     2,
                     {"11", "00", "00", "00"},
                     "cut 3 pixels of ink outside the cells of 1 glyph: code 65 (\"A\")"}),
    CaseName{});

struct ErrorCase {
    const char* name;
    std::string text;
    std::string message;  // after `Cannot import "in.bdf": `
    // The default lets most cases stop after the message and import with default options.
    ImportOptions options = {};
};

class BdfErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The message is dereferenced below, so a text that imports without an error has to end the test
// at the ASSERT. The start of the message is checked apart from the rest, so cases list just the
// part that differs.
TEST_P(BdfErrorTest, IsAClearUserError)
{
    const std::optional<std::string> message =
        test::errorOf([&] { readText(GetParam().text, GetParam().options); });
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, StartsWith("Cannot import \"in.bdf\": "));
    EXPECT_THAT(*message, HasSubstr(GetParam().message));
}

// For the cases where ink outside the cell must be an error. The reported positions count from the
// top left of the cell: a box of height 1 at y offset 3 lies in row 3 - (3 + 1) = -1.
ImportOptions refusing()
{
    ImportOptions options;
    options.overhang = Overhang::Refuse;
    return options;
}

// Asks for one pixel size. The test font has just size 4, so asking for 9 must fail and name the
// size there is.
ImportOptions ofSize(int size)
{
    ImportOptions options;
    options.size = size;
    return options;
}

// Keeps the text up to and including the first occurrence of the marker, which must be in the
// text: npos plus the marker's length would wrap around to a small count. Cutting after
// "BITMAP\n00\n" leaves one of the glyph's four rows and no ENDCHAR.
std::string cutAfter(const std::string& text, const std::string& marker)
{
    return text.substr(0, text.find(marker) + marker.size());
}

// The limits are missed by one where that is possible: 250 + 6 = 256 rows for TooHigh, and an
// advance of 250 plus 6 columns of ink left of the origin, 256, for InkTooWideToFit. The latter
// has an advance that would fit by itself, so it shows that the width is checked after widening.
INSTANTIATE_TEST_SUITE_P(
    , BdfErrorTest,
    ::testing::Values(
        ErrorCase{"Empty", "", "it is empty"},
        ErrorCase{"NotAFont", "Hello, world\n",
                  "FreeType cannot read it as a font (BDF, PCF, PSF, Unifont .hex, .FON, .FNT, "
                  "TrueType, OpenType, Type 1, WOFF, WOFF2 or .dfont, any of them also "
                  "gzip-compressed), nor is it a glyph sheet PNG: "},
        // FreeType's own reason follows.
        ErrorCase{"CutInsideAGlyph", cutAfter(fontText({{}}), "BITMAP\n00\n"),
                  "FreeType finds it damaged or cut short: Font glyphs corrupted"},
        ErrorCase{"NoGlyphInRange",
                  fontText({{.encoding = "0"},
                            {.encoding = "129", .name = "B"},
                            {.encoding = "300", .name = "C"}}),
                  "it has no glyph for any of the codes 1 to 128"},
        ErrorCase{"OnlyGlyphsOfWidthZero",
                  fontText({{.dwidth = "0 0", .bbx = "0 0 0 0", .rows = {}}}),
                  "of the codes 1 to 128 it has glyphs for code 65, and it is blank"},
        ErrorCase{"OnlyBlankGlyphs",
                  fontText({{.encoding = "13", .name = "CR"},
                            {.encoding = "32", .name = "space"},
                            {.encoding = "65"},
                            {.encoding = "66", .name = "B"},
                            {.encoding = "67", .name = "C"}}),
                  "of the codes 1 to 128 it has glyphs for codes 13, 32 and 65 to 67, and they "
                  "are all blank"},
        ErrorCase{"TooHigh",
                  fontText({{}}, "SIZE 4 72 72 2\nFONTBOUNDINGBOX 4 4 0 -1\nSTARTPROPERTIES 2\n"
                                 "FONT_ASCENT 250\nFONT_DESCENT 6\nENDPROPERTIES\n"),
                  "the font would be 256 pixels high (250 above the baseline, 6 below); a font "
                  "file holds heights of 0 to 255"},
        ErrorCase{"TooWide", fontText({{.dwidth = "300 0", .bbx = "0 0 0 0", .rows = {}}}),
                  "code 65 (\"A\") would be 300 pixels wide; a font file holds widths of 0 to 255"},
        ErrorCase{"InkTooWideToFit",
                  fontText({{.dwidth = "250 0", .bbx = "8 1 -6 0", .rows = {"FFFF"}}}),
                  "code 65 (\"A\") would be 256 pixels wide"},
        ErrorCase{"RefusedInkLeftOfTheCell", fontText({{.bbx = "1 1 -1 0", .rows = {"40"}}}),
                  "code 65 (\"A\") has ink at column -1, row 2 of its cell, outside the cell of "
                  "4 x 4 pixels",
                  refusing()},
        ErrorCase{"RefusedInkAboveTheCell", fontText({{.bbx = "1 1 0 3", .rows = {"40"}}}),
                  "has ink at column 0, row -1", refusing()},
        ErrorCase{
            "SizeItDoesNotHave", fontText({{}}),
            "it has no size of 9 pixels; its size is 4 (cell 4 high); the size option picks one",
            ofSize(9)}),
    CaseName{});

}  // namespace
}  // namespace quillfax
