#pragma once
// Replacing a file that the user owns with new bytes, keeping the previous one
// as its ".bak" backup.
//
// The guarantee: at every moment, a kill or a power cut included, the name
// holds its old or its new bytes, and NAME.bak, where it exists, is a complete
// earlier file. There is never more than the one temporary file
// (temporaryNameFor), which every failure removes and the next save clears
// when a kill left it. Two programs saving in one folder take turns: a save
// that reports success leaves the file holding what it wrote, one that
// reports failure leaves it as it was.
//
// The steps:
//   1. A name that is a symbolic link is saved to the file the link leads to
//      (the link stays); the backup and the temporary file go beside that file.
//      The lock of that folder is taken for the whole save; where another
//      program holds it for two seconds the save fails with
//      beingSavedMessage, touching nothing. Anything under the name that is
//      not a regular file (a device, FIFO, socket, folder or link loop) is
//      refused with a message naming it, and nothing is written.
//   2. The bytes go to the temporary file, synced. When no file can be made
//      there, nothing else is touched: the error names the file and the
//      reason; but where the folder takes no new file (permission denied) and
//      the file exists, it is written over in place: the space is reserved
//      first (when that fails nothing changed, and the error says so), the
//      notice then says that a kill or power cut during the write can damage
//      it, the bytes go over the old ones, and the file is cut to their length
//      and synced. Where the file cannot be written either, one error names
//      both reasons.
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

// "NAME is being saved by another program"
std::string beingSavedMessage(const std::string& fileName);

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

// Replaces `path` (or the file its links lead to) with `bytes` by steps 1 to
// 3 without a backup: the temporary file takes the name whether or not a file
// was there, and a folder that takes no new file gets the file written over in
// place (reserved first, without a notice).
void saveReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs);

// As saveReplacing, but a folder that takes no new file is the create error:
// for what a command writes out, never for a file it was asked to edit.
void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileSystem& fs);

// Writes a command's output: to a FIFO or a character device as a stream; to
// a name of the program's own descriptors (/dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N) as the shell opened it, appended to whatever
// it leads to, never replaced; to anything else as writeFileReplacing.
void writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs);

}  // namespace quillfax
