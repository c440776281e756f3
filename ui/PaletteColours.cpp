/*
 * Converts stored colour values to QRgb, singly or for the whole palette.
 */
#include "ui/PaletteColours.h"

QRgb rgbOfColourValue(std::uint32_t colourValue)
{
    // The top byte is alpha; 0xFF is opaque.
    return 0xFF000000u | quillfax::rgbOfColourValue(colourValue);
}

std::array<QRgb, quillfax::kPaletteSize> paletteRgb()
{
    std::array<QRgb, quillfax::kPaletteSize> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = rgbOfColourValue(quillfax::kPaletteColourValues[i]);
    }
    return colours;
}
