// Whole font files: literal-only containers of the sample fonts, the same
// fonts behind a FAB body with copies, and a few header variants.

#include "font/Ff.h"
#include "fuzz/FuzzSeeds.h"
#include "pack/Madspack.h"

namespace quillfax::fuzz {

namespace {

ByteBuffer containerAround(std::span<const std::uint8_t> body, std::size_t declared)
{
    ByteBuffer file = buildContainer(ByteBuffer(17, 0));
    file.resize(kMadspackHeaderSize);
    for (std::size_t k = 0; k < 4; ++k) {
        file[18 + k] = static_cast<std::uint8_t>(declared >> (8 * k));
    }
    file.insert(file.end(), {'F', 'A', 'B', 0x0C});
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

void writeSeeds(SeedWriter& out)
{
    addContainerDictionary(out);
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        const ByteBuffer ff = encodeFf(font);
        const std::string name = "font" + std::to_string(n++);
        out.seed(name + "-literal", buildContainer(ff));
        out.seed(name + "-copies", containerAround(fabBodyWithCopies(ff), ff.size()));
    }
    const ByteBuffer ff = encodeFf(sampleFonts()[2]);
    out.seed("declared-zero", containerAround(fabBodyWithCopies(ff), 0));
    out.seed("declared-more", containerAround(fabBodyWithCopies(ff), ff.size() + 9));
    out.seed("header-only", containerAround({}, 0));
}

}  // namespace quillfax::fuzz
