// Key-map files: empty map, two entries, an old longer tail, a cut-off one,
// a duplicate key, an "=" key, and all 255 entries.

#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

void writeSeeds(SeedWriter& out)
{
    out.dictionaryEntry("=");
    out.seed("empty-map", std::vector<std::uint8_t>{0});
    out.seed("two", std::vector<std::uint8_t>{2, 'a', 'b', 'c', 'd'});
    out.seed("old-tail", std::vector<std::uint8_t>{2, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    out.seed("cut", std::vector<std::uint8_t>{3, 'a', 'b', 'c', 'd'});
    out.seed("duplicate", std::vector<std::uint8_t>{2, 'a', 'b', 'a', 'c'});
    out.seed("same-twice", std::vector<std::uint8_t>{2, 'a', 'b', 'a', 'b'});
    out.seed("equals", std::vector<std::uint8_t>{1, '=', 'b'});
    std::vector<std::uint8_t> full{255};
    for (int k = 0; k < 255; ++k) {
        full.push_back(static_cast<std::uint8_t>(k + 1));
        full.push_back(static_cast<std::uint8_t>(255 - k));
    }
    out.seed("full", full);
}

}  // namespace quillfax::fuzz
