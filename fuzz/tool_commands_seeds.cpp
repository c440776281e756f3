// For each command of the tool target: the sample fonts as font files, glyph
// sheets and BDF, behind the byte that picks the command.

#include <string>

#include "exchange/Bdf.h"
#include "exchange/SheetPng.h"
#include "font/Ff.h"
#include "fuzz/FuzzSeeds.h"
#include "pack/Madspack.h"

namespace quillfax::fuzz {

namespace {

std::vector<std::uint8_t> behind(std::uint8_t command, std::span<const std::uint8_t> file)
{
    std::vector<std::uint8_t> seed{command};
    seed.insert(seed.end(), file.begin(), file.end());
    return seed;
}

}  // namespace

void writeSeeds(SeedWriter& out)
{
    addContainerDictionary(out);
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        const std::string name = "font" + std::to_string(n++);
        const ByteBuffer container = buildContainer(encodeFf(font));
        out.seed(name + "-info", behind(0, container));
        out.seed(name + "-dump", behind(1, container));
        out.seed(name + "-resave", behind(2, container));
        out.seed(name + "-sheet", behind(3, encodeSheetPng(font)));
        const std::string bdf = writeBdf(font, "Seed");
        out.seed(name + "-bdf", behind(4, std::vector<std::uint8_t>(bdf.begin(), bdf.end())));
    }
}

}  // namespace quillfax::fuzz
