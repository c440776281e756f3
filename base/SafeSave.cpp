#include "base/SafeSave.h"

#include <chrono>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/BoundedRead.h"
#include "base/UserError.h"

namespace quillfax {

namespace {

using Notice = std::function<void(const std::string&)>;

// Long enough for any save of another program to end, short enough that a
// program that holds the lock for ever is reported while the user waits.
constexpr std::chrono::milliseconds kSaveLockWait{2000};

// The lock of the folder that every save in it holds for its whole sequence,
// so that two programs never write through the same temporary name. Where
// the folder cannot be locked at all (a file system without locks), the save
// goes on without, as safe against kills and full disks as ever.
std::unique_ptr<FolderLock> lockForSave(const std::string& fileName, const std::string& target,
                                        FileSystem& fs)
{
    std::error_code error;
    std::unique_ptr<FolderLock> lock = fs.lockFolderOf(target, kSaveLockWait, error);
    if (!lock && error == std::errc::operation_would_block) {
        throw UserError(ErrorKind::FileIo, beingSavedMessage(fileName));
    }
    return lock;
}

// Only a regular file is ever replaced: a device, a FIFO, a socket, a folder
// or a link loop under the name is refused before anything is written.
// True when there is a file under the name, false when there is none.
bool requireReplaceable(const std::string& fileName, const std::string& target, FileSystem& fs)
{
    const FileKind kind = fs.kindOf(target);
    if (kind != FileKind::Regular && kind != FileKind::Missing) {
        throw UserError(ErrorKind::FileIo,
                        cannotCreateMessage(fileName, notRegularReason(kind) +
                                                          " Only a regular file is replaced."));
    }
    return kind == FileKind::Regular;
}

// The temporary name, cleared of what an interrupted save left; a folder
// there is not removed (it may hold anything) and is said to be in the way.
std::string freeTemporaryName(const std::string& fileName, const std::string& target,
                              FileSystem& fs)
{
    const std::string tempPath = freeTemporaryNameFor(target, fs);
    if (fs.kindOf(tempPath) == FileKind::Directory) {
        throw UserError(ErrorKind::FileIo,
                        cannotCreateMessage(fileName, "The name \"" + tempPath +
                                                          "\" that the save writes to first is "
                                                          "taken by a folder."));
    }
    return tempPath;
}

// A synced copy of `from` under the free name `to`; false when it cannot be made.
bool copyFile(const std::string& from, const std::string& to, FileSystem& fs,
              std::size_t maxCopySize)
{
    try {
        // Larger than the limit: no copy rather than a cut one.
        const auto bytes = readAtMost(from, maxCopySize, fs, ReadFrom::RegularFile);
        std::error_code error;
        return bytes && writeTemporary(to, from, *bytes, fs, error);
    } catch (const UserError&) {
        return false;
    }
}

std::string inPlaceNotice(const std::string& fileName, const std::error_code& error)
{
    return ". Its folder takes no new file (" + error.message() + "), so " + fileName +
           " is written over in place, without a backup. A kill or power cut during the "
           "write can damage it.";
}

bool folderRefusesNewFiles(const std::error_code& createError)
{
    return createError == std::errc::permission_denied ||
           createError == std::errc::operation_not_permitted;
}

// Writes over the file itself, for a folder that takes no new file, as safely
// as that can be done: the space is reserved before anything changes (a full
// disk then changes nothing), the new bytes go over the old ones without
// cutting the file first, then the file is cut to their length and synced.
// `beforeWrite` runs once the write can no longer fail for want of space.
void writeInPlace(const std::string& fileName, const std::string& target,
                  std::span<const std::uint8_t> bytes, const std::error_code& createError,
                  FileSystem& fs, const std::function<void()>& beforeWrite)
{
    std::error_code openError;
    const std::unique_ptr<WritableFile> file = fs.openForOverwrite(target, openError);
    if (!file) {
        throw UserError(ErrorKind::FileIo,
                        cannotCreateMessage(fileName, "Its folder takes no new file (" +
                                                          createError.message() +
                                                          "), and the file itself cannot be "
                                                          "written (" +
                                                          openError.message() + ")."));
    }
    if (const std::error_code error = file->reserve(bytes.size())) {
        throw UserError(ErrorKind::FileIo,
                        streamWriteMessage(fileName, error.message()) +
                            " Its folder takes no new file, and the space to write it over in "
                            "place cannot be reserved; it was not changed.");
    }
    if (beforeWrite) {
        beforeWrite();
    }
    file->write(bytes);
    file->cutTo(bytes.size());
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
    if (!folderRefusesNewFiles(createError) || !hadFile) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, createError.message()));
    }
    writeInPlace(fileName, target, bytes, createError, fs, [&] {
        tell(notice, backupRenameMessage(fileName) + inPlaceNotice(fileName, createError));
    });
}

// The temporary file, synced, renamed over the file; with `inPlace`, a folder
// that takes no new file gets the file written over in place.
void replaceThroughTemporary(const std::string& path, std::span<const std::uint8_t> bytes,
                             FileSystem& fs, bool inPlace)
{
    const std::string target = fs.resolveLinks(path);
    const std::unique_ptr<FolderLock> lock = lockForSave(path, target, fs);
    const bool hadFile = requireReplaceable(path, target, fs);
    const std::string tempPath = freeTemporaryName(path, target, fs);
    std::error_code createError;
    if (writeTemporary(tempPath, path, bytes, fs, createError)) {
        moveTemporaryOver(tempPath, target, path, fs);
    } else if (inPlace && hadFile && folderRefusesNewFiles(createError)) {
        writeInPlace(path, target, bytes, createError, fs, {});
    } else {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, createError.message()));
    }
}

}  // namespace

std::string backupName(const std::string& fileName) { return fileName + ".bak"; }

std::string beingSavedMessage(const std::string& fileName)
{
    return fileName + " is being saved by another program";
}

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
    const std::unique_ptr<FolderLock> lock = lockForSave(fileName, target, fs);
    // With no file under that name there is nothing to keep, and replacing an
    // older backup would throw away the only copy left.
    const bool hadFile = requireReplaceable(fileName, target, fs);
    const std::string tempPath = freeTemporaryName(fileName, target, fs);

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

void saveReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs)
{
    replaceThroughTemporary(path, bytes, fs, true);
}

void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileSystem& fs)
{
    replaceThroughTemporary(path, bytes, fs, false);
}

namespace {

// /dev/stdout and its kin reach a descriptor the shell opened for the
// program; the file behind it, if any, is the shell's choice, not a name to
// replace.
bool namesOwnDescriptor(const std::string& path)
{
    const auto startsWith = [&](std::string_view prefix) {
        return std::string_view(path).substr(0, prefix.size()) == prefix;
    };
    return path == "/dev/stdout" || path == "/dev/stderr" || startsWith("/dev/fd/") ||
           startsWith("/proc/self/fd/");
}

}  // namespace

void writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs)
{
    if (namesOwnDescriptor(path)) {
        const std::unique_ptr<WritableFile> stream = fs.openStream(path, StreamTarget::AnyFile);
        stream->write(bytes);
        stream->commit();
        return;
    }
    const FileKind kind = fs.kindOf(path);
    if (kind == FileKind::Fifo || kind == FileKind::CharDevice) {
        if (const std::unique_ptr<WritableFile> stream = fs.openStream(path)) {
            stream->write(bytes);
            stream->commit();
            return;
        }
    }
    writeFileReplacing(path, bytes, fs);
}

}  // namespace quillfax
