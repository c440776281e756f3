/*
 * Turns codes and glyph indexes into label text, and characters back into glyph indexes. Both
 * character lookups end in the same range check, so they accept the same glyphs.
 */
#include "charcodes/CodeDisplay.h"

#include <optional>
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

namespace {

int glyphOfOemCode(std::uint8_t oem, int glyphCount)
{
    const int index = glyphIndexOfCode(oem);
    // With a glyphCount of 128, indexes 1 to 127 pass; with a count of 0 or 1 none can, and the
    // result is -1.
    return index >= 1 && index < glyphCount ? index : -1;
}

}  // namespace

int glyphOfCharacter(std::uint8_t c, int glyphCount)
{
    return glyphOfOemCode(OemCode(c), glyphCount);
}

int glyphOfUnicode(char32_t u, int glyphCount)
{
    const std::optional<std::uint8_t> oem = unicodeToOem(u);
    return oem ? glyphOfOemCode(*oem, glyphCount) : -1;
}

}  // namespace quillfax
