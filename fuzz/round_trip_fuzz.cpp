// Bytes -> a model that keeps the invariants -> FF encoder -> container
// writer -> container reader -> FF decoder: the same model comes back. The
// only error allowed is a font too large to encode (a UserError); everything
// after the encoder is our own output and must read back without one.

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
    const quillfax::Ttipofont1 font = quillfax::fuzz::modelFromBytes(std::span(data, size));
    quillfax::fuzz::requireModelInvariants(font);
    quillfax::ByteBuffer ff;
    try {
        ff = quillfax::encodeFf(font);
    } catch (const quillfax::UserError& e) {
        if (e.kind() != quillfax::ErrorKind::TooLarge) {
            std::abort();
        }
        return 0;
    }
    const quillfax::ByteBuffer file = quillfax::buildContainer(ff);
    const quillfax::ByteBuffer unpacked = quillfax::unpackContainer(file, "fuzz.FF");
    if (unpacked != ff) {
        std::abort();
    }
    const quillfax::Ttipofont1 back = quillfax::decodeFf(unpacked);
    quillfax::fuzz::requireModelInvariants(back);
    if (!quillfax::fuzz::sameGlyphs(font, back)) {
        std::abort();
    }
    return 0;
}
