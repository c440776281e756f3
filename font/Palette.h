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

}  // namespace quillfax
