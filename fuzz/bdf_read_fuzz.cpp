// Any text either reads as a font or fails with a UserError. A font that was
// read keeps the model's invariants and reads the same after writing it out.
// An input whose first byte is odd follows a fixed BDF header, so that most
// inputs get past STARTFONT and into the glyphs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/UserError.h"
#include "font/Bdf.h"

namespace {

constexpr std::string_view kHeader = "STARTFONT 2.1\nSIZE 6 72 72 2\nFONTBOUNDINGBOX 8 6 0 -1\n"
                                     "STARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\n"
                                     "ENDPROPERTIES\n";

bool keepsTheInvariants(const quillfax::Ttipofont1& font)
{
    if (font.glyphCount != quillfax::kGlyphSlots) {
        return false;
    }
    for (std::size_t i = 0; i < font.letters.size(); ++i) {
        const quillfax::TLetter& letter = font.letters[i];
        const std::size_t pixels = static_cast<std::size_t>(letter.width) * letter.height;
        const bool present = letter.width > 0;
        if (letter.width != font.widths[i] || letter.width > font.maxWidth ||
            letter.pixels.size() != pixels || (letter.present != 0) != present ||
            (present && letter.height != font.height)) {
            return false;
        }
        for (const std::uint8_t pixel : letter.pixels) {
            if (pixel > 3) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] % 2 == 1) {
        text = std::string(kHeader) + text.substr(1);
    }
    try {
        const quillfax::BdfImport imported = quillfax::readBdf(text, "fuzz.bdf");
        if (!keepsTheInvariants(imported.font)) {
            std::abort();
        }
        const quillfax::BdfImport again =
            quillfax::readBdf(quillfax::writeBdf(imported.font, "fuzz"), "again.bdf");
        if (again.skippedGlyphs != 0 || !(again.font == imported.font)) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
