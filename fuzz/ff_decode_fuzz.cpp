// Unpacked FF data: it decodes to a model that keeps the invariants, or fails
// with a UserError. A decoded font encodes (or is too large, a UserError) and
// decodes again to the same glyphs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/UserError.h"
#include "font/Ff.h"
#include "fuzz/FuzzModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillfax::Ttipofont1 font;
    quillfax::ByteBuffer encoded;
    try {
        font = quillfax::decodeFf(std::span(data, size));
        quillfax::fuzz::requireModelInvariants(font);
        encoded = quillfax::encodeFf(font);
    } catch (const quillfax::UserError&) {
        return 0;
    }
    const quillfax::Ttipofont1 again = quillfax::decodeFf(encoded);
    if (!quillfax::fuzz::sameGlyphs(font, again) || quillfax::encodeFf(again) != encoded) {
        std::abort();
    }
    return 0;
}
