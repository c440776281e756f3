#pragma once
// Reading a font of another program into a font model: a glyph sheet PNG
// (exchange/SheetPng.h), a console font in PSF 1 or 2 (exchange/Psf.h), GNU
// Unifont's .hex (exchange/UnifontHex.h) or, through FreeType, a BDF (1, 2, 4
// or 8 bits a pixel), a PCF, a Windows .FON or .FNT, an OpenType bitmap font
// or an outline font rendered at a pixel size. Any of them may be
// gzip-compressed (exchange/Gzip.h), once: decompressed it may be no larger
// than kImportMaxFileSize. The kind is told by the content, never by the name.
//
// Characters: glyph i stands for code i + 1 of Windows-1252. A Unicode font
// (a BDF or PCF of charset ISO10646, a TrueType or OpenType font) gives code c
// the glyph of the Unicode character of byte c of that code page; any other
// font (ISO8859-1, any other 8-bit charset, none named, a .FON or .FNT) gives
// code c its glyph of encoding c. A PSF with a Unicode table and a .hex are
// Unicode fonts, a PSF without one gives code c its glyph c; each of their
// glyphs fills its cell (exchange/CellFont.h). Codes with no glyph stay absent.
//
// A symbol font whose own encoding is no text encoding (a Type 1 font of a
// custom encoding, a TrueType font of a symbol map) gives code c its glyph of
// code c of that encoding.
//
// A file of several bitmap sizes (a .FON of several faces, strikes of an
// OpenType bitmap font) is looked through whole: `size` picks the one of that
// pixel size (FreeType's y_ppem, rounded) or, where none has it, of that cell
// height, and without it the error lists the sizes. An outline font needs
// `size`, FreeType's pixel size of the em square; `mono` renders it without
// anti-aliasing. `face` picks a face of a collection (.ttc, .otc, .dfont) and
// `instance` a named instance of a variable font (case ignored); a face or
// instance that does not exist is an error listing those that do.
//
// Bounds: a glyph's box is taken from its outline before it is rendered, and
// one that cannot fit a font file even after `overhang` is refused unrendered;
// a huge glyph clipped is rendered into its cell only. A composite of more
// than kMostGlyphReferences references in all stays absent, named in a notice. Pixels are quantised
// to the coverage levels of 3 and take their inks by `inks` (exchange/InkMapping.h); their cells
// follow `overhang` (exchange/GlyphPlacement.h). A glyph sheet keeps its pixel values and ignores
// the options.
//
// Options are checked before the file is looked at: a size outside 1 to
// kMaxImportSize, a face outside 0 to kMaxImportFace, inks that are not 1, 2
// and 3 in some order or an overhang none of Fit, Clip and Refuse is a
// UserError of kind InvalidOption saying so. Where a message says which option
// would help, it names it as `names` says (exchange/ImportError.h).
//
// Errors are UserErrors `Cannot import "FILE": ...` naming the glyph where
// one is at fault and giving FreeType's reason where the error is FreeType's;
// an import in which no inked glyph lands is one too, naming the codes the
// font has. A font file that FreeType finds damaged or cut short says so. The
// notices say what the import did that the user should hear of: codes left
// absent, glyphs widened or cut.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "exchange/GlyphPlacement.h"
#include "exchange/ImportError.h"
#include "exchange/InkMapping.h"
#include "font/Ttipofont1.h"

namespace quillfax {

// Far above any font of real use, even a large collection of outline fonts.
inline constexpr std::size_t kImportMaxFileSize = 256u << 20;

// A font file holds at most 255 rows: no larger size can come in.
inline constexpr int kMaxImportSize = 255;
// FreeType keeps a face's number in 16 bits.
inline constexpr long kMaxImportFace = 0xFFFF;

struct ImportOptions {
    std::optional<int> size;   // in pixels, 1 to kMaxImportSize
    std::optional<long> face;  // of a collection, from 0; the first without it
    std::string instance;      // a named instance of a variable font; "" the default
    bool mono = false;
    Overhang overhang = Overhang::Fit;
    InkMapping inks;
    ImportOptionNames names;  // how messages name these options
};

struct FontImport {
    Ttipofont1 font;
    std::vector<std::string> notices;
    // Which face or instance was taken where the file offers others and the
    // options picked none ("using face 0 of 10, ...").
    std::vector<std::string> choices{};
};

// The file's bytes, refused before reading when larger than kImportMaxFileSize
// and read no further than that.
std::vector<std::uint8_t> readImportFile(const std::string& fileName, FileSystem& fs);

bool isGlyphSheetFile(std::span<const std::uint8_t> file);

FontImport importFont(std::span<const std::uint8_t> file, const std::string& fileName,
                      const ImportOptions& options);

// The InvalidOption UserError of the first option out of its range, naming
// the file; nothing when all are within them.
void checkImportOptions(const ImportOptions& options, const std::string& fileName);

struct ExportOptions {
    InkMapping inks;  // a BDF's grey levels; a glyph sheet keeps the inks
};

// The font in the format the extension of `fileName` names (case ignored,
// exchange/FontFormats.h): a BDF (exchange/Bdf.h) whose family name is
// `fontName` without folder and extension, or a glyph sheet
// (exchange/SheetPng.h). An extension no format has, or inks that are not 1,
// 2 and 3 in some order, is a UserError of kind InvalidOption.
std::vector<std::uint8_t> exportFont(const Ttipofont1& font, const std::string& fontName,
                                     const std::string& fileName, const ExportOptions& options);

}  // namespace quillfax
