#pragma once
// The file commands of quillfax-font: info, dump, resave, unpack and pack.
// They take no options. A UserError that a run function throws is the
// command's failure.

#include <ostream>

#include "app/quillfax-font/ToolCommand.h"
#include "base/FileSystem.h"

namespace quillfax {

// The entries of the help's command list for these commands.
extern const char* const kFileCommandsHelp;

void runInfo(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);
void runDump(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);
void runResave(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs);
void runUnpack(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs);
void runPack(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs);

}  // namespace quillfax
