#pragma once
// Replacing a file that the user owns with new bytes, keeping the previous one
// as its ".bak" backup.
//
// The guarantee: at every moment, a kill included, the name holds its old or
// its new bytes, and NAME.bak, where it exists, is a complete earlier file.
// There is never more than the one temporary file (temporaryNameFor), which
// every failure removes and the next save clears when a kill left it.
//
// The steps:
//   1. A name that is a symbolic link is saved to the file the link leads to
//      (the link stays); the backup and the temporary file go beside that file.
//   2. The bytes go to the temporary file, synced. When no file can be made
//      there, nothing else is touched: the error names the file and the
//      reason; but where the folder takes no new file (permission denied) and
//      the file exists, the notice says so and the file is written over in place.
//   3. No file under the name: the temporary file takes the name (an older
//      NAME.bak is left alone, it may be the only copy of something).
//   4. Otherwise the temporary file and the old file swap names in one step,
//      and the old file then becomes NAME.bak in one step. When that last
//      rename fails, `notice(backupRenameMessage(...))` tells it; the file is saved.
//   5. Where the file system cannot swap names: NAME.bak first becomes, in one
//      step, a hard link to the old file (without hard links a synced copy, of
//      no more than `maxCopySize` bytes; the notice when neither works), then
//      the new bytes are written as in 2 and renamed over the old file.
// The folder is synced after the last rename.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/FileSystem.h"

namespace quillfax {

// The backup name: the whole file name with ".bak" appended.
std::string backupName(const std::string& fileName);

// "Error renaming NAME in NAME.bak"
std::string backupRenameMessage(const std::string& fileName);

struct SaveLimits {
    // The largest old file that is copied to make the backup where the file
    // system has no hard links; a larger one gets no backup rather than a cut one.
    std::size_t maxCopySize;
};

// Saves `bytes` under `fileName` by the steps above. Errors are UserErrors
// naming the file and the system's reason; an empty name is
// std::invalid_argument, before any file is touched.
void saveKeepingBackup(const std::string& fileName, std::span<const std::uint8_t> bytes,
                       FileSystem& fs, const SaveLimits& limits,
                       const std::function<void(const std::string&)>& notice);

}  // namespace quillfax
