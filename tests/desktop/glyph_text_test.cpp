// The text drawing the sample font is made from, and the sample font itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/UserError.h"
#include "font/Ff.h"
#include "font/FontFile.h"
#include "tests/support/TestUtil.h"
#include "tools/make-sample-font/GlyphText.h"

namespace quillfax {
namespace {

using Pixels = quillfax::PooledBuffer;

// The cast to unsigned char keeps a char above 127 from turning into a negative code where char is
// signed. Slots run one below codes, so slotOf('A') is 64 for code 65.
int slotOf(char c) { return glyphIndexOfCode(static_cast<unsigned char>(c)); }

// The letter is drawn with padding around its first row and the space with a blank line between
// its two rows, so the parser has to trim the one and skip the other without ending the glyph. "A"
// is 3 pixels wide and the space 4, which makes maxWidth 4.
TEST(GlyphText, DrawsEachCharacterIntoTheSlotBeforeItsCode)
{
    // CRLF line ends, padding spaces, comments and blank lines are all allowed.
    const Ttipofont1 font = parseGlyphText("; two glyphs\r\n"
                                           "height 2\r\n"
                                           "\r\n"
                                           "char 65 A\r\n"
                                           "  #2.  \r\n"
                                           "31.\r\n"
                                           "; space\n"
                                           "char 32\n"
                                           "....\n"
                                           "\n"
                                           "....\n",
                                           "t");

    EXPECT_EQ(font.glyphCount, kGlyphSlots);
    EXPECT_EQ(font.height, 2);
    EXPECT_EQ(font.maxWidth, 4);
    // Going through the whole slot range, not just the two drawn ones, catches a glyph that lands
    // in a wrong slot. The width is held twice, in the letter and in the widths table, and the two
    // must agree.
    for (int slot = 0; slot < kGlyphSlots; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const bool drawn = slot == slotOf('A') || slot == slotOf(' ');
        EXPECT_EQ(font.letters[s].present, drawn ? 1 : 0) << "slot " << slot;
        EXPECT_EQ(font.letters[s].width, font.widths[s]) << "slot " << slot;
    }
    const TLetter& a = font.letters[static_cast<std::size_t>(slotOf('A'))];
    EXPECT_EQ(a.width, 3);
    EXPECT_EQ(a.height, 2);
    // Pixels are stored row by row from the top. "#2." gives 1, 2, 0 and "31." gives 3, 1, 0, so
    // "#" and "1" are two spellings of the same ink.
    EXPECT_EQ(a.pixels, (Pixels{1, 2, 0, 3, 1, 0}));
    const TLetter& space = font.letters[static_cast<std::size_t>(slotOf(' '))];
    EXPECT_EQ(space.width, 4);
    // The parentheses ask for eight zeros, 4 columns by 2 rows; braces would make a buffer of the
    // two values 8 and 0.
    EXPECT_EQ(space.pixels, Pixels(8, 0));

    // What the encoder writes decodes to the same glyphs: the records are
    // consistent with the font height and the width table.
    const Ttipofont1 decoded = decodeFf(encodeFf(font));
    EXPECT_EQ(decoded.widths, font.widths);
    EXPECT_EQ(decoded.letters, font.letters);
}

// The two glyphs differ in width and ink, so a swap of the end slots would show. Code 1 belongs in
// index 0 and code 128 in index 127, the last one.
TEST(GlyphText, CodeOneAndCodeOneHundredTwentyEightAreTheEndSlots)
{
    const Ttipofont1 font = parseGlyphText("height 1\nchar 1\n3\nchar 128\n22\n", "t");
    EXPECT_EQ(font.letters[0].pixels, Pixels{3});
    EXPECT_EQ(font.letters[127].pixels, (Pixels{2, 2}));
}

// One row of the error table. The name becomes part of the test's name through CaseName, and the
// message is compared in full, file name and line number included.
struct BadText {
    const char* name;
    std::string text;
    const char* message;
};

class GlyphTextErrors : public testing::TestWithParam<BadText> {};

// FAIL records the failure and returns, so a text that is wrongly accepted cannot pass unnoticed.
// An exception of another type is not caught here and fails the test through GoogleTest.
// EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare pointers.
TEST_P(GlyphTextErrors, NameTheLineAndTheFault)
{
    try {
        parseGlyphText(GetParam().text, "Sans.txt");
        FAIL() << "accepted";
    } catch (const UserError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::InvalidGlyphText);
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// One pixel more than the 255 that a row may hold.
const std::string kRow256(256, '.');

INSTANTIATE_TEST_SUITE_P(
    Table, GlyphTextErrors,
    testing::Values(
        BadText{"Empty", "", "Sans.txt:1: no \"char\" block: the font would be empty"},
        BadText{"OnlyHeight", "height 3\n",
                "Sans.txt:2: no \"char\" block: the font would be empty"},
        BadText{"CharBeforeHeight", "; x\nchar 65 A\n#\n",
                "Sans.txt:2: \"height N\" must come before the first \"char\""},
        BadText{"RowBeforeChar", "height 1\n##\n",
                "Sans.txt:2: a row before the first \"char\" line"},
        BadText{"HeightTwice", "height 1\nheight 1\n", "Sans.txt:2: the height is given twice"},
        BadText{"HeightZero", "height 0\n",
                "Sans.txt:1: the height must be a number from 1 to 255, not \"0\""},
        BadText{"HeightTooLarge", "height 256\n",
                "Sans.txt:1: the height must be a number from 1 to 255, not \"256\""},
        BadText{"HeightNotANumber", "height 1x\n",
                "Sans.txt:1: the height must be a number from 1 to 255, not \"1x\""},
        BadText{"CodeZero", "height 1\nchar 0\n#\n",
                "Sans.txt:2: the character code must be a number from 1 to 128, not \"0\""},
        BadText{"CodeTooLarge", "height 1\nchar 129\n#\n",
                "Sans.txt:2: the character code must be a number from 1 to 128, not \"129\""},
        BadText{"CodeIsTheCharacter", "height 1\nchar A\n#\n",
                "Sans.txt:2: the character code must be a number from 1 to 128, not \"A\""},
        BadText{"LabelOfAnotherCode", "height 1\nchar 65 B\n#\n",
                "Sans.txt:2: the label \"B\" is not character 65"},
        BadText{"LabelTooLong", "height 1\nchar 65 AB\n#\n",
                "Sans.txt:2: the label \"AB\" is not character 65"},
        BadText{"DrawnTwice", "height 1\nchar 65 A\n#\n\nchar 65\n#\n",
                "Sans.txt:5: character 65 is drawn a second time (first at line 2)"},
        BadText{"RaggedRow", "height 2\nchar 65 A\n###\n##\n",
                "Sans.txt:4: this row is 2 pixels wide, the first row of character 65 is 3"},
        BadText{"RowTooWide", "height 1\nchar 65 A\n" + kRow256 + "\n",
                "Sans.txt:3: a row is 256 pixels wide; at most 255 fit"},
        BadText{"TooFewRowsBeforeNextChar", "height 3\nchar 65 A\n#\n#\nchar 66 B\n#\n#\n#\n",
                "Sans.txt:5: character 65 has 2 rows, the font height is 3"},
        BadText{"TooFewRowsAtTheEnd", "height 3\nchar 65 A\n#\n#\n",
                "Sans.txt:5: character 65 has 2 rows, the font height is 3"},
        BadText{"OneRowTooMany", "height 1\nchar 65 A\n#\n#\n",
                "Sans.txt:4: one row more than the font height of 1"},
        BadText{"UnknownInk", "height 1\nchar 65 A\n#4\n",
                "Sans.txt:3: expected \"height N\", \"char CODE [LABEL]\" or a row of . # 1 2 3, "
                "not \"#4\""},
        BadText{"SpaceInsideRow", "height 1\nchar 65 A\n# #\n",
                "Sans.txt:3: expected \"height N\", \"char CODE [LABEL]\" or a row of . # 1 2 3, "
                "not \"# #\""},
        BadText{"HashComment", "# note\nheight 1\n",
                "Sans.txt:1: expected \"height N\", \"char CODE [LABEL]\" or a row of . # 1 2 3, "
                "not \"# note\""}),
    test::CaseName{});

// The committed sample, read the way the editor opens it.
class SampleFont : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the file is read a single time and the
    // tests share the result. They must not change it, or their outcome would depend on the order
    // they run in.
    static void SetUpTestSuite()
    {
        PosixFileSystem fs;
        font_ = new Ttipofont1(openFontFile(QUILLFAX_SAMPLE_FONT, fs).font);
    }
    static void TearDownTestSuite() { delete font_; }

    // The reference points into the shared font and is valid until TearDownTestSuite deletes it.
    static const TLetter& glyph(char c)
    {
        return font_->letters[static_cast<std::size_t>(slotOf(c))];
    }
    // Reduces a glyph to its distinct pixel values, so a test can ask which inks occur without
    // fixing where or how often: pixels 0, 1, 1, 0 give {0, 1}.
    static std::set<std::uint8_t> inks(const TLetter& letter)
    {
        return {letter.pixels.begin(), letter.pixels.end()};
    }

    static Ttipofont1* font_;
};

// A static data member that is not inline needs this definition outside the class. It stays null
// until SetUpTestSuite has run.
Ttipofont1* SampleFont::font_ = nullptr;

// The loop covers codes 1 to 128, so the control codes below 32 and the codes 127 and 128 are
// checked to be absent, not merely left untested.
TEST_F(SampleFont, HoldsThePrintableAsciiCharactersAndNothingElse)
{
    for (int code = 1; code <= kGlyphSlots; ++code) {
        const bool printable = code >= 32 && code <= 126;
        EXPECT_EQ(font_->letters[static_cast<std::size_t>(glyphIndexOfCode(code))].present,
                  printable ? 1 : 0)
            << "character " << code;
    }
    // An off-by-one in the slots would put the blank space where "!" belongs.
    EXPECT_EQ(inks(glyph(' ')), std::set<std::uint8_t>{0});
    EXPECT_TRUE(inks(glyph('!')).contains(1));
}

// The height is held to a range, so small redrawings still pass. The width comparisons are strict:
// a font with one fixed width would fail all three.
TEST_F(SampleFont, IsAboutTenHighWithProportionalWidths)
{
    EXPECT_GE(font_->height, 9);
    EXPECT_LE(font_->height, 12);
    EXPECT_LT(glyph('i').width, glyph('n').width);
    EXPECT_LT(glyph('n').width, glyph('m').width);
    EXPECT_LT(glyph('l').width, glyph('W').width);
}

// The space is left out because it has no ink. The sets must be equal, so a glyph also needs some
// background: one that filled its whole cell would fail for lack of 0. The loop ends with c at
// 127, which a signed char can still hold.
TEST_F(SampleFont, EveryVisibleCharacterUsesAllThreeInks)
{
    for (char c = '!'; c <= '~'; ++c) {
        EXPECT_EQ(inks(glyph(c)), (std::set<std::uint8_t>{0, 1, 2, 3})) << "character " << c;
    }
}

}  // namespace
}  // namespace quillfax
