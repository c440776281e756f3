#pragma once
// The formats fonts are exchanged in, one table for import and export. An
// import tells the format by the file's content (importFont,
// exchange/FontImport.h), an export by the extension of the name it writes
// to (exportFont); a front end passes the names through and asks the table
// what a format takes.
//
// In the order an import tries them: gzip (its content is imported in turn),
// the glyph sheet (read and written, a PNG), console fonts in PSF, GNU
// Unifont's .hex, and everything FreeType reads, BDF among it (BDF is also
// written).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exchange/FontImport.h"
#include "font/Ttipofont1.h"

namespace quillfax {

struct FontFormat {
    const char* name;  // for people: "glyph sheet", "BDF"
    // The extension of an export's file name, in lower case; nullptr where the format is
    // only read.
    const char* extension;
    // Whether `file` is of the format; nullptr for the last, which takes what no other does.
    bool (*holds)(std::span<const std::uint8_t> file);
    FontImport (*read)(std::span<const std::uint8_t> file, const std::string& fileName,
                       const ImportOptions& options);
    // nullptr where the format is only read.
    std::vector<std::uint8_t> (*write)(const Ttipofont1& font, const std::string& fontName,
                                       const ExportOptions& options);
    // Whether the import options apply on reading; a glyph sheet keeps its inks and cells.
    bool takesImportOptions;
    // Whether an export writes by ExportOptions::inks; a glyph sheet keeps the inks.
    bool takesInks;
};

std::span<const FontFormat> fontFormats();

// The format an import reads `file` as: the first that holds it.
const FontFormat& importFormatOf(std::span<const std::uint8_t> file);

// The format written to `fileName`, by its extension in any case; nullptr
// where no format has it (or the name has none).
const FontFormat* exportFormatOf(const std::string& fileName);

// The extensions of the formats written, for people: ".bdf or .png".
std::string exportExtensions();

}  // namespace quillfax
