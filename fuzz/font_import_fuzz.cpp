// Any bytes either import as a font or fail with a UserError: through FreeType
// and the placement after it, with each overhang rule and ink mapping that
// the first byte picks. A font that was imported keeps the model's invariants
// and reads the same after a BDF export with the same inks. An input that
// does not begin with STARTFONT follows a fixed BDF header, so that most
// inputs get past the header and into the glyphs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "base/UserError.h"
#include "exchange/Bdf.h"
#include "exchange/FontImport.h"
#include "fuzz/FuzzModel.h"

namespace {

constexpr std::string_view kHeader = "STARTFONT 2.1\nSIZE 6 72 72 2\nFONTBOUNDINGBOX 8 6 0 -1\n"
                                     "STARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\n"
                                     "ENDPROPERTIES\n";

constexpr quillfax::InkMapping kMappings[] = {{{3, 2, 1}}, {{1, 2, 3}}, {{2, 3, 1}}};
constexpr quillfax::Overhang kOverhangs[] = {quillfax::Overhang::Fit, quillfax::Overhang::Clip,
                                             quillfax::Overhang::Refuse};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    quillfax::ImportOptions options;
    options.inks = kMappings[data[0] % 3];
    options.overhang = kOverhangs[data[0] / 3 % 3];
    options.mono = (data[0] & 0x80) != 0;
    options.size = 8 + data[0] % 16;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!text.starts_with("STARTFONT") && !text.starts_with("\x89PNG")) {
        text.insert(0, kHeader);
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    try {
        const quillfax::FontImport imported = quillfax::importFont(bytes, "fuzz.bdf", options);
        quillfax::fuzz::requireModelInvariants(imported.font);
        if (quillfax::isGlyphSheetFile(bytes)) {
            return 0;
        }
        const std::string again = quillfax::writeBdf(imported.font, "fuzz", options.inks);
        quillfax::ImportOptions exact = options;
        exact.overhang = quillfax::Overhang::Refuse;
        const quillfax::FontImport back = quillfax::importFont(
            std::span(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()),
            "again.bdf", exact);
        if (!quillfax::fuzz::sameGlyphs(back.font, imported.font)) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
