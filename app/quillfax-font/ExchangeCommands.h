#pragma once
// The exchange commands of quillfax-font: export, import and preview, and the
// options they take. A UserError that a run function throws is the command's
// failure; a UsageMistake, a usage error seen once the input was read.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "app/quillfax-font/ToolCommand.h"
#include "base/FileSystem.h"
#include "exchange/FontImport.h"

namespace quillfax {

struct ExchangeOptions {
    int scale = 1;                                        // --scale N, for preview
    std::optional<std::array<std::uint32_t, 4>> colours;  // --colours C0,C1,C2,C3 (0xRRGGBB)
    // --size, --face, --instance, --mono, --overhang and --inks, for import (--inks for export)
    ImportOptions import;
};

// --scale, --colours, --size, --face, --instance, --mono, --overhang and --inks.
std::span<const ToolOption> exchangeOptions();

// The entries of the help's command list for these commands.
extern const char* const kExchangeCommandsHelp;
// The help's paragraph on the export format and the glyph sheet.
extern const char* const kGlyphSheetHelp;
// The entries of the help's option list for these options.
extern const char* const kExchangeOptionsHelp;

void runExport(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs);
void runImport(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs);
void runPreview(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
                FileSystem& fs);

// What is wrong with the arguments beyond their count, "" when nothing.
std::string exportUsageProblem(ToolArgs args, const ToolOptions& options);
std::string previewUsageProblem(ToolArgs args, const ToolOptions& options);

}  // namespace quillfax
