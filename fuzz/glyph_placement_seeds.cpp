// Glyphs as bitmap fonts have them: inside their cells, overhanging left,
// right, above and below, and without ink, under each overhang rule.

#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

void writeSeeds(SeedWriter& out)
{
    // code, advance, left, top, width, rows, then the pixels.
    const std::vector<std::uint8_t> inside = {64, 4, 0, 3, 2, 2, 1, 2, 3, 1};
    const std::vector<std::uint8_t> overhanging = {101, 3, 0xFF, 5, 5, 2, 0, 0,
                                                   1,   1, 1,    1, 1, 1, 0, 0};
    const std::vector<std::uint8_t> below = {105, 2, 0, 0, 1, 2, 3, 3};
    const std::vector<std::uint8_t> blank = {31, 5, 0, 0, 0, 0};
    for (std::uint8_t rule = 0; rule < 3; ++rule) {
        std::vector<std::uint8_t> seed = {rule, 4, 1};
        for (const auto* glyph : {&inside, &overhanging, &below, &blank}) {
            seed.insert(seed.end(), glyph->begin(), glyph->end());
        }
        out.seed("rule" + std::to_string(rule), seed);
    }
}

}  // namespace quillfax::fuzz
