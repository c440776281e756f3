/*
 * Turns a font into BDF text in memory. writeBdf checks the ink mapping, scans all the letters for
 * the header's totals, then has appendGlyph write each present glyph, which in turn calls
 * appendRow once for each pixel row. The text is built in a local string and returned only when
 * complete, so an exception leaves the caller with no partial font.
 */
#include "exchange/Bdf.h"

#include <algorithm>
#include <stdexcept>

#include "base/UserError.h"

namespace quillfax {
namespace {

constexpr int kWrittenDepth = 2;

// An XLFD field may not hold '-' and is best kept to plain letters and digits.
std::string xlfdField(const std::string& text)
{
    // Other characters are dropped, not replaced: "My-Font_2" becomes "MyFont2". A name with
    // nothing left still needs a field, hence "Untitled".
    std::string field;
    for (const char c : text) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        if (plain) {
            field += c;
        }
    }
    return field.empty() ? "Untitled" : field;
}

// The scalable width in 1/1000 of the point size, which is the pixel size at 72 dpi.
int scalableWidth(int width, int height)
{
    // Adding half the height rounds to the nearest unit: width 15 at height 39 gives 15019 / 39 =
    // 385. Height 0 must not reach the division.
    return height > 0 ? (width * 1000 + height / 2) / height : 0;
}

void appendRow(std::string& out, const TLetter& letter, int y, const InkMapping& inks)
{
    static constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    // Each pass makes one byte of four pixels. Levels 3, 0, 1, 2 are shifted by 6, 4, 2, 0 and
    // give C6. A width of 5 takes two bytes, the last with its six low bits zero.
    for (int x = 0; x < letter.width; x += 4) {
        unsigned byte = 0;
        for (int k = 0; k < 4; ++k) {
            if (x + k < letter.width) {
                const auto ink = static_cast<std::uint8_t>(
                    letter.pixels[pixelIndex(letter.width, x + k, y)] & 3u);
                byte |= static_cast<unsigned>(levelOfInk(inks, ink)) << (6 - 2 * k);
            }
        }
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15u];
    }
    out += '\n';
}

void appendGlyph(std::string& out, const TLetter& letter, int index, int fontHeight,
                 const InkMapping& inks)
{
    const int code = glyphCode(index);
    const int width = letter.width;
    const int rows = width > 0 ? fontHeight : 0;
    // appendRow indexes the pixels without a bounds check, and the row count comes from the font
    // height, not from letter.height, so the size has to be proved here first.
    if (letter.pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(rows)) {
        throw std::logic_error("glyph " + std::to_string(index) +
                               " has fewer pixels than its width times the font height");
    }
    out += "STARTCHAR code" + std::to_string(code) + "\n";
    out += "ENCODING " + std::to_string(code) + "\n";
    out += "SWIDTH " + std::to_string(scalableWidth(width, fontHeight)) + " 0\n";
    out += "DWIDTH " + std::to_string(width) + " 0\n";
    out += "BBX " + std::to_string(width) + " " + std::to_string(rows) + " 0 0\n";
    out += "BITMAP\n";
    for (int y = 0; y < rows; ++y) {
        appendRow(out, letter, y, inks);
    }
    out += "ENDCHAR\n";
}

}  // namespace

std::string writeBdf(const Ttipofont1& font, const std::string& familyName, const InkMapping& inks)
{
    if (const std::string problem = inkMappingProblem(inks); !problem.empty()) {
        throw UserError(ErrorKind::InvalidOption, "Cannot write the BDF: " + problem);
    }
    const int height = font.height;
    int presentCount = 0;
    // The bounding box must cover every glyph, so a letter wider than maxWidth raises it.
    int widest = font.maxWidth;
    for (const TLetter& letter : font.letters) {
        presentCount += letter.present != 0 ? 1 : 0;
        widest = std::max<int>(widest, letter.width);
    }
    const std::string size = std::to_string(height);
    std::string out;
    out += "STARTFONT 2.3\n";
    out += "FONT -Quillfax-" + xlfdField(familyName) + "-Medium-R-Normal--" + size + "-" +
           std::to_string(height * 10) + "-72-72-P-0-ISO8859-1\n";
    out += "SIZE " + size + " 72 72 " + std::to_string(kWrittenDepth) + "\n";
    out += "FONTBOUNDINGBOX " + std::to_string(widest) + " " + size + " 0 0\n";
    out += "STARTPROPERTIES 6\n";
    out += "PIXEL_SIZE " + size + "\n";
    out += "FONT_ASCENT " + size + "\n";
    out += "FONT_DESCENT 0\n";
    out += "BITS_PER_PIXEL " + std::to_string(kWrittenDepth) + "\n";
    out += "CHARSET_REGISTRY \"ISO8859\"\n";
    out += "CHARSET_ENCODING \"1\"\n";
    out += "ENDPROPERTIES\n";
    // This count must equal the number of glyphs written below, so both loops test present in the
    // same way.
    out += "CHARS " + std::to_string(presentCount) + "\n";
    for (int i = 0; i < kGlyphSlots; ++i) {
        const TLetter& letter = font.letters[static_cast<std::size_t>(i)];
        if (letter.present != 0) {
            appendGlyph(out, letter, i, height, inks);
        }
    }
    out += "ENDFONT\n";
    return out;
}

}  // namespace quillfax
