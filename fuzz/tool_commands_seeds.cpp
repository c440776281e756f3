// For each command of the tool target: the sample fonts as font files, glyph
// sheets and BDF, behind the byte that picks the command; for the commands of
// two files, each font with a changed copy of itself or a width table.

#include <cstddef>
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

// The command byte, the length of the first file in two bytes, both files.
std::vector<std::uint8_t> twoFiles(std::uint8_t command, std::span<const std::uint8_t> first,
                                   std::span<const std::uint8_t> second)
{
    std::vector<std::uint8_t> seed{command, static_cast<std::uint8_t>(first.size() & 0xFF),
                                   static_cast<std::uint8_t>(first.size() >> 8 & 0xFF)};
    seed.insert(seed.end(), first.begin(), first.end());
    seed.insert(seed.end(), second.begin(), second.end());
    return seed;
}

// The same glyphs with every pixel's ink moved on by one: a source that differs everywhere.
Ttipofont1 reinked(Ttipofont1 font)
{
    for (TLetter& letter : font.letters) {
        for (std::size_t i = 0; i < letter.pixels.size(); ++i) {
            letter.pixels[i] = static_cast<std::uint8_t>((letter.pixels[i] + 1) % 4);
        }
    }
    return font;
}

// A width table giving every present glyph one column more (or none, from 255).
std::string widerTable(const Ttipofont1& font)
{
    std::string table = "code,char,width\n";
    for (int glyph = 0; glyph < kGlyphSlots; ++glyph) {
        const TLetter& letter = font.letters[static_cast<std::size_t>(glyph)];
        if (letter.present != 0) {
            table +=
                std::to_string(glyph + 1) + ",," + std::to_string((letter.width + 1) % 256) + "\n";
        }
    }
    return table;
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

        // Every way of calling edit, copy and restore (the first byte divided by 9).
        const ByteBuffer other = buildContainer(encodeFf(reinked(font)));
        for (int call = 0; call < 8; ++call) {
            const auto variant = static_cast<std::uint8_t>(9 * call);
            const std::string suffix = std::to_string(call);
            out.seed(name + "-edit" + suffix, behind(5 + variant, container));
            if (call < 5) {
                out.seed(name + "-copy" + suffix, twoFiles(6 + variant, other, container));
            }
            if (call < 6) {
                out.seed(name + "-restore" + suffix, twoFiles(7 + variant, container, other));
            }
        }
        const std::string table = widerTable(font);
        out.seed(name + "-widths",
                 twoFiles(8, container, std::vector<std::uint8_t>(table.begin(), table.end())));
    }
    out.dictionaryEntry("code,char,width\n");
}

}  // namespace quillfax::fuzz
