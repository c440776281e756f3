#pragma once
// The four display colours, indexed by pixel value, as colour values: a high
// byte of 0 means 0x00BBGGRR, a high byte of 0xFF means "system colour number
// (low byte)", which the window resolves to a colour of this desktop.

#include <array>
#include <cstdint>

namespace quillfax {

inline constexpr int kPaletteSize = 4;
inline constexpr std::array<std::uint32_t, kPaletteSize> kPaletteColourValues = {
    0x00000000u,  // black, the background
    0x00FFFF00u,  // aqua
    0xFF00001Bu,  // end of an active caption's gradient (system colour 27)
    0xFF00001Au,  // hot-tracked items (system colour 26)
};
inline constexpr std::array<const char*, kPaletteSize> kPaletteColourNames = {
    "clBlack", "clAqua", "clGradientActiveCaption", "clHotLight"};

inline constexpr std::uint32_t kGridColourValue = 0x00C0C0C0u;  // silver

// The desktops this program runs on have no system colours of the two roles
// the palette names, so they are fixed here, as 0xRRGGBB: a pale caption blue
// and a link blue.
inline constexpr std::uint32_t kGradientActiveCaptionRgb = 0xB9D1EAu;  // system colour 27
inline constexpr std::uint32_t kHotLightRgb = 0x0066CCu;               // system colour 26

// A colour value as 0xRRGGBB. System colours other than 26 and 27 are not
// used by the editor and come out black.
constexpr std::uint32_t rgbOfColourValue(std::uint32_t colourValue)
{
    if ((colourValue >> 24) == 0xFFu) {
        switch (colourValue & 0xFFu) {
        case 27: return kGradientActiveCaptionRgb;
        case 26: return kHotLightRgb;
        default: return 0;
        }
    }
    const std::uint32_t red = colourValue & 0xFFu;
    const std::uint32_t green = (colourValue >> 8) & 0xFFu;
    const std::uint32_t blue = (colourValue >> 16) & 0xFFu;
    return (red << 16) | (green << 8) | blue;
}

// The palette as 0xRRGGBB, indexed by pixel value.
inline constexpr std::array<std::uint32_t, kPaletteSize> kPaletteRgb = {
    rgbOfColourValue(kPaletteColourValues[0]), rgbOfColourValue(kPaletteColourValues[1]),
    rgbOfColourValue(kPaletteColourValues[2]), rgbOfColourValue(kPaletteColourValues[3])};

}  // namespace quillfax
