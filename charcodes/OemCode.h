#pragma once
// Character codes: this editor's ANSI code page is Windows-1252 and its OEM
// code page is 850, from tables of our own. A character that the target code
// page lacks converts to '?'.

#include <cstdint>
#include <optional>
#include <string>

namespace quillfax {

// The OEM (850) code of the character that has ANSI (1252) code `c`.
std::uint8_t OemCode(std::uint8_t c);

// Unicode of a byte in each code page. The five bytes that 1252 leaves
// undefined (81 8D 8F 90 9D) stand for the C1 controls of the same number.
char32_t ansiToUnicode(std::uint8_t c);
char32_t oemToUnicode(std::uint8_t c);
std::optional<std::uint8_t> unicodeToAnsi(char32_t u);
// The code page 850 byte of `u`, as the game's text holds it; nullopt when 850 lacks it.
std::optional<std::uint8_t> unicodeToOem(char32_t u);

// A text of code page 1252 bytes in UTF-8, for messages.
std::string ansiTextToUtf8(const std::string& ansi);
// Appends the code point `u` (at most U+10FFFF) to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t u);

// What an edit with OEM conversion keeps of a typed character: converted to
// the OEM code page and back to the ANSI one. Characters outside 1252, and
// those 850 lacks, become '?'. The result is always in code page 1252.
char32_t oemRoundTrip(char32_t typed);

}  // namespace quillfax
