#pragma once
// The diff command of quillfax-font and its option --png: what differs
// between two fonts (FontDiff), printed and, with --png, drawn.

#include <ostream>
#include <span>
#include <string>

#include "app/quillfax-font/ToolCommand.h"
#include "base/FileSystem.h"

namespace quillfax {

struct DiffOptions {
    std::string png;  // --png OUT.png
};

// --png.
std::span<const ToolOption> diffOptions();

// The entry of the help's command list for diff.
extern const char* const kDiffCommandHelp;
// The entry of the help's option list for --png.
extern const char* const kDiffOptionsHelp;

// 0 when the fonts are the same, 1 when they differ; a UserError is trouble.
int runDiff(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
            FileSystem& fs);

}  // namespace quillfax
