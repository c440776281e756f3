#pragma once
// The glyph commands of quillfax-font: edit, copy, restore and widths, and the
// options they take. A UserError that a run function throws is the command's
// failure. Everything a command reads and parses is done before it saves, and
// it saves FONT once, as resave does (backup, kill-safe), and only when a glyph
// changed.

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "app/quillfax-font/ToolCommand.h"
#include "base/FileSystem.h"

namespace quillfax {

struct GlyphOptions {
    std::optional<int> toGlyph;  // --to GLYPH, for copy
    std::string from;            // --from BACKUP, for restore
    std::string set;             // --set FILE.csv, for widths
};

// --to, --from and --set.
std::span<const ToolOption> glyphOptions();

// The entries of the help's command list for these commands.
extern const char* const kGlyphCommandsHelp;
// The entries of the help's option list for these options.
extern const char* const kGlyphOptionsHelp;
// The help's paragraph that explains GLYPHS.
extern const char* const kGlyphSelectionHelp;

void runEdit(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);
void runCopy(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);
void runRestore(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
                FileSystem& fs);
void runWidths(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs);

// What is wrong with the arguments beyond their count, "" when nothing.
std::string editUsageProblem(ToolArgs args, const ToolOptions& options);
std::string copyUsageProblem(ToolArgs args, const ToolOptions& options);
std::string restoreUsageProblem(ToolArgs args, const ToolOptions& options);

}  // namespace quillfax
