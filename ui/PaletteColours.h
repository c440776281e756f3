#pragma once
// Colour values (see font/Palette.h) as colours of this desktop.

#include <QColor>
#include <QRgb>

#include <array>
#include <cstdint>

#include "font/Palette.h"

// A value with high byte 0 is 0x00BBGGRR; one with high byte 0xFF names a
// system colour (quillfax::rgbOfColourValue tells which colours they get).
QRgb rgbOfColourValue(std::uint32_t colourValue);

// The palette, indexed by pixel value 0..3.
std::array<QRgb, quillfax::kPaletteSize> paletteRgb();
