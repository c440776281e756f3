/*
 * Pins down what editing a single glyph does to a font: changing its width, copying it to another
 * slot and putting a given letter into a slot. A glyph's width is held twice, in its letter and in
 * the font's widths table, and the edits must keep the two equal. Several tests copy the font
 * first, put the edited slot back afterwards and compare the whole, so that a change anywhere else
 * shows. Others encode and decode the edited font, because a glyph that is present but has no
 * width does not survive saving.
 */
#include "font/GlyphOps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "font/Ff.h"
#include "tests/support/TestFonts.h"

namespace quillfax {
namespace {

using test::glyphRows;
using test::letterFromRows;
using test::makeFont;
using Rows = std::vector<std::string>;

// A font of height 2 whose glyph 1 has the given rows.
Ttipofont1 fontWithGlyph1(const Rows& rows)
{
    // Glyphs 0 and 2 are present on both sides of the edited one, so an edit that spills into a
    // neighbour is noticed.
    Ttipofont1 font = makeFont(2, {4, 3, 4});
    font.letters[1] = letterFromRows(rows);
    font.widths[1] = font.letters[1].width;
    return font;
}

struct WidthCase {
    std::string name;
    Rows before;
    int newWidth;
    Rows after;
};

class SetGlyphWidth : public testing::TestWithParam<WidthCase> {};

// Pixels lie row after row without padding, so a new width moves every row but the first. Going
// from 3 to 5 columns, the second row of "123", "010" starts at index 5 instead of 3, and the
// added columns are 0.
TEST_P(SetGlyphWidth, LaysThePixelsOutAtTheNewWidth)
{
    const WidthCase& c = GetParam();
    Ttipofont1 font = fontWithGlyph1(c.before);
    const Ttipofont1 untouched = font;

    ASSERT_TRUE(setGlyphWidth(font, 1, c.newWidth));

    const TLetter& glyph = font.letters[1];
    EXPECT_EQ(glyphRows(glyph), c.after);
    EXPECT_EQ(glyph.width, c.newWidth);
    EXPECT_EQ(font.widths[1], c.newWidth);
    EXPECT_EQ(glyph.pixels.size(), static_cast<std::size_t>(c.newWidth) * 2);
    EXPECT_EQ(glyph.present, 1) << "a glyph narrowed to 0 stays present";
    // Nothing else of the font changes; the max width stays as loaded.
    Ttipofont1 others = font;
    // Both places that hold the width must be put back, or the comparison would fail on the
    // intended change.
    others.letters[1] = untouched.letters[1];
    others.widths[1] = untouched.widths[1];
    EXPECT_EQ(others, untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetGlyphWidth,
    testing::Values(WidthCase{"Widen3To5", {"123", "010"}, 5, {"12300", "01000"}},
                    WidthCase{"Narrow5To2", {"12300", "01000"}, 2, {"12", "01"}},
                    WidthCase{"SameWidth", {"123", "010"}, 3, {"123", "010"}},
                    WidthCase{"PastTheMaxWidth", {"3", "2"}, 12, {"300000000000", "200000000000"}},
                    WidthCase{"NarrowToZero", {"123", "010"}, 0, {"", ""}},
                    WidthCase{"WidenFromZero", {"", ""}, 2, {"00", "00"}}),
    [](const auto& p) { return p.param.name; });

// A slot that cannot be edited gives false, but a width outside 0 to 255 throws, even for a
// present glyph. 255 is the most that the single width byte in the FF header can hold.
TEST(SetGlyphWidthGuards, AbsentGlyphsAndIndicesOutsideTheFontChangeNothing)
{
    Ttipofont1 font = makeFont(2, {4, 0, 4});
    const Ttipofont1 before = font;
    for (const int index : {1, -1, 128}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(setGlyphWidth(font, index, 3));
        EXPECT_EQ(font, before);
    }
    EXPECT_THROW(setGlyphWidth(font, 0, 256), std::invalid_argument);
    EXPECT_THROW(setGlyphWidth(font, 0, -1), std::invalid_argument);
}

// The FF header marks an absent glyph by width 0, so the present flag of a glyph narrowed to 0 is
// lost on reloading.
TEST(SetGlyphWidthSaving, GlyphNarrowedToZeroIsSavedWithoutDataAndLoadsAbsent)
{
    Ttipofont1 font = makeFont(3, {2, 5, 2});
    ASSERT_TRUE(setGlyphWidth(font, 1, 0));

    const Ttipofont1 reloaded = decodeFf(encodeFf(font));

    EXPECT_EQ(reloaded.letters[1], TLetter{});
    EXPECT_EQ(reloaded.letters[2], font.letters[2]);
}

TEST(SetGlyphWidthHeightZero, CopyOfAnAbsentGlyphGetsTheFontRowsWhenWidened)
{
    Ttipofont1 font = makeFont(4, {3, 0, 3});
    copyGlyph(font, 1, 2);  // glyph 2: present, width 0, height 0
    ASSERT_EQ(font.letters[2].height, 0);

    // The letter's own height of 0 would give no pixels, so the rows must come from the font: 3
    // columns by 4 rows make 12. A glyph with fewer pixels than that could not be encoded.
    ASSERT_TRUE(setGlyphWidth(font, 2, 3));

    EXPECT_EQ(glyphRows(font.letters[2]), (Rows{"000", "000", "000", "000"}));
    EXPECT_EQ(font.letters[2].pixels.size(), 12u);
    const Ttipofont1 reloaded = decodeFf(encodeFf(font));
    EXPECT_EQ(reloaded.letters[2], font.letters[2]);
}

TEST(SetGlyphWidthHeightZero, FontOfHeightZeroKeepsGlyphsWithoutRows)
{
    Ttipofont1 font = makeFont(0, {3});
    ASSERT_TRUE(setGlyphWidth(font, 0, 5));
    EXPECT_EQ(font.letters[0].width, 5);
    EXPECT_EQ(font.letters[0].height, 0);
    EXPECT_TRUE(font.letters[0].pixels.empty());
}

TEST(WidenNarrowLetter, RefuseColumnCountsOutsideTheirRange)
{
    TLetter letter = letterFromRows({"12", "30"});
    const TLetter before = letter;
    // Comparing with the earlier copy shows that the count is checked before a pixel moves. Three
    // columns are refused because the letter has only two.
    EXPECT_THROW(WidenLetter(letter, 0), std::invalid_argument);
    EXPECT_THROW(NarrowLetter(letter, 0), std::invalid_argument);
    EXPECT_THROW(NarrowLetter(letter, 3), std::invalid_argument);
    EXPECT_EQ(letter, before);

    // They change only the pixels; the caller sets the width.
    WidenLetter(letter, 1);
    EXPECT_EQ(letter.width, 2);
    // The new 0 goes at the end of each row, not at the end of the buffer. Until the caller sets
    // the width to 3, these 6 pixels do not match the letter's 2 by 2.
    EXPECT_EQ(letter.pixels, (quillfax::PooledBuffer{1, 2, 0, 3, 0, 0}));
}

// --- Copy.

TEST(CopyGlyph, TargetGetsItsOwnCopyOfTheSource)
{
    Ttipofont1 font = makeFont(3, {2, 0, 0, 4, 5, 0, 0, 6});
    const TLetter source = font.letters[3];

    copyGlyph(font, 3, 7);
    EXPECT_EQ(font.letters[7], source);
    EXPECT_EQ(font.widths[7], 4);

    // Flipping the lowest bit changes the pixel whatever its value and keeps it within 0 to 3.
    font.letters[7].pixels[0] ^= 1;
    EXPECT_EQ(font.letters[3], source) << "painting the target changed the source";
    // Uses another pixel than the first check, since pixel 0 already differs between the two
    // glyphs.
    font.letters[3].pixels[5] ^= 1;
    EXPECT_NE(font.letters[7].pixels[5], font.letters[3].pixels[5])
        << "painting the source changed the target";
}

TEST(CopyGlyph, IntoAnAbsentSlotMakesItPresent)
{
    Ttipofont1 font = makeFont(3, {2, 0, 5});
    copyGlyph(font, 2, 1);
    EXPECT_EQ(font.letters[1], font.letters[2]);
    EXPECT_EQ(font.letters[1].present, 1);
    EXPECT_EQ(font.widths[1], 5);
    EXPECT_EQ(font.maxWidth, 5);
}

TEST(CopyGlyph, OfAnAbsentGlyphEmptiesTheTarget)
{
    Ttipofont1 font = makeFont(3, {2, 0, 5});
    copyGlyph(font, 1, 2);

    // The copy is present with no width or height, unlike putGlyph, which leaves the slot absent
    // when its source is absent.
    const TLetter emptied{1, 0, 0, {}};
    EXPECT_EQ(font.letters[2], emptied);
    EXPECT_EQ(font.widths[2], 0);
    EXPECT_EQ(decodeFf(encodeFf(font)).letters[2], TLetter{}) << "absent after reloading";
}

TEST(CopyGlyph, IntoItsOwnSlotLeavesTheGlyphAsItWas)
{
    Ttipofont1 font = makeFont(3, {2, 4});
    const Ttipofont1 before = font;
    // Source and target are the same letter here, so emptying the target before reading the source
    // would lose the glyph.
    copyGlyph(font, 1, 1);
    EXPECT_EQ(font, before);
    // A bad index throws for the source as well as the target, where setGlyphWidth only returns
    // false.
    EXPECT_THROW(copyGlyph(font, 1, 128), std::out_of_range);
    EXPECT_THROW(copyGlyph(font, -1, 1), std::out_of_range);
}

// --- putGlyph: the copying that the window's copy and the command line share.

struct PutCase {
    const char* name;
    std::vector<int> widths;  // of the target font; glyph 1 is the target
    TLetter source;
};

class PutGlyph : public testing::TestWithParam<PutCase> {};

TEST_P(PutGlyph, TargetBecomesExactlyTheSource)
{
    Ttipofont1 font = test::makeFont(2, GetParam().widths);
    const Ttipofont1 before = font;
    TLetter source = GetParam().source;

    putGlyph(font, 1, source);

    EXPECT_EQ(font.letters[1], source);
    EXPECT_EQ(font.widths[1], source.width);
    Ttipofont1 others = font;
    others.letters[1] = before.letters[1];
    others.widths[1] = before.widths[1];
    EXPECT_EQ(others, before);
    // An absent source has no pixel to flip. For the others, changing the caller's letter
    // afterwards must not reach the font.
    if (!source.pixels.empty()) {
        source.pixels[0] ^= 1;
        EXPECT_NE(font.letters[1].pixels[0], source.pixels[0]) << "the pixels are shared";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , PutGlyph,
    testing::Values(PutCase{"PresentOverPresent", {3, 4}, letterFromRows({"12", "30"})},
                    PutCase{"PresentIntoAnEmptySlot", {3, 0}, letterFromRows({"123", "001"})},
                    PutCase{"AbsentOverPresent", {3, 4}, TLetter{}},
                    PutCase{"AbsentOverAbsent", {3, 0}, TLetter{}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PutGlyphGuards, RefusesASlotOutsideTheFont)
{
    Ttipofont1 font = test::makeFont(2, {3});
    // An empty letter is a valid source, as the absent cases show, so only the slot can cause the
    // exception. 128 is the first index past the last slot.
    EXPECT_THROW(putGlyph(font, 128, TLetter{}), std::out_of_range);
    EXPECT_THROW(putGlyph(font, -1, TLetter{}), std::out_of_range);
}

}  // namespace
}  // namespace quillfax
