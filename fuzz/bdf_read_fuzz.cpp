// Any text either reads as a font or fails with a UserError. A font that was
// read keeps the model's invariants and reads the same after writing it out.
// An input that does not begin with STARTFONT follows a fixed BDF header, so
// that most inputs get past the header and into the glyphs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/UserError.h"
#include "exchange/Bdf.h"
#include "fuzz/FuzzModel.h"

namespace {

constexpr std::string_view kHeader = "STARTFONT 2.1\nSIZE 6 72 72 2\nFONTBOUNDINGBOX 8 6 0 -1\n"
                                     "STARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\n"
                                     "ENDPROPERTIES\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.starts_with("STARTFONT")) {
        text.insert(0, kHeader);
    }
    try {
        const quillfax::BdfImport imported = quillfax::readBdf(text, "fuzz.bdf");
        quillfax::fuzz::requireModelInvariants(imported.font);
        const quillfax::BdfImport again =
            quillfax::readBdf(quillfax::writeBdf(imported.font, "fuzz"), "again.bdf");
        if (again.skippedGlyphs != 0 || !(again.font == imported.font)) {
            std::abort();
        }
    } catch (const quillfax::UserError&) {
    }
    return 0;
}
