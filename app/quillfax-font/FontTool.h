#pragma once
// The commands of quillfax-font, apart from the process so they can be run on
// any streams and file system.
//
// runFontTool(args, out, err, fs): `args` are the command-line arguments
// without the program name. Results go to `out`, errors and warnings to `err`
// prefixed "quillfax-font: ". Returns the exit status: 0 on success, 1 when
// the command failed (the message is the one the editor would show), 2 on a
// usage error (the usage text follows on `err`).

#include <ostream>
#include <span>
#include <string>

#include "base/FileSystem.h"

namespace quillfax {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

int runFontTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                FileSystem& fs);

}  // namespace quillfax
