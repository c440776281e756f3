#pragma once
// The FreeType part of importFont (exchange/FontImport.h): every font format
// FreeType reads, into source glyphs placed by placeGlyphs.
//
// FreeType works within a memory budget of its own (kFreeTypeMemoryLimit);
// an input that needs more is a UserError naming the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "exchange/FontImport.h"

namespace quillfax {

// With the input (at most kImportMaxFileSize) and the rendered glyphs (at
// most 128 x kMostRenderedPixels), an import stays within 512 MiB.
inline constexpr std::size_t kFreeTypeMemoryLimit = 192u << 20;

// Far more glyph references than a real composite has (an accented letter
// has two or three); a glyph of more is a font made to hurt.
inline constexpr int kMostGlyphReferences = 1000;

// The most pixels of one glyph rendered whole: past it (past 512 x 512) no
// glyph fits a font file's cell, and a clipped one is rendered into its cell.
inline constexpr long long kMostRenderedPixels = 1 << 18;

FontImport importWithFreeType(std::span<const std::uint8_t> file, const std::string& fileName,
                              const ImportOptions& options);

// The same, FreeType reading the open file where it needs to (and the table
// directory read before it): a read error names the file.
FontImport importWithFreeType(ReadableFile& file, const std::string& fileName,
                              const ImportOptions& options);

}  // namespace quillfax
