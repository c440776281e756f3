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

inline constexpr std::size_t kFreeTypeMemoryLimit = 512u << 20;

FontImport importWithFreeType(std::span<const std::uint8_t> file, const std::string& fileName,
                              const ImportOptions& options);

}  // namespace quillfax
