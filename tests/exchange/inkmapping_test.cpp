/*
 * Checks the mapping between ink numbers and coverage levels: how it is read from text, how it is
 * applied in both directions, and how a sample with a given maximum is rounded to a level from 0
 * to 3. Parsing and rounding are table-driven: each row of a Values list becomes one run of the
 * TEST_P body above it, so a new case needs only a new row.
 */
#include "exchange/InkMapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;

struct ParseCase {
    const char* name;
    std::string text;
    // nullopt means that the text must be refused as a whole.
    std::optional<InkMapping> expected;
};

class InkMappingParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InkMappingParseTest, TakesExactlyAPermutationOfTheThreeInks)
{
    EXPECT_EQ(parseInkMapping(GetParam().text), GetParam().expected);
}

// The refused rows probe one rule at a time: "1,1,2" stays in range but repeats an ink, while
// "0,1,2" and "4,2,1" step just outside 1 to 3 at either end.
INSTANTIATE_TEST_SUITE_P(, InkMappingParseTest,
                         ::testing::Values(ParseCase{"Default", "3,2,1", InkMapping{{3, 2, 1}}},
                                           ParseCase{"AsStored", "1,2,3", InkMapping{{1, 2, 3}}},
                                           ParseCase{"Rotated", "2,3,1", InkMapping{{2, 3, 1}}},
                                           ParseCase{"Repeated", "1,1,2", std::nullopt},
                                           ParseCase{"Zero", "0,1,2", std::nullopt},
                                           ParseCase{"Four", "4,2,1", std::nullopt},
                                           ParseCase{"TwoInks", "1,2", std::nullopt},
                                           ParseCase{"FourInks", "1,2,3,1", std::nullopt},
                                           ParseCase{"Spaces", "1, 2,3", std::nullopt},
                                           ParseCase{"OtherSeparator", "1;2;3", std::nullopt},
                                           ParseCase{"Empty", "", std::nullopt}),
                         CaseName{});

TEST(InkMapping, ExportsEachInkAsTheLevelThatImportsItBack)
{
    // {2, 3, 1} is the one mapping here that is not its own inverse. If both directions used the
    // same look-up, the other three would still pass and only this one would fail.
    for (const InkMapping& mapping : {InkMapping{{3, 2, 1}}, InkMapping{{1, 2, 3}},
                                      InkMapping{{2, 3, 1}}, InkMapping{{1, 3, 2}}}) {
        // Zero is not listed in a mapping, yet it must stand for itself in both directions.
        EXPECT_EQ(inkOfLevel(mapping, 0), 0);
        EXPECT_EQ(levelOfInk(mapping, 0), 0);
        for (std::uint8_t ink = 1; ink <= 3; ++ink) {
            EXPECT_EQ(inkOfLevel(mapping, levelOfInk(mapping, ink)), ink);
        }
    }
    // By default full coverage is ink 1 and the faintest edge ink 3.
    EXPECT_EQ(inkOfLevel(InkMapping{}, 3), 1);
    EXPECT_EQ(inkOfLevel(InkMapping{}, 1), 3);
}

struct LevelCase {
    const char* name;
    unsigned value;
    unsigned max;
    int level;
};

class CoverageLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CoverageLevelTest, RoundsValueTimesThreeOverMax)
{
    EXPECT_EQ(coverageLevel(GetParam().value, GetParam().max), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(, CoverageLevelTest,
                         ::testing::Values(LevelCase{"OneBitOff", 0, 1, 0},
                                           LevelCase{"OneBitOn", 1, 1, 3},
                                           LevelCase{"TwoBitsAsTheyAre", 2, 3, 2},
                                           LevelCase{"FourBitsLow", 2, 15, 0},
                                           LevelCase{"FourBitsHalfRoundsUp", 5, 30, 1},
                                           LevelCase{"FourBitsOneAndAHalf", 7, 15, 1},
                                           LevelCase{"FourBitsPastOneAndAHalf", 8, 15, 2},
                                           LevelCase{"EightBitsBelowHalfALevel", 42, 255, 0},
                                           LevelCase{"EightBitsPastHalfALevel", 43, 255, 1},
                                           LevelCase{"EightBitsBelowTwo", 127, 255, 1},
                                           LevelCase{"EightBitsPastOneAndAHalf", 128, 255, 2},
                                           LevelCase{"EightBitsBelowTwoAndAHalf", 212, 255, 2},
                                           LevelCase{"EightBitsPastTwoAndAHalf", 213, 255, 3},
                                           LevelCase{"EightBitsFull", 255, 255, 3}),
                         CaseName{});

}  // namespace
}  // namespace quillfax
