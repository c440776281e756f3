// A whole font file as the Open reads it: the container, its FAB section and
// the FF data inside. Every input opens or fails with a UserError (the
// not-a-container error among them); what opens packs and opens again the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/UserError.h"
#include "font/Ff.h"
#include "fuzz/FuzzModel.h"
#include "pack/Madspack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillfax::ByteBuffer unpacked;
    try {
        unpacked = quillfax::unpackContainer(std::span(data, size), "fuzz.FF");
    } catch (const quillfax::UserError&) {
        return 0;
    }
    if (unpacked.size() > quillfax::kFabOutputCap) {
        std::abort();
    }
    if (unpacked.size() >= quillfax::kFabMinInput &&
        quillfax::unpackContainer(quillfax::buildContainer(unpacked), "again.FF") != unpacked) {
        std::abort();
    }
    try {
        quillfax::fuzz::requireModelInvariants(quillfax::decodeFf(unpacked));
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
