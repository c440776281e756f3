// Any FAB body either decodes or fails with a UserError; nothing else may
// happen. Bodies of 17 bytes or more also go through the literal encoder and back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/UserError.h"
#include "pack/Fab.h"

namespace {

// Small enough that a bomb costs little time, large enough for real fonts.
constexpr std::size_t kCap = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    try {
        const quillfax::ByteBuffer out = quillfax::fabDecode(input, kCap);
        if (out.size() > kCap) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }

    if (size >= quillfax::kFabMinInput) {
        const quillfax::ByteBuffer packed = quillfax::fabEncodeLiteral(input);
        if (packed.size() != quillfax::fabLiteralPackedSize(size)) {
            std::abort();
        }
        const auto body = std::span<const std::uint8_t>(packed).subspan(quillfax::kFabHeadSize);
        if (quillfax::fabDecode(body) != quillfax::ByteBuffer(input.begin(), input.end())) {
            std::abort();
        }
    }
    return 0;
}
