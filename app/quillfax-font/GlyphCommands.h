#pragma once
// The glyph commands of quillfax-font: edit, copy, restore, widths and diff.
// A UserError that a run function throws is the command's failure. Everything a command reads and
// parses is done before it saves, and it saves FONT once, as resave does (backup, kill-safe), and
// only when a glyph changed.

#include <ostream>
#include <string>

#include "app/quillfax-font/ToolOptions.h"
#include "base/FileSystem.h"

namespace quillfax {

// The entries of the usage text's command list for these commands.
extern const char* const kGlyphCommandsUsage;
// The paragraph of the usage text that explains GLYPHS.
extern const char* const kGlyphSelectionUsage;

void runEdit(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);
void runCopy(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);
void runRestore(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
                FileSystem& fs);
void runWidths(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs);
// 0 when the fonts are the same, 1 when they differ.
int runDiff(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
            FileSystem& fs);

// What is wrong with the arguments beyond their count, "" when nothing.
std::string editUsageProblem(ToolArgs args, const ToolOptions& options);
std::string copyUsageProblem(ToolArgs args, const ToolOptions& options);
std::string restoreUsageProblem(ToolArgs args, const ToolOptions& options);

}  // namespace quillfax
