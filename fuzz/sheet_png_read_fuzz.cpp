// Any file either reads as a glyph sheet or fails with a UserError; a sheet
// that was read gives the same font after exporting it again. An input that
// does not begin like a PNG and whose first byte is odd is taken as a picture
// of sheet colours instead: two bytes for the cell size, then one colour a
// pixel (6 is a colour no sheet has), written as a PNG first, so that most
// inputs reach the sheet reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/UserError.h"
#include "exchange/GlyphSheet.h"
#include "exchange/Png.h"
#include "exchange/SheetPng.h"
#include "fuzz/FuzzModel.h"

namespace {

std::vector<std::uint8_t> fileFrom(std::span<const std::uint8_t> input)
{
    if (input.size() < 3 || input[0] % 2 == 0 || input[0] == 0x89) {
        return {input.begin(), input.end()};
    }
    const quillfax::SheetLayout layout{input[1] % 8, input[2] % 8};
    quillfax::IndexedPicture picture{
        quillfax::sheetWidth(layout), quillfax::sheetHeight(layout), {}};
    const std::size_t count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    for (std::size_t i = 0; i < count; ++i) {
        picture.indices.push_back(3 + i < input.size() ? static_cast<std::uint8_t>(input[3 + i] % 7)
                                                       : quillfax::kSheetGutter);
    }
    std::vector<std::uint32_t> palette(quillfax::kSheetRgb.begin(), quillfax::kSheetRgb.end());
    palette.push_back(0x123456);
    return quillfax::encodeIndexedPng(picture, palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> file = fileFrom({data, size});
    try {
        const quillfax::Ttipofont1 font = quillfax::decodeSheetPng(file, "fuzz.png");
        quillfax::fuzz::requireModelInvariants(font);
        if (!(quillfax::decodeSheetPng(quillfax::encodeSheetPng(font), "again.png") == font)) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
