// TrueType fonts made to hurt, written table by table: glyphs whose outlines
// span thousands of pixels, composites of thousands of references. Each
// import ends within 5 s and 512 MiB, imported or refused with a message
// naming the font and the glyph, and a refused one leaves the font alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TrueTypeFont.h"

namespace quillfax {
namespace {

using test::TtComponent;
using test::TtFont;
using test::TtGlyph;
using ::testing::HasSubstr;

// 256 units to the em: at 255 pixels a unit is nearly a pixel.
TtFont emptyFont()
{
    TtFont font;
    font.family = "Hostile";
    font.unitsPerEm = 256;
    font.ascent = 200;
    font.descent = 50;
    font.glyphs.push_back({100, {}, {}});
    return font;
}

// `count` glyphs, A, B, ..., each a square of 16,000 pixels at --size 255.
TtFont hugeGlyphs(int count)
{
    TtFont font = emptyFont();
    for (int i = 0; i < count; ++i) {
        font.glyphs.push_back({200, {test::ttRectangle(-8000, -8000, 8000, 8000)}, {}});
        font.cmap[static_cast<std::uint16_t>('A' + i)] = static_cast<int>(font.glyphs.size()) - 1;
    }
    return font;
}

// A small box, and `count` glyphs each the composite of `references` of it.
TtFont flatComposites(int count, int references)
{
    TtFont font = emptyFont();
    font.glyphs.push_back({100, {test::ttRectangle(10, 0, 90, 150)}, {}});
    for (int i = 0; i < count; ++i) {
        TtGlyph glyph{100, {}, {}};
        for (int r = 0; r < references; ++r) {
            glyph.components.push_back({1, r % 3, 0});
        }
        font.glyphs.push_back(glyph);
        font.cmap[static_cast<std::uint16_t>('A' + i)] = static_cast<int>(font.glyphs.size()) - 1;
    }
    return font;
}

// Glyph k + 1 is glyph k placed again, 2,000 deep; A is the last.
TtFont compositeChain(int depth)
{
    TtFont font = emptyFont();
    font.glyphs.push_back({100, {test::ttRectangle(10, 0, 90, 150)}, {}});
    for (int i = 0; i < depth; ++i) {
        font.glyphs.push_back({100, {}, {TtComponent{static_cast<int>(font.glyphs.size()) - 1}}});
    }
    font.cmap['A'] = static_cast<int>(font.glyphs.size()) - 1;
    font.cmap['B'] = 1;
    return font;
}

// Glyph k + 1 is glyph k twice, `depth` deep: 2 ^ depth boxes in the end,
// each of `count` glyphs A, B, ... its own such tree.
TtFont doublingComposites(int count, int depth)
{
    TtFont font = emptyFont();
    for (int i = 0; i < count; ++i) {
        font.glyphs.push_back({100, {test::ttRectangle(10, 0, 90, 150)}, {}});
        for (int d = 0; d < depth; ++d) {
            const int below = static_cast<int>(font.glyphs.size()) - 1;
            font.glyphs.push_back({100, {}, {TtComponent{below}, TtComponent{below, 1, 0}}});
        }
        font.cmap[static_cast<std::uint16_t>('A' + i)] = static_cast<int>(font.glyphs.size()) - 1;
    }
    return font;
}

struct HostileCase {
    const char* name;
    std::function<TtFont()> font;
    std::vector<std::string> options;
    int exitCode;
    std::string message;  // in standard error
};

class HostileFontTest : public test::ToolTest, public ::testing::WithParamInterface<HostileCase> {};

constexpr long kMemoryLimitKb = 512 * 1024;
constexpr auto kTimeLimit = std::chrono::seconds(5);

TEST_P(HostileFontTest, IsImportedOrRefusedWithinTheBounds)
{
    const HostileCase& c = GetParam();
    test::writeFileBytes(path("hostile.ttf"), test::writeTrueType(c.font()));
    const auto before = test::fontFileBytes(test::twoGlyphFont());
    test::writeFileBytes(path("font.ff"), before);

    std::vector<std::string> args = {"import", path("hostile.ttf"), path("font.ff"), "--size",
                                     "255"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto start = std::chrono::steady_clock::now();
    // Ended after a minute at the most: a run past the bound is measured, not waited for.
    const test::ToolRun result = test::runToolLimited(args, scratch_.path(), {-1, -1, 60});
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %.2f s, %ld KiB\n", c.name, std::chrono::duration<double>(took).count(),
                result.maxResidentKb);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_LT(took, kTimeLimit);
    EXPECT_LT(result.maxResidentKb, kMemoryLimitKb);
    if (c.exitCode != 0) {
        EXPECT_THAT(result.err, HasSubstr("Cannot import \"" + path("hostile.ttf") + "\": "));
        EXPECT_EQ(test::readFileBytes(path("font.ff")), before);
        EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "hostile.ttf"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , HostileFontTest,
    ::testing::Values(
        HostileCase{
            "OneHugeGlyph", [] { return hugeGlyphs(1); }, {}, 1, "code 65 (\"A\") would be "},
        HostileCase{
            "SixHugeGlyphs", [] { return hugeGlyphs(6); }, {}, 1, "code 65 (\"A\") would be "},
        HostileCase{"HugeGlyphsRefused",
                    [] { return hugeGlyphs(6); },
                    {"--overhang", "refuse"},
                    1,
                    "code 65 (\"A\") has ink outside the cell of 199 x 250 pixels"},
        // Cut to its cells, every glyph comes in whole.
        HostileCase{"HugeGlyphsClipped",
                    [] { return hugeGlyphs(6); },
                    {"--overhang", "clip"},
                    0,
                    "cut ink outside the cells of 6 glyphs (6 of them far larger than their cells"},
        HostileCase{"TwentyCompositesOf2000References",
                    [] { return flatComposites(20, 2000); },
                    {},
                    1,
                    "code 65 (\"A\") "},
        HostileCase{"TwentyTreesOf2048References",
                    [] { return doublingComposites(20, 11); },
                    {},
                    1,
                    "code 65 (\"A\") "},
        HostileCase{"ATreeOfAMillionReferences",
                    [] { return doublingComposites(1, 20); },
                    {},
                    1,
                    "code 65 (\"A\") "},
        HostileCase{"ATreeOf2To30References",
                    [] { return doublingComposites(1, 30); },
                    {},
                    1,
                    "code 65 (\"A\") "},
        HostileCase{"ACompositeChain2000Deep",
                    [] { return compositeChain(2000); },
                    {},
                    0,
                    "code 65 (\"A\") "}),
    test::CaseName{});

// A collection of 64 MiB whose faces are small: FreeType reads the file where
// it needs to, so the import costs what the face costs, not what the file does.
class LargeInputTest : public test::ToolTest {};

TEST_F(LargeInputTest, ACollectionCostsWhatItsFaceCosts)
{
    TtFont font = emptyFont();
    font.glyphs.push_back({100, {test::ttRectangle(10, 0, 90, 150)}, {}});
    font.cmap['A'] = 1;
    {
        // Let go before the runs: a child's peak counts what it shared with this process.
        const std::vector<std::uint8_t> face = test::writeTrueType(font);
        std::vector<std::uint8_t> collection =
            test::writeCollection(std::vector<std::vector<std::uint8_t>>{face, face});
        collection.resize(collection.size() + (64u << 20));  // past its last table: read by no one
        test::writeFileBytes(path("face.ttf"), face);
        test::writeFileBytes(path("large.ttc"), collection);
    }

    const test::ToolRun alone =
        test::runToolLimited({"import", path("face.ttf"), path("alone.ff"), "--size", "20"},
                             scratch_.path(), {-1, -1, 60});
    const test::ToolRun large =
        test::runToolLimited({"import", path("large.ttc"), path("large.ff"), "--size", "20"},
                             scratch_.path(), {-1, -1, 60});
    std::printf("one face: %ld KiB; the collection of 64 MiB: %ld KiB\n", alone.maxResidentKb,
                large.maxResidentKb);
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    ASSERT_EQ(large.exitCode, 0) << large.err;
    EXPECT_EQ(test::readFileBytes(path("large.ff")), test::readFileBytes(path("alone.ff")));
    EXPECT_LT(large.maxResidentKb, alone.maxResidentKb + 8 * 1024);
}

}  // namespace
}  // namespace quillfax
