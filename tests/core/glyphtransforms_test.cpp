/*
 * Runs the in-place edits of a glyph on small letters written as rows of digits, each digit being
 * a pixel value from 0 to 3. Shift, roll, flip and clear share one parameterized test, which
 * builds a letter from the case's rows, applies the case's transform and compares the outcome,
 * while the size must stay the same. Small factories turn arguments into callables that a case can
 * store. Ink remapping has its own tests, which loop over the mappings and check that bad values
 * are refused.
 */
#include "font/GlyphTransforms.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::glyphRows;
using test::letterFromRows;
using Rows = std::vector<std::string>;

// Holding the edit as a function lets edits with different arguments share one test body.
struct TransformCase {
    const char* name;
    Rows before;
    std::function<void(TLetter&)> transform;
    Rows after;
};

class GlyphTransform : public testing::TestWithParam<TransformCase> {};

TEST_P(GlyphTransform, MovesThePixelsAndKeepsTheSize)
{
    TLetter letter = letterFromRows(GetParam().before);
    // The transform overwrites the letter, so its starting size, present flag and pixel count are
    // kept here.
    const TLetter before = letter;
    GetParam().transform(letter);
    EXPECT_EQ(glyphRows(letter), GetParam().after);
    EXPECT_EQ(letter.width, before.width);
    EXPECT_EQ(letter.height, before.height);
    EXPECT_EQ(letter.present, before.present);
    EXPECT_EQ(letter.pixels.size(), before.pixels.size());
}

auto shift(int dx, int dy)
{
    // The capture must be by value: the lambda runs after this call has returned, when references
    // to dx and dy would dangle.
    return [=](TLetter& l) { shiftLetter(l, dx, dy); };
}
auto roll(int dx, int dy)
{
    return [=](TLetter& l) { rollLetter(l, dx, dy); };
}
auto flip(FlipAxis axis)
{
    return [=](TLetter& l) { flipLetter(l, axis); };
}

// A row of 255 pixels: `ink` at column `at`, background elsewhere.
std::string wideRow(int at, char ink = '3')
{
    std::string row(255, '0');
    // A negative column sets no pixel, so wideRow(-1) is the blank row expected once the ink has
    // left the glyph.
    if (at >= 0) {
        row[static_cast<std::size_t>(at)] = ink;
    }
    return row;
}

// No two rows and no two columns are alike, so a move in the wrong direction shows.
const Rows kSquare = {"123", "012", "301"};

// Positive dx moves right, positive dy moves down, and 0 fills the gap. With shift(-1, 1), row
// "123" becomes "230" one row lower. On 255 columns, a shift by 254 still ends in the last column
// and 255 leaves the glyph.
INSTANTIATE_TEST_SUITE_P(
    Shift, GlyphTransform,
    testing::Values(
        TransformCase{"Nothing", kSquare, shift(0, 0), kSquare},
        TransformCase{"Right", kSquare, shift(1, 0), {"012", "001", "030"}},
        TransformCase{"Left", kSquare, shift(-1, 0), {"230", "120", "010"}},
        TransformCase{"Down", kSquare, shift(0, 1), {"000", "123", "012"}},
        TransformCase{"Up", kSquare, shift(0, -2), {"301", "000", "000"}},
        TransformCase{"Diagonal", kSquare, shift(-1, 1), {"000", "230", "120"}},
        TransformCase{"ByTheWholeWidth", kSquare, shift(3, 0), {"000", "000", "000"}},
        TransformCase{"FarBeyondTheGlyph", kSquare, shift(-1000, 1000), {"000", "000", "000"}},
        TransformCase{"OnePixel", {"2"}, shift(1, 0), {"0"}},
        TransformCase{"OnePixelNotMoved", {"2"}, shift(0, 0), {"2"}},
        TransformCase{"NoColumns", {"", ""}, shift(1, 1), {"", ""}},
        TransformCase{"Width255ToTheLastColumn", {wideRow(0)}, shift(254, 0), {wideRow(254)}},
        TransformCase{"Width255OutOfTheGlyph", {wideRow(0)}, shift(255, 0), {wideRow(-1)}},
        TransformCase{"Width255Back", {wideRow(254)}, shift(-254, 0), {wideRow(0)}}),
    test::CaseName{});

// Pixels leaving one side return on the other, so distances count modulo the size: 3001 on a width
// of 3 is 3 * 1000 + 1, a roll by 1. NoColumns matters because a remainder by 0 is undefined in
// C++.
INSTANTIATE_TEST_SUITE_P(
    Roll, GlyphTransform,
    testing::Values(TransformCase{"Right", kSquare, roll(1, 0), {"312", "201", "130"}},
                    TransformCase{"Left", kSquare, roll(-1, 0), {"231", "120", "013"}},
                    TransformCase{"Down", kSquare, roll(0, 1), {"301", "123", "012"}},
                    TransformCase{"UpAndLeft", kSquare, roll(-1, -1), {"120", "013", "231"}},
                    TransformCase{"ByTheWholeSize", kSquare, roll(3, -3), kSquare},
                    TransformCase{"ByManyTurns", kSquare, roll(3001, 0), {"312", "201", "130"}},
                    TransformCase{"NotSquare", {"1200", "0003"}, roll(1, 1), {"3000", "0120"}},
                    TransformCase{"OnePixel", {"2"}, roll(5, -7), {"2"}},
                    TransformCase{"NoColumns", {"", ""}, roll(1, 1), {"", ""}},
                    TransformCase{"Width255LastToFirst", {wideRow(254)}, roll(1, 0), {wideRow(0)}},
                    TransformCase{"Width255FirstToLast", {wideRow(0)}, roll(-1, 0), {wideRow(254)}},
                    TransformCase{"Width255ByItsWidth", {wideRow(7)}, roll(255, 0), {wideRow(7)}}),
    test::CaseName{});

// An odd count of rows or columns has a middle one that stays put and an even count has none, so
// both are tried.
INSTANTIATE_TEST_SUITE_P(
    Flip, GlyphTransform,
    testing::Values(
        TransformCase{"LeftRight", kSquare, flip(FlipAxis::LeftRight), {"321", "210", "103"}},
        TransformCase{"TopBottom", kSquare, flip(FlipAxis::TopBottom), {"301", "012", "123"}},
        TransformCase{"TopBottomEvenRows",
                      {"10", "02", "30", "00"},
                      flip(FlipAxis::TopBottom),
                      {"00", "30", "02", "10"}},
        TransformCase{"LeftRightEvenColumns", {"1230"}, flip(FlipAxis::LeftRight), {"0321"}},
        TransformCase{"OnePixel", {"3"}, flip(FlipAxis::LeftRight), {"3"}},
        TransformCase{"OnePixelTopBottom", {"3"}, flip(FlipAxis::TopBottom), {"3"}},
        TransformCase{"NoColumns", {"", ""}, flip(FlipAxis::TopBottom), {"", ""}},
        TransformCase{
            "Width255", {wideRow(0, '1')}, flip(FlipAxis::LeftRight), {wideRow(254, '1')}}),
    test::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Clear, GlyphTransform,
    testing::Values(TransformCase{"EveryInk", kSquare, clearLetter, {"000", "000", "000"}},
                    TransformCase{"OnePixel", {"1"}, clearLetter, {"0"}},
                    TransformCase{"NoColumns", {"", ""}, clearLetter, {"", ""}}),
    test::CaseName{});

// Every one of the 64 mappings, on a glyph that has every pixel value.
TEST(RemapInks, GivesEveryInkItsNewValueAndKeepsTheBackground)
{
    const TLetter original = letterFromRows({"0123", "3210"});
    for (std::uint8_t a = 0; a < 4; ++a) {
        for (std::uint8_t b = 0; b < 4; ++b) {
            for (std::uint8_t c = 0; c < 4; ++c) {
                SCOPED_TRACE(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
                TLetter letter = original;
                remapInks(letter, {a, b, c});
                // Here a, b and c replace inks 1, 2 and 3: {2, 0, 1} gives "0201", and the
                // mirrored second row gives "1020".
                const std::string row{'0', static_cast<char>('0' + a), static_cast<char>('0' + b),
                                      static_cast<char>('0' + c)};
                EXPECT_EQ(glyphRows(letter), (Rows{row, std::string(row.rbegin(), row.rend())}));
            }
        }
    }
}

TEST(RemapInks, SwapAndEraseAsUsersWriteThem)
{
    TLetter letter = letterFromRows({"1122", "3300"});
    // Both inks change at once. Replacing 1 by 2 and then 2 by 1 in separate passes would end in
    // "1111".
    remapInks(letter, {2, 1, 3});
    EXPECT_EQ(glyphRows(letter), (Rows{"2211", "3300"}));
    remapInks(letter, {0, 2, 3});
    EXPECT_EQ(glyphRows(letter), (Rows{"2200", "3300"}));
}

TEST(RemapInks, RefusesAValueAboveThreeAndChangesNothing)
{
    TLetter letter = letterFromRows({"123"});
    const TLetter before = letter;
    // One value out of range is enough to refuse the whole mapping.
    EXPECT_THROW(remapInks(letter, {1, 4, 3}), std::invalid_argument);
    EXPECT_EQ(letter, before);
}

}  // namespace
}  // namespace quillfax
