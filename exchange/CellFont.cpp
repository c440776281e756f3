/*
 * Maps between character codes and Unicode, and turns a font of one-ink cells, all of one height,
 * into the editor's font. importCellFont checks the options and the size, makes a source glyph of
 * each filled cell, and hands them to the placement shared through GlyphPlacement.h. Failures are
 * thrown as import errors naming the file, while absent codes only add a notice.
 */
#include "exchange/CellFont.h"

#include "charcodes/OemCode.h"
#include "exchange/GlyphPlacement.h"
#include "exchange/ImportError.h"
#include "exchange/ImportResult.h"

namespace quillfax {

char32_t codeCharacter(int code) { return ansiToUnicode(static_cast<std::uint8_t>(code)); }

int codeOfCharacter(char32_t u)
{
    const std::optional<std::uint8_t> byte = unicodeToAnsi(u);
    // 0 means that no glyph slot fits. The euro sign is byte 128 and is accepted; é is byte 233
    // and gives 0. The conversion back must return the same character, so a substitute is never
    // taken for a match.
    if (!byte || *byte < 1 || *byte > kGlyphSlots || codeCharacter(*byte) != u) {
        return 0;
    }
    return *byte;
}

void checkCellSize(int width, int height, const std::string& fileName)
{
    if (width > kMaxCellSide || height > kMaxCellSide) {
        throw importError(fileName,
                          "its glyphs are " + std::to_string(width) + " x " +
                              std::to_string(height) +
                              " pixels; a font file holds glyphs of at most 255 x 255",
                          ErrorKind::TooLarge);
    }
}

FontImport importCellFont(const CellFont& font, const std::string& fileName,
                          const ImportOptions& options)
{
    checkImportOptions(options, fileName);
    // Cells are not scaled, so a requested size can only confirm the height the font has.
    if (options.size && *options.size != font.height) {
        throw importError(fileName, "it has no size of " + std::to_string(*options.size) +
                                        " pixels; its size is " + std::to_string(font.height) +
                                        " (" + options.names.size + " picks one)");
    }
    // A cell pixel is either set or not, so a set one takes the ink of full coverage and the
    // others stay 0.
    const std::uint8_t ink = inkOfLevel(options.inks, kCoverageLevels);
    std::vector<SourceGlyph> glyphs;
    int missing = 0;
    for (int code = 1; code <= kGlyphSlots; ++code) {
        const std::optional<CellGlyph>& cell =
            font.glyphs[static_cast<std::size_t>(glyphIndexOfCode(code))];
        if (!cell) {
            ++missing;
            continue;
        }
        SourceGlyph glyph;
        glyph.code = code;
        glyph.name = "code " + std::to_string(code);
        glyph.advance = cell->width;
        // Top and row count are both the font height, so the cell exactly fills the height passed
        // to placeGlyphs.
        glyph.top = font.height;
        glyph.width = cell->width;
        glyph.rows = font.height;
        glyph.pixels.reserve(cell->ink.size());
        for (const std::uint8_t bit : cell->ink) {
            glyph.pixels.push_back(bit != 0 ? ink : 0);
        }
        glyphs.push_back(std::move(glyph));
    }
    if (glyphs.empty()) {
        throw importError(fileName, "it has no glyph for any of the codes 1 to 128");
    }
    // Every pixel lies in its cell, so no rule of overhang has anything to do.
    Placement placement = placeGlyphs(glyphs, {font.height, 0}, Overhang::Fit, fileName);
    std::vector<int> codes;
    for (const SourceGlyph& glyph : glyphs) {
        codes.push_back(glyph.code);
    }
    refuseBlankResult(placement.font, std::move(codes), fileName);
    FontImport result;
    result.font = std::move(placement.font);
    // Here missing is at most 127, since a font lacking all 128 codes was refused above.
    if (missing > 0) {
        result.notices.push_back(absentCodesNotice(missing, fileName));
    }
    return result;
}

}  // namespace quillfax
