#include "base/SafeSave.h"

#include <stdexcept>
#include <vector>

#include "base/UserError.h"

namespace quillfax {

namespace {

using Notice = std::function<void(const std::string&)>;

// A synced copy of `from` under the free name `to`; false when it cannot be made.
bool copyFile(const std::string& from, const std::string& to, FileSystem& fs,
              std::size_t maxCopySize)
{
    try {
        // Larger than the limit: no copy rather than a cut one.
        const std::vector<std::uint8_t> bytes = fs.read(from, maxCopySize + 1);
        std::error_code error;
        return bytes.size() <= maxCopySize && writeTemporary(to, from, bytes, fs, error);
    } catch (const UserError&) {
        return false;
    }
}

std::string inPlaceNotice(const std::string& fileName, const std::error_code& error)
{
    return ". Its folder takes no new file (" + error.message() + "), so " + fileName +
           " is written over in place, without a backup.";
}

// Writes over the file itself, for a folder that takes no new file.
void writeInPlace(const std::string& target, std::span<const std::uint8_t> bytes, FileSystem& fs)
{
    const std::unique_ptr<WritableFile> file = fs.create(target);
    file->write(bytes);
    file->commit();
}

// Keeps the previous file where names cannot be swapped: NAME.bak becomes, in one
// step, a second name of the file as it is now (or, where the file system has
// no hard links, a synced copy of it), so that NAME.bak is always complete,
// the previous backup or the new one. `tempPath` is free before and after.
bool makeBackup(const std::string& target, const std::string& tempPath, FileSystem& fs,
                std::size_t maxCopySize)
{
    const std::string backup = backupName(target);
    const std::error_code linkError = fs.link(target, tempPath);
    if (linkError) {
        // No second name here (EPERM: a file system without hard links, EMLINK: too many).
        const bool noLinks = linkError == std::errc::operation_not_permitted ||
                             linkError == std::errc::operation_not_supported ||
                             linkError == std::errc::too_many_links;
        if (!noLinks || !copyFile(target, tempPath, fs, maxCopySize)) {
            return false;
        }
    }
    const bool replaced = !fs.replace(tempPath, backup);
    // A rename between two names of one file (NAME.bak already a link to the
    // file, after a save that stopped) does nothing and leaves `tempPath`.
    fs.remove(tempPath);
    return replaced;
}

void tell(const Notice& notice, const std::string& text)
{
    if (notice) {
        notice(text);
    }
}

// The new file, complete under `tempPath`, takes the name in one step, and
// the old file, now under `tempPath`, becomes NAME.bak in one step.
// False, with nothing changed, where the file system cannot swap two names.
bool swapInKeepingBackup(const std::string& fileName, const std::string& target,
                         const std::string& tempPath, FileSystem& fs, const Notice& notice)
{
    const std::error_code swapError = fs.exchange(tempPath, target);
    if (swapError == std::errc::invalid_argument ||
        swapError == std::errc::function_not_supported ||
        swapError == std::errc::operation_not_supported) {
        return false;
    }
    if (swapError) {
        fs.remove(tempPath);
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, swapError.message()));
    }
    const bool backedUp = !fs.replace(tempPath, backupName(target));
    // Left when the rename failed, or when NAME.bak already was that file.
    fs.remove(tempPath);
    if (const std::error_code syncError = fs.syncFolderOf(target)) {
        throw UserError(ErrorKind::FileIo, streamWriteMessage(fileName, syncError.message()));
    }
    if (!backedUp) {
        tell(notice, backupRenameMessage(fileName));
    }
    return true;
}

// No temporary file could be made. A folder that takes no new file may still
// hold a file the user can write: it is written over in place, after the
// notice says so. Anything else is the create error, and nothing was touched.
void writeWithoutNewFile(const std::string& fileName, const std::string& target, bool hadFile,
                         std::span<const std::uint8_t> bytes, const std::error_code& createError,
                         FileSystem& fs, const Notice& notice)
{
    const bool folderRefuses = createError == std::errc::permission_denied ||
                               createError == std::errc::operation_not_permitted;
    if (!folderRefuses || !hadFile) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, createError.message()));
    }
    tell(notice, backupRenameMessage(fileName) + inPlaceNotice(fileName, createError));
    writeInPlace(target, bytes, fs);
}

}  // namespace

std::string backupName(const std::string& fileName) { return fileName + ".bak"; }

std::string backupRenameMessage(const std::string& fileName)
{
    return "Error renaming " + fileName + " in " + backupName(fileName);
}

void saveKeepingBackup(const std::string& fileName, std::span<const std::uint8_t> bytes,
                       FileSystem& fs, const SaveLimits& limits, const Notice& notice)
{
    if (fileName.empty()) {
        throw std::invalid_argument("saveKeepingBackup needs a file name");
    }
    // A name that is a link is saved to the file it points to, backup beside it.
    const std::string target = fs.resolveLinks(fileName);
    const std::string tempPath = freeTemporaryNameFor(target, fs);
    // With no file under that name there is nothing to keep, and replacing an
    // older backup would throw away the only copy left.
    const bool hadFile = fs.isFile(target);

    std::error_code createError;
    if (!writeTemporary(tempPath, fileName, bytes, fs, createError)) {
        writeWithoutNewFile(fileName, target, hadFile, bytes, createError, fs, notice);
        return;
    }
    if (!hadFile) {
        moveTemporaryOver(tempPath, target, fileName, fs);
        return;
    }
    if (swapInKeepingBackup(fileName, target, tempPath, fs, notice)) {
        return;
    }
    // A file system that cannot swap two names: the backup first, then the
    // new bytes once more through the same temporary name.
    fs.remove(tempPath);
    if (!makeBackup(target, tempPath, fs, limits.maxCopySize)) {
        tell(notice, backupRenameMessage(fileName));
    }
    if (!writeTemporary(tempPath, fileName, bytes, fs, createError)) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, createError.message()));
    }
    moveTemporaryOver(tempPath, target, fileName, fs);
}

}  // namespace quillfax
