// Model bytes (height, max width, 128 widths, pixels) for a few shapes.

#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

void writeSeeds(SeedWriter& out)
{
    out.seed("nothing", std::vector<std::uint8_t>{});
    for (const int height : {1, 11, 64}) {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(height), 0};
        for (int slot = 0; slot < kGlyphSlots; ++slot) {
            bytes.push_back(static_cast<std::uint8_t>((slot * 5) % 17));
        }
        for (int k = 0; k < 64; ++k) {
            bytes.push_back(static_cast<std::uint8_t>(k * 29));
        }
        out.seed("height" + std::to_string(height), bytes);
    }
}

}  // namespace quillfax::fuzz
