#include "charcodes/CodeDisplay.h"

#include <stdexcept>

#include "charcodes/OemCode.h"
#include "font/Ttipofont1.h"

namespace quillfax {

CodeLabels codeLabelsForCode(std::uint8_t code)
{
    const std::uint8_t oem = OemCode(code);
    return {std::to_string(code), std::to_string(oem), oem};
}

CodeLabels codeLabelsForGlyph(int glyphIndex)
{
    if (glyphIndex < 0 || glyphIndex >= kGlyphSlots) {
        throw std::out_of_range("glyph index " + std::to_string(glyphIndex) + " is out of range");
    }
    return codeLabelsForCode(static_cast<std::uint8_t>(glyphCode(glyphIndex)));
}

int glyphOfCharacter(std::uint8_t c, int glyphCount)
{
    const int index = glyphIndexOfCode(OemCode(c));
    return index >= 1 && index < glyphCount ? index : -1;
}

}  // namespace quillfax
