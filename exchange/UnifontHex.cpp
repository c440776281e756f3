/*
 * Turns the lines of a .hex font into cells of one byte per pixel, and tells from a file's first
 * bytes whether it looks like such a font. The decoder checks the form, code point and digit count
 * of a line before it looks up the character's slot, so a bad line stops the import even if its
 * glyph would not be kept. The cell builder does no checks of its own and relies on that order.
 */
#include "exchange/UnifontHex.h"

#include <algorithm>
#include <string_view>

#include "exchange/ImportError.h"

namespace quillfax {
namespace {

constexpr int kHexHeight = 16;
// Eight digits of four bits just fill a char32_t, so the code point sum cannot wrap round to a
// small value before it is compared with 10FFFF.
constexpr std::size_t kMostCodeDigits = 8;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool allHex(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
}

std::string_view asText(std::span<const std::uint8_t> file)
{
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// Needs 32 or 64 hexadecimal digits. With 64, a row has 4 digits, the width is 64 / 16 * 4 = 16
// and the ink holds 256 entries, row by row.
CellGlyph cellOf(std::string_view digits)
{
    CellGlyph cell;
    cell.width = static_cast<int>(digits.size()) / kHexHeight * 4;
    const std::size_t rowDigits = digits.size() / kHexHeight;
    cell.ink.reserve(static_cast<std::size_t>(cell.width) * kHexHeight);
    for (std::size_t r = 0; r < kHexHeight; ++r) {
        for (std::size_t d = 0; d < rowDigits; ++d) {
            const int value = hexValue(digits[r * rowDigits + d]);
            // High bit first, so the digit A (1010) gives 1, 0, 1, 0 from left to right.
            for (int bit = 3; bit >= 0; --bit) {
                cell.ink.push_back(static_cast<std::uint8_t>((value >> bit) & 1));
            }
        }
    }
    return cell;
}

}  // namespace

bool isUnifontHexFile(std::span<const std::uint8_t> file)
{
    const std::string_view text = asText(file);
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && colon <= kMostCodeDigits &&
           allHex(text.substr(0, colon)) && colon + 1 < text.size() &&
           hexValue(text[colon + 1]) >= 0;
}

CellFont decodeUnifontHex(std::span<const std::uint8_t> file, const std::string& fileName)
{
    CellFont font;
    font.height = kHexHeight;
    const std::string_view text = asText(file);
    std::size_t lineNumber = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Without a final newline, find gives npos and min turns it into the text's end; `at` then
        // lands one past the size, which ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Skipped lines have already been counted, so the numbers in messages match the file.
        if (line.empty()) {
            continue;
        }
        const auto where = [&] { return "line " + std::to_string(lineNumber); };
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon > kMostCodeDigits ||
            !allHex(line.substr(0, colon)) || !allHex(line.substr(colon + 1))) {
            throw importError(fileName, where() + " is not a glyph of a .hex font "
                                                  "(CODE:DIGITS, both in hexadecimal)");
        }
        char32_t character = 0;
        for (const char c : line.substr(0, colon)) {
            character = character * 16 + static_cast<char32_t>(hexValue(c));
        }
        if (character > 0x10FFFF) {
            throw importError(fileName, where() + " has the code point " +
                                            std::string(line.substr(0, colon)) +
                                            ", past the last of Unicode, 10FFFF");
        }
        const std::string_view digits = line.substr(colon + 1);
        if (digits.size() != 32 && digits.size() != 64) {
            throw importError(fileName, where() + " has " + std::to_string(digits.size()) +
                                            " digits; a glyph has 32 (8 x 16 pixels) or 64 "
                                            "(16 x 16)");
        }
        const int code = codeOfCharacter(character);
        // Code 0 means the character has no slot here; its line is dropped without an error.
        if (code != 0) {
            auto& slot = font.glyphs[static_cast<std::size_t>(glyphIndexOfCode(code))];
            if (!slot) {
                slot = cellOf(digits);
            }
        }
    }
    return font;
}

}  // namespace quillfax
