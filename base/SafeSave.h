#pragma once
// Replacing a file that the user owns with new bytes, keeping the previous one
// as its ".bak" backup.
//
// The guarantee: at every moment, a kill or a power cut included, the name
// holds its old or its new bytes, and NAME.bak, where it exists, is a complete
// earlier file; the file as it was before a save is under the name or is
// NAME.bak, never only in a temporary file. The temporary files (temporaryNameFor)
// are removed by every failure and, where a kill left them, by the next save;
// they never hold the only copy of anything. Two programs saving one file take
// turns: a save that reports success leaves the file holding what it wrote,
// one that reports failure leaves it as it was. A command that reads a file
// and writes it back holds the lock from before its read (lockForSaving), so
// that no other save comes between and is lost.
//
// The steps:
//   1. A name that is a symbolic link is saved to the file the link leads to
//      (the link stays); the backup and the temporary files go beside that
//      file. A link is followed only where the kernel would follow it with
//      protected links: in a folder anyone may write to and only owners delete
//      from (such as /tmp), only a link of the saving user or of the folder's
//      owner; any other is refused with a message naming it and its owner,
//      and nothing is written.
//   2. The lock of that file is taken for the whole save (a lock file beside
//      it, lockNameFor, that only those who may write the file can open and
//      that counts only where such a user made it); where another program
//      holds it for two seconds the save fails with beingSavedMessage,
//      naming the file locked, touching nothing. Anything under the name that
//      is not a regular file (a device, FIFO, socket, folder or link loop) is
//      refused with a message naming it; a file the user may not write
//      (access(W_OK)) is readOnlyMessage. Nothing is written then.
//   3. The bytes go to the temporary file, synced; where its name is taken by
//      something the save may not remove, a name with a random part is
//      used. When no file can be made there, nothing else is touched: the
//      error names the file and the reason; but where the folder takes no new
//      file (permission denied) and the file exists, it is written over in
//      place: the space is reserved first (when that fails nothing changed,
//      and the error says so), the notice then says that a kill or power cut
//      during the write can damage it, the bytes go over the old ones, and the
//      file is cut to their length and synced. Where the file cannot be
//      written either, one error names both reasons.
//   4. No file under the name: the temporary file takes the name (an older
//      NAME.bak is left alone, it may be the only copy of something).
//   5. Otherwise NAME.bak first becomes, in one step, a hard link to the old
//      file (without hard links a synced copy, of no more than `maxCopySize`
//      bytes), through a second temporary name; where that fails,
//      `notice(backupRenameMessage(NAME, reason))` tells why. Then the
//      temporary file is renamed over the old file in one step.
// The folder is synced after the last rename. The file has its new name by
// then: where the folder cannot be synced (a folder the user may write but not
// read), the notice says so (folderNotSyncedMessage) and the save succeeded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/FileSystem.h"

namespace quillfax {

// The backup name: the whole file name with ".bak" appended.
std::string backupName(const std::string& fileName);

// "Error renaming NAME in NAME.bak"
std::string backupRenameMessage(const std::string& fileName);

// "Error renaming NAME in NAME.bak: REASON"
std::string backupRenameMessage(const std::string& fileName, const std::string& reason);

// "NAME is read-only"
std::string readOnlyMessage(const std::string& fileName);

// "NAME is being saved by another program"
std::string beingSavedMessage(const std::string& fileName);

struct SaveLimits {
    // The largest old file that is copied to make the backup where the file
    // system has no hard links; a larger one gets no backup rather than a cut one.
    std::size_t maxCopySize;
};

// The file a save of `fileName` writes, its links followed by the rule of
// step 1 (a refused link is the UserError a save gives).
std::string savedFileOf(const std::string& fileName, FileSystem& fs);

// Takes the lock of step 2 for the file a save of `fileName` writes, for a
// program that reads the file and writes it back: held from before the read
// until the save (given the lock) ends, no other save can come between.
// Throws UserError(beingSavedMessage(FILE)) after two seconds of another
// program holding it, or the refused link of step 1. Never null: where no
// lock can be had (a file system without locks) the save goes on without.
std::unique_ptr<SaveLock> lockForSaving(const std::string& fileName, FileSystem& fs);

// True while the regular file `fileName` holds exactly `bytes` (what a
// program opened or last saved): false when another program saved over it,
// removed it or it cannot be read.
bool fileStillHolds(const std::string& fileName, std::span<const std::uint8_t> bytes,
                    FileSystem& fs);

// Saves `bytes` under `fileName` by the steps above. Errors are UserErrors
// naming the file and the system's reason; an empty name is
// std::invalid_argument, before any file is touched.
void saveKeepingBackup(const std::string& fileName, std::span<const std::uint8_t> bytes,
                       FileSystem& fs, const SaveLimits& limits,
                       const std::function<void(const std::string&)>& notice);

// As above, with the lock of step 2 already `held` (from lockForSaving).
void saveKeepingBackup(const std::string& fileName, std::span<const std::uint8_t> bytes,
                       FileSystem& fs, const SaveLimits& limits,
                       const std::function<void(const std::string&)>& notice, const SaveLock& held);

// Replaces `path` (or the file its links lead to) with `bytes` by steps 1 to
// 4 without a backup (and without the read-only refusal): the temporary file
// takes the name whether or not a file was there, and a folder that takes no
// new file gets the file written over in place (reserved first, without a
// notice). A folder that cannot be synced is `notice(folderNotSyncedMessage)`,
// or the write error where no notice is given.
void saveReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs,
                   const std::function<void(const std::string&)>& notice = {});

// As saveReplacing, but a folder that takes no new file is the create error:
// for what a command writes out, never for a file it was asked to edit.
void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileSystem& fs, const std::function<void(const std::string&)>& notice = {});

// Writes a command's output: to a FIFO or a character device as a stream; to
// a name of the program's own descriptors (/dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N), or a link that leads through one, as the shell
// opened it, appended to whatever it leads to, never replaced; to anything
// else as writeFileReplacing. Links are followed by the rule of step 1.
void writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs,
                     const std::function<void(const std::string&)>& notice = {});

}  // namespace quillfax
