#pragma once
// The "--NAME VALUE" options of quillfax-font, parsed: each command says which
// it takes, and gets them all in one struct beside its arguments.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange/FontImport.h"

namespace quillfax {

// A command's arguments, without the command's name and the options.
using ToolArgs = std::span<const std::string>;

struct ToolOptions {
    int scale = 1;                                        // --scale N, for preview
    std::optional<std::array<std::uint32_t, 4>> colours;  // --colours C0,C1,C2,C3 (0xRRGGBB)
    std::optional<int> toGlyph;                           // --to GLYPH, for copy
    std::string from;                                     // --from BACKUP, for restore
    std::string set;                                      // --set FILE.csv, for widths
    std::string png;                                      // --png OUT.png, for diff
    // --size, --face, --instance, --mono, --overhang and --inks, for import (--inks for export)
    ImportOptions import;
    std::vector<std::string> given;  // the names of the options given, in order
};

// True for an option that takes no value ("--mono").
bool isFlagOption(const std::string& name);

// Takes the value of option `name` ("" for a flag) into `options`; returns what is wrong with
// it for a usage error, "" when nothing. An unknown name is std::invalid_argument.
std::string takeOptionValue(const std::string& name, const std::string& value,
                            ToolOptions& options);

}  // namespace quillfax
