// Any file either unpacks or fails with a UserError (NotAContainer among
// them). An input whose first byte is odd is taken as a declared size and a
// FAB body behind a valid header, so that most inputs reach the decoder;
// otherwise the input is the whole file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "base/UserError.h"
#include "pack/Madspack.h"

namespace {

std::vector<std::uint8_t> fileFrom(std::span<const std::uint8_t> input)
{
    if (input.empty() || input[0] % 2 == 0 || input.size() < 5) {
        return {input.begin(), input.end()};
    }
    std::vector<std::uint8_t> file(quillfax::kMadspackBodyOffset, 0);
    std::copy(quillfax::kMadspackSignature.begin(), quillfax::kMadspackSignature.end(),
              file.begin());
    std::copy(input.begin() + 1, input.begin() + 5, file.begin() + 18);
    file.insert(file.end(), input.begin() + 5, input.end());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> file = fileFrom({data, size});
    try {
        const quillfax::ByteBuffer unpacked = quillfax::unpackContainer(file, "fuzz.FF");
        if (unpacked.size() > quillfax::kFabOutputCap) {
            std::abort();
        }
        if (unpacked.size() >= quillfax::kFabMinInput &&
            quillfax::unpackContainer(quillfax::buildContainer(unpacked), "again.FF") != unpacked) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
