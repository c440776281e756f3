#pragma once
// Colour values (see font/Palette.h) as colours of this desktop.

#include <QColor>
#include <QRgb>

#include <array>
#include <cstdint>

#include "font/Palette.h"

// The two system colours the palette names have no counterpart on this
// desktop, so they are fixed here: a pale caption blue and a link blue.
inline constexpr QRgb kGradientActiveCaptionColour = qRgb(185, 209, 234);  // system colour 27
inline constexpr QRgb kHotLightColour = qRgb(0, 102, 204);                 // system colour 26

// A value with high byte 0 is 0x00BBGGRR; one with high byte 0xFF names a
// system colour. System colours other than 26 and 27 are not used by the
// editor and come out black.
QRgb rgbOfColourValue(std::uint32_t colourValue);

// The palette, indexed by pixel value 0..3.
std::array<QRgb, quillfax::kPaletteSize> paletteRgb();
