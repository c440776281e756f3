// FAB bodies: the sample fonts with copies of every form, literal-only
// bodies of every tail row, and a body that copies from before its start.

#include "font/Ff.h"
#include "fuzz/FuzzSeeds.h"
#include "pack/Fab.h"

namespace quillfax::fuzz {

void writeSeeds(SeedWriter& out)
{
    addContainerDictionary(out);
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        out.seed("font" + std::to_string(n++), fabBodyWithCopies(encodeFf(font)));
    }
    for (std::size_t length = kFabMinInput; length < kFabMinInput + 16; ++length) {
        std::vector<std::uint8_t> data(length);
        for (std::size_t k = 0; k < length; ++k) {
            data[k] = static_cast<std::uint8_t>(k * 37);
        }
        const ByteBuffer stream = fabEncodeLiteral(data);
        out.seed("literal" + std::to_string(length), std::span(stream).subspan(kFabHeadSize));
    }
    out.seed("runs", fabBodyWithCopies(std::vector<std::uint8_t>(3000, 0x55)));
}

}  // namespace quillfax::fuzz
