/*
 * Checks both directions of the BDF conversion: writeBdf turning a font into text, and readBdf
 * turning text back into a font or refusing it with a message for the user. The writing tests
 * compare exact text, and the round trip feeds written text straight to the reader. The reading
 * tests build their input from GlyphText values, which glyphText and fontText turn into a whole
 * font file, so a case states just what differs from a valid one. Three tables of cases drive the
 * round trip, the placing of pixels in the cell and the error messages, and CaseName supplies
 * their test names.
 */
#include "font/Bdf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A glyph's slot is its ENCODING minus one. Codes 1 to 128 therefore fill slots 0 to 127, and code
// 0 has no slot.
constexpr int kGlyphA = 64;  // ENCODING 65

// A height of 4: three rows above the baseline, one below.
const std::string kTwoBitHeader = "SIZE 4 72 72 2\n"
                                  "FONTBOUNDINGBOX 4 4 0 -1\n"
                                  "STARTPROPERTIES 3\n"
                                  "FONT_ASCENT 3\n"
                                  "FONT_DESCENT 1\n"
                                  "BITS_PER_PIXEL 2\n"
                                  "ENDPROPERTIES\n";

// The defaults describe a valid blank glyph that fills the 4 x 4 cell of kTwoBitHeader. Numbers
// are kept as text so that a case can write a malformed one, such as "sixty". The cases use
// designated initialisers, which must follow the order of declaration, so moving a field stops
// them from compiling.
struct GlyphText {
    std::string encoding = "65";
    std::string dwidth = "4 0";
    // Width, height, x offset and y offset. The box starts one row below the baseline and is 4
    // high, so it covers the cell exactly.
    std::string bbx = "4 4 0 -1";
    // Hex digits, top row first. Four pixels of two bits make one byte, hence two digits; a wider
    // glyph or another depth needs rows of its own.
    std::vector<std::string> rows = {"00", "00", "00", "00"};
    std::string name = "A";
};

// An empty encoding, dwidth or bbx leaves its whole line out, which is how the cases for missing
// lines are made. The rows are written as given and never checked against the BBX, so a case can
// have too few, too many or too short ones.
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
    // Each pixel takes two bits, leftmost in the high bits, and a row is padded with zeros to a
    // whole byte. 6C is 01 10 11 00, the pixels 1 2 3 and padding; five pixels need ten bits, so
    // the second glyph has four digits to a row. SWIDTH is the width in thousandths of the height:
    // 3 * 1000 / 2 = 1500.
    const std::string expected = "STARTFONT 2.3\n"
                                 "FONT -Quillfax-TwoGlyph Test-Medium-R-Normal--2-20-72-72-P-0-"
                                 "FontSpecific-0\n"
                                 "SIZE 2 72 72 2\n"
                                 "FONTBOUNDINGBOX 5 2 0 0\n"
                                 "STARTPROPERTIES 4\n"
                                 "PIXEL_SIZE 2\n"
                                 "FONT_ASCENT 2\n"
                                 "FONT_DESCENT 0\n"
                                 "BITS_PER_PIXEL 2\n"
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
    // The family name loses what an XLFD field cannot hold.
    EXPECT_EQ(writeBdf(test::twoGlyphFont(), "Two-Glyph Test"), expected);
}

// The glyph is still written with its code, but it has no bitmap rows at all, although the font is
// 3 pixels high. Empty lines for the rows would fail the match.
TEST(BdfWrite, APresentGlyphOfWidthZeroHasAnEmptyBox)
{
    Ttipofont1 font = makeFont(3, {2});
    // The width is held both in the letter and in the font's widths, so both are set to zero to
    // keep them in step.
    font.letters[0] = TLetter{1, 0, 3, {}};
    font.widths[0] = 0;
    EXPECT_THAT(writeBdf(font, "x"), HasSubstr("DWIDTH 0 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"));
}

class BdfRoundTripTest : public ::testing::TestWithParam<NamedFont> {};

// Zero skipped glyphs shows that the writer gives out no code that the reader leaves aside. Both
// fonts pass through asSavedAndLoaded first, so that they are compared in the same form.
TEST_P(BdfRoundTripTest, ReadingWhatWasWrittenGivesTheSameFont)
{
    const Ttipofont1& font = GetParam().font;
    const BdfImport imported = readBdf(writeBdf(font, "Round Trip"), "round.bdf");
    EXPECT_EQ(imported.skippedGlyphs, 0);
    EXPECT_EQ(asSavedAndLoaded(imported.font), asSavedAndLoaded(font));
}

// The second glyph is present and 7 wide but has background pixels alone. It must come back with
// its width, not as an absent glyph.
Ttipofont1 withBlankGlyph()
{
    Ttipofont1 font = makeFont(5, {3, 7});
    std::fill(font.letters[1].pixels.begin(), font.letters[1].pixels.end(), 0);
    return font;
}

// The widths lie around the byte limits of a row: at two bits a pixel, 4 pixels fill one byte and
// 5 start a second. Width 255 and heights 0 and 255 are the ends of the range that the reader
// accepts.
INSTANTIATE_TEST_SUITE_P(, BdfRoundTripTest,
                         ::testing::Values(NamedFont{"ManyWidths",
                                                     makeFont(6, {1, 4, 5, 0, 8, 254, 255})},
                                           NamedFont{"EveryGlyph", test::makeUniformFont(9, 6)},
                                           NamedFont{"ABlankGlyph", withBlankGlyph()},
                                           NamedFont{"HeightZero", makeFont(0, {3, 1})},
                                           NamedFont{"HeightOfTheMost", makeFont(255, {2, 9})},
                                           NamedFont{"NoGlyphs", makeFont(4, {})}),
                         CaseName{});

// --- reading ----------------------------------------------------------------

struct ReadCase {
    // Becomes part of the test's name, so it must be unique in its table and hold just letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    std::string text;
    int width;
    // One digit from 0 to 3 for each pixel, top row first. The number of rows is also the expected
    // font height, so a case of width 0 still lists four empty strings.
    std::vector<std::string> rows;  // of glyph 64
};

class BdfReadTest : public ::testing::TestWithParam<ReadCase> {};

// The BBX offsets count from the baseline, the cell's rows from the top. The first bitmap row
// lands on cell row ascent - (y offset + BBX height), and the x offset is the first column. For
// CroppedToItsInk that is 3 - (0 + 1) = row 2, from column 1; F0 holds the pixels 3 3, which gives
// "0330".
TEST_P(BdfReadTest, PlacesTheGlyphInItsCell)
{
    const BdfImport imported = readBdf(GetParam().text, "in.bdf");
    const Ttipofont1& font = imported.font;
    EXPECT_EQ(imported.skippedGlyphs, 0);
    EXPECT_EQ(font.glyphCount, kGlyphSlots);
    EXPECT_EQ(font.height, GetParam().rows.size());
    const TLetter& letter = font.letters[kGlyphA];
    EXPECT_EQ(letter.width, GetParam().width);
    EXPECT_EQ(font.widths[kGlyphA], GetParam().width);
    EXPECT_EQ(font.maxWidth, GetParam().width);
    // A glyph of width zero is read as absent, so its letter must have no pixels either.
    EXPECT_EQ(letter.present, GetParam().width > 0 ? 1 : 0);
    if (GetParam().width > 0) {
        EXPECT_EQ(glyphRows(letter), GetParam().rows);
    } else {
        EXPECT_TRUE(letter.pixels.empty());
    }
    // The other slots must equal a default letter, which catches a glyph stored under a second
    // code or in the wrong slot.
    for (int i = 0; i < kGlyphSlots; ++i) {
        if (i != kGlyphA) {
            EXPECT_EQ(font.letters[static_cast<std::size_t>(i)], TLetter{}) << "glyph " << i;
        }
    }
}

// SIZE has no fourth number and there is no BITS_PER_PIXEL, so the depth falls back to one bit.
// The cell is the same as that of kTwoBitHeader.
const std::string kOneBitHeader = "SIZE 4 72 72\n"
                                  "FONTBOUNDINGBOX 4 4 0 -1\n"
                                  "STARTPROPERTIES 2\n"
                                  "FONT_ASCENT 3\n"
                                  "FONT_DESCENT 1\n"
                                  "ENDPROPERTIES\n";

// Mixes line endings, tabs, stray spaces, blank lines, a plus sign and both cases of hex digits.
// The blank line inside the bitmap does not count as a row, and 1b00 has two digits more than a
// width of 4 needs, which is accepted. FONT, CHARS, SWIDTH and FONTBOUNDINGBOX are left out, so
// the reader has to manage without them.
std::string crlfWithTabsAndLowerCase()
{
    std::string text = "\n\nSTARTFONT 2.1\r\nSIZE\t4 72 72\t2\r\nSTARTPROPERTIES 2\r\n"
                       "FONT_ASCENT +3\r\nFONT_DESCENT 1\r\nENDPROPERTIES\r\n"
                       "STARTCHAR  A  \r\n\tENCODING 65\r\nDWIDTH 4 0\r\nBBX 4 4 0 -1\r\n"
                       "BITMAP\r\n1b00\r\n e4 \r\n\r\n00\r\nfF\r\nENDCHAR\r\nENDFONT\r\n";
    return text;
}

// The depth in SIZE wins over BITS_PER_PIXEL: 1B is 0 1 2 3 at two bits, but 0 0 0 1 for the first
// four pixels at one bit. Without FONT_ASCENT and FONT_DESCENT the bounding box gives the height 4
// and the ascent 4 + -1 = 3. A box may reach past the cell as long as only background lies there:
// in BackgroundOutsideTheCell the top row is 3 - (-2 + 6) = -1, so the third row, 0A00, lands on
// row 1 with its two inked pixels in columns 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    , BdfReadTest,
    ::testing::Values(
        ReadCase{"FullCell",
                 fontText({{.rows = {"1B", "E4", "00", "FF"}}}),
                 4,
                 {"0123", "3210", "0000", "3333"}},
        // As FontForge writes BDF: each glyph cropped to its ink.
        ReadCase{"CroppedToItsInk",
                 fontText({{.bbx = "2 1 1 0", .rows = {"F0"}}}),
                 4,
                 {"0000", "0000", "0330", "0000"}},
        ReadCase{"BelowTheBaseline",
                 fontText({{.dwidth = "2 0", .bbx = "1 1 1 -1", .rows = {"80"}}}),
                 2,
                 {"00", "00", "00", "02"}},
        ReadCase{"AboveTheBaseline",
                 fontText({{.dwidth = "3 0", .bbx = "1 2 2 1", .rows = {"C0", "40"}}}),
                 3,
                 {"003", "001", "000", "000"}},
        // FontForge's form of a glyph of only background.
        ReadCase{"OneZeroPixel",
                 fontText({{.dwidth = "3 0", .bbx = "1 1 2 0", .rows = {"00"}}}),
                 3,
                 {"000", "000", "000", "000"}},
        ReadCase{"BackgroundOutsideTheCell",
                 fontText({{.dwidth = "2 0",
                            .bbx = "6 6 -2 -2",
                            .rows = {"0000", "0000", "0A00", "0000", "0000", "0000"}}}),
                 2,
                 {"00", "22", "00", "00"}},
        ReadCase{"OneBitPerPixel",
                 fontText({{.rows = {"90", "F0", "00", "10"}}}, kOneBitHeader),
                 4,
                 {"1001", "1111", "0000", "0001"}},
        ReadCase{"DepthFromBitsPerPixel",
                 fontText({{.rows = {"1B", "00", "00", "00"}}},
                          "SIZE 4 72 72\nSTARTPROPERTIES 3\nFONT_ASCENT 3\nFONT_DESCENT 1\n"
                          "BITS_PER_PIXEL 2\nENDPROPERTIES\n"),
                 4,
                 {"0123", "0000", "0000", "0000"}},
        ReadCase{"DepthOfSizeBeforeBitsPerPixel",
                 fontText({{.rows = {"1B", "00", "00", "00"}}},
                          "SIZE 4 72 72 1\nSTARTPROPERTIES 3\nFONT_ASCENT 3\nFONT_DESCENT 1\n"
                          "BITS_PER_PIXEL 2\nENDPROPERTIES\n"),
                 4,
                 {"0001", "0000", "0000", "0000"}},
        ReadCase{"HeightFromTheBoundingBox",
                 fontText({{.bbx = "1 1 0 2", .rows = {"40"}}},
                          "SIZE 4 72 72 2\nFONTBOUNDINGBOX 4 4 0 -1\n"),
                 4,
                 {"1000", "0000", "0000", "0000"}},
        ReadCase{"LooseSpelling", crlfWithTabsAndLowerCase(), 4, {"0123", "3210", "0000", "3333"}},
        ReadCase{"WidthZeroIsAbsent",
                 fontText({{.dwidth = "0 0", .bbx = "0 0 0 0", .rows = {}}}),
                 0,
                 {"", "", "", ""}}),
    CaseName{});

// Codes 0 and 129 lie just outside the range, and -1 and a missing ENCODING give no code, which
// makes four skipped glyphs. The one named "past" has a width and a row that would be errors in a
// kept glyph, so a skipped glyph's contents must not be judged.
TEST(BdfRead, SkipsAndCountsGlyphsOutsideTheFontsCodes)
{
    const std::string text = fontText({
        {.encoding = "0", .name = "zero"},
        {.encoding = "1", .rows = {"40", "00", "00", "00"}, .name = "one"},
        {.encoding = "129", .dwidth = "300 0", .rows = {"zz"}, .name = "past"},
        {.encoding = "-1 66", .name = "unencoded"},
        {.encoding = "", .name = "no encoding"},
        {.encoding = "128", .rows = {"00", "00", "00", "03"}, .name = "last"},
    });
    const BdfImport imported = readBdf(text, "in.bdf");
    EXPECT_EQ(imported.skippedGlyphs, 4);
    EXPECT_EQ(glyphRows(imported.font.letters[0]),
              (std::vector<std::string>{"1000", "0000", "0000", "0000"}));
    EXPECT_EQ(glyphRows(imported.font.letters[127]),
              (std::vector<std::string>{"0000", "0000", "0000", "0003"}));
    // Slot 65 is among these: the 66 after -1 must not be taken as the glyph's code.
    for (int i = 1; i < 127; ++i) {
        EXPECT_EQ(imported.font.letters[static_cast<std::size_t>(i)].present, 0) << "glyph " << i;
    }
}

struct ErrorCase {
    const char* name;
    std::string text;
    // Matched as a substring, so a case may give just the part that matters to it.
    std::string message;  // after `Cannot import "in.bdf": `
};

class BdfErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BdfErrorTest, IsAClearUserError)
{
    const std::optional<std::string> message =
        test::errorOf([&] { readBdf(GetParam().text, "in.bdf"); });
    // Stops the test when nothing was thrown, because the lines below dereference the message.
    ASSERT_TRUE(message.has_value());
    EXPECT_THAT(*message, StartsWith("Cannot import \"in.bdf\": "));
    EXPECT_THAT(*message, HasSubstr(GetParam().message));
}

// Keeps the text up to and including the first marker, which must occur in it. Cutting after
// "BITMAP\n00\n" leaves one row of four and no ENDCHAR.
std::string cutAfter(const std::string& text, const std::string& marker)
{
    return text.substr(0, text.find(marker) + marker.size());
}

// Columns and rows of the cell count from 0 and may be negative, while bitmap rows count from 1.
// InkAboveTheCell lands on row 3 - (3 + 1) = -1, InkBelowTheCell on 3 - (-2 + 1) = 4, the first
// row past the cell. In ShortRow five pixels of two bits need ten bits, so two bytes or 4 digits.
// A skipped glyph must still be complete: ENCODING 300 does not excuse a missing ENDCHAR. Names
// are cut to 60 characters in messages, and a repeated ENCODING is refused rather than replacing
// the first glyph.
INSTANTIATE_TEST_SUITE_P(
    , BdfErrorTest,
    ::testing::Values(
        ErrorCase{"Empty", "", "this is not a BDF font: it does not begin with STARTFONT"},
        ErrorCase{"NotBdf", "\x89PNG\r\n\x1a\n", "this is not a BDF font"},
        ErrorCase{"CutBeforeEndFont", cutAfter(fontText({{}}), "ENDCHAR\n"),
                  "the file ends before ENDFONT; it may have been cut short"},
        ErrorCase{"CutInsideAGlyph", cutAfter(fontText({{}}), "BITMAP\n00\n"),
                  "glyph \"A\" (ENCODING 65): the file ends inside the glyph"},
        ErrorCase{"CutInsideASkippedGlyph", cutAfter(fontText({{.encoding = "300"}}), "BITMAP\n"),
                  "the file ends inside the glyph"},
        ErrorCase{"CutInsideTheProperties", cutAfter(fontText({{}}), "FONT_ASCENT 3\n"),
                  "the file ends inside the properties"},
        ErrorCase{"FourBitsPerPixel", fontText({{}}, "SIZE 4 72 72 4\nFONTBOUNDINGBOX 4 4 0 -1\n"),
                  "the font has 4 bits per pixel; only 1 and 2 can be imported"},
        ErrorCase{"TooHigh",
                  fontText({{}}, "SIZE 4 72 72 2\nSTARTPROPERTIES 2\nFONT_ASCENT 250\n"
                                 "FONT_DESCENT 6\nENDPROPERTIES\n"),
                  "the font is 256 pixels high (FONT_ASCENT + FONT_DESCENT); a font file holds "
                  "heights of 0 to 255"},
        ErrorCase{"NegativeHeight", fontText({{}}, "SIZE 4 72 72 2\nFONTBOUNDINGBOX 4 -4 0 0\n"),
                  "the font is -4 pixels high (the FONTBOUNDINGBOX height)"},
        ErrorCase{"NoHeight", fontText({{}}, "SIZE 4 72 72 2\n"),
                  "neither FONT_ASCENT and FONT_DESCENT nor a FONTBOUNDINGBOX"},
        ErrorCase{"TooWide", fontText({{.dwidth = "300 0", .bbx = "0 0 0 0", .rows = {}}}),
                  "line 14: glyph \"A\" (ENCODING 65): it is 300 pixels wide (DWIDTH); a font "
                  "file holds widths of 0 to 255"},
        ErrorCase{"NegativeWidth", fontText({{.dwidth = "-1 0"}}), "it is -1 pixels wide"},
        ErrorCase{"NoDwidth", fontText({{.dwidth = ""}}),
                  "glyph \"A\" (ENCODING 65): it has no DWIDTH"},
        ErrorCase{"NoBbx", fontText({{.bbx = ""}}), "it has no BBX"},
        ErrorCase{"NegativeBox", fontText({{.bbx = "-4 4 0 -1"}}), "its BBX has a negative size"},
        ErrorCase{"InkLeftOfTheCell", fontText({{.bbx = "1 1 -1 0", .rows = {"40"}}}),
                  "it has ink at column -1, row 2 of its cell, outside the cell of 4 x 4 pixels"},
        ErrorCase{"InkRightOfTheCell", fontText({{.bbx = "5 1 0 0", .rows = {"0040"}}}),
                  "it has ink at column 4, row 2"},
        ErrorCase{"InkAboveTheCell", fontText({{.bbx = "1 1 0 3", .rows = {"40"}}}),
                  "it has ink at column 0, row -1"},
        ErrorCase{"InkBelowTheCell", fontText({{.bbx = "1 1 0 -2", .rows = {"40"}}}),
                  "it has ink at column 0, row 4"},
        ErrorCase{"TooFewRows", fontText({{.rows = {"00", "00", "00"}}}),
                  "it has 3 bitmap rows, its BBX height is 4"},
        ErrorCase{"TooManyRows", fontText({{.rows = {"00", "00", "00", "00", "00"}}}),
                  "it has more bitmap rows than its BBX height of 4"},
        ErrorCase{"ShortRow",
                  fontText({{.bbx = "5 4 0 -1", .rows = {"0000", "00", "0000", "0000"}}}),
                  "bitmap row 2 has 2 hex digits; its BBX width of 5 needs 4"},
        ErrorCase{"NotHex", fontText({{.rows = {"00", "0g", "00", "00"}}}),
                  "bitmap row 2 holds \"g\", which is no hex digit"},
        ErrorCase{"NotANumber", fontText({{.encoding = "sixty"}}),
                  "ENCODING is not a number: \"sixty\""},
        ErrorCase{"NumberTooLarge", fontText({{.bbx = "4 4000000 0 0"}}),
                  "BBX height is out of range: 4000000"},
        ErrorCase{"NumberMissing", fontText({{.bbx = "4 4 0"}}), "BBX y offset is missing"},
        ErrorCase{"LongNameCutShort", fontText({{.dwidth = "", .name = std::string(100, 'x')}}),
                  "glyph \"" + std::string(60, 'x') + "...\" (ENCODING 65): it has no DWIDTH"},
        ErrorCase{"SameEncodingTwice", fontText({{.name = "first"}, {.name = "second"}}),
                  "glyph \"second\" (ENCODING 65): its ENCODING is taken by the glyph \"first\" "
                  "already"}),
    CaseName{});

}  // namespace
}  // namespace quillfax
