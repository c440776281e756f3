#include "ui/PaletteColours.h"

QRgb rgbOfColourValue(std::uint32_t colourValue)
{
    const std::uint32_t kind = colourValue >> 24;
    if (kind == 0xFFu) {
        switch (colourValue & 0xFFu) {
        case 27: return kGradientActiveCaptionColour;
        case 26: return kHotLightColour;
        default: return qRgb(0, 0, 0);
        }
    }
    const auto red = static_cast<int>(colourValue & 0xFFu);
    const auto green = static_cast<int>((colourValue >> 8) & 0xFFu);
    const auto blue = static_cast<int>((colourValue >> 16) & 0xFFu);
    return qRgb(red, green, blue);
}

std::array<QRgb, quillfax::kPaletteSize> paletteRgb()
{
    std::array<QRgb, quillfax::kPaletteSize> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = rgbOfColourValue(quillfax::kPaletteColourValues[i]);
    }
    return colours;
}
