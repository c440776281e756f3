/*
 * Checks how a character code is shown with its OEM counterpart and how a typed character selects
 * a glyph. Glyph i stands for code i + 1, so labels add one to the index, while the lookup
 * converts the typed byte to OEM first and then subtracts one.
 */
#include "charcodes/CodeDisplay.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillfax {
namespace {

TEST(CodeLabels, ShowTheCodeItsOemCodeAndTheOemByte)
{
    EXPECT_EQ(codeLabelsForCode(65), (CodeLabels{"65", "65", 'A'}));
    // The second label and the byte come from the converted code: 233 becomes 130.
    EXPECT_EQ(codeLabelsForCode(233), (CodeLabels{"233", "130", 130}));
    EXPECT_EQ(codeLabelsForCode(0x80), (CodeLabels{"128", "63", '?'})) << "euro sign, not in 850";
    EXPECT_EQ(codeLabelsForCode(0), (CodeLabels{"0", "0", 0}));
}

TEST(CodeLabels, GlyphStandsForTheCodeAfterItsIndex)
{
    EXPECT_EQ(codeLabelsForGlyph(64), codeLabelsForCode(65));
    EXPECT_EQ(codeLabelsForGlyph(0), codeLabelsForCode(1));
    EXPECT_EQ(codeLabelsForGlyph(127), codeLabelsForCode(128));
    EXPECT_THROW(codeLabelsForGlyph(-1), std::out_of_range);
    EXPECT_THROW(codeLabelsForGlyph(128), std::out_of_range);
}

TEST(GlyphOfCharacter, NamesTheGlyphBeforeTheOemCode)
{
    struct Case {
        const char* name;
        std::uint8_t typed;
        int glyphCount;
        int glyph;
    };
    // The result is -1 unless the glyph is at least 1 and below glyphCount. 'A' is 65, so it names
    // glyph 64, which a count of 65 includes and a count of 64 does not.
    for (const Case c : {
             Case{"A", 'A', 128, 64},
             Case{"the digit 6, as typed for 65", '6', 128, 53},
             Case{"code 2, the lowest slot", 2, 128, 1},
             Case{"code 1 would be glyph 0, never named", 1, 128, -1},
             Case{"code 0", 0, 128, -1},
             Case{"C cedilla: OEM 128, the last glyph", 0xC7, 128, 127},
             Case{"u diaeresis: OEM 129, past the font", 0xFC, 128, -1},
             Case{"e acute: OEM 130", 233, 128, -1},
             Case{"euro sign converts to ?", 0x80, 128, '?' - 1},
             Case{"no font open", 'A', 0, -1},
             Case{"the last glyph of a smaller count", 'A', 65, 64},
             Case{"just past a smaller count", 'A', 64, -1},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(glyphOfCharacter(c.typed, c.glyphCount), c.glyph);
    }
}

}  // namespace
}  // namespace quillfax
