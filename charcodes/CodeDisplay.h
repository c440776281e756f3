#pragma once
// The three code labels of the window: the ANSI code ("Wincode"), the OEM code
// ("ASCII code") and the OEM character ("ASCII symbol").

#include <cstdint>
#include <string>

namespace quillfax {

struct CodeLabels {
    std::string wincode;   // the character code in decimal
    std::string oemCode;   // OemCode of it in decimal
    std::uint8_t oemByte;  // OemCode of it: the byte the symbol label shows
    bool operator==(const CodeLabels&) const = default;
};

// The labels for character code `code` (0..255).
CodeLabels codeLabelsForCode(std::uint8_t code);
// The labels for glyph `glyphIndex` (0..127): those of code glyphIndex + 1.
// Any other index is a programming error: std::out_of_range.
CodeLabels codeLabelsForGlyph(int glyphIndex);

// The glyph that the ANSI character `c` names, both when typed to select a
// glyph and as the target of a copy: OemCode(c) - 1 when that is at least 1
// and below `glyphCount`, otherwise -1. Glyph 0 is never named this way.
int glyphOfCharacter(std::uint8_t c, int glyphCount);

// The glyph that the character `u` (Unicode) names by the same rule, through
// its code-page-850 code: -1 also for a character that code page lacks.
int glyphOfUnicode(char32_t u, int glyphCount);

}  // namespace quillfax
