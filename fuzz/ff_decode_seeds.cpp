// FF data of the sample fonts, one cut short and one with shared glyph data.

#include "font/Ff.h"
#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

void writeSeeds(SeedWriter& out)
{
    out.dictionaryEntry(std::vector<std::uint8_t>{0x82, 0x01});  // offset 386
    out.dictionaryEntry(std::vector<std::uint8_t>{0xFF, 0xFF});  // offset 65,535
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        out.seed("font" + std::to_string(n++), encodeFf(font));
    }
    ByteBuffer shared = encodeFf(sampleFonts()[3]);
    shared[130 + 2 * 5] = shared[130];  // glyph 5 takes the data of glyph 0
    shared[130 + 2 * 5 + 1] = shared[131];
    out.seed("shared", shared);
    ByteBuffer cut = encodeFf(sampleFonts()[4]);
    cut.resize(cut.size() - 7);
    out.seed("cut", cut);
}

}  // namespace quillfax::fuzz
