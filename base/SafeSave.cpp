#include "base/SafeSave.h"

#include <algorithm>
#include <chrono>
#include <memory>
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

// Stands in where no lock can be had: a file system without locks, or a lock
// file left by someone who may not write the font that cannot be removed.
// The save goes on without, as safe against kills and full disks as ever.
class NoLock final : public SaveLock {};

// The file a save of `fileName` writes: a link is followed only where the
// kernel would follow it for this user, otherwise nothing is written.
std::string targetOf(const std::string& fileName, FileSystem& fs)
{
    const FollowedLinks followed = fs.followLinks(fileName);
    if (!followed.refusal.empty()) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, followed.refusal));
    }
    return followed.target;
}

// The lock of the file that every save of it holds for its whole sequence,
// so that two programs never write through the same names.
std::unique_ptr<SaveLock> lockForSave(const std::string& target, FileSystem& fs)
{
    std::error_code error;
    std::unique_ptr<SaveLock> lock = fs.lockSavesOf(target, kSaveLockWait, error);
    if (!lock && error == std::errc::operation_would_block) {
        throw UserError(ErrorKind::FileIo, beingSavedMessage(target));
    }
    return lock ? std::move(lock) : std::make_unique<NoLock>();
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

// A free name for `use`, cleared of what an interrupted save left; where
// something stays (a folder, another user's file) the save takes a random one.
std::string freeName(const std::string& target, const std::string& use, FileSystem& fs)
{
    const std::string name = temporaryNameFor(target, use);
    fs.remove(name);
    if (fs.isLink(name) || fs.kindOf(name) != FileKind::Missing) {
        return randomTemporaryNameFor(target, use);
    }
    return name;
}

// A synced copy of `from` under the free name `to`; false when it cannot be made.
bool copyFile(const std::string& from, std::string& to, FileSystem& fs, std::size_t maxCopySize)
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

// Makes NAME.bak, in one step, a second name of the file as it is now (or,
// where the file system has no hard links, a synced copy of it), so that
// NAME.bak is always complete, the previous backup or the new one, and the
// file under the name is never the only copy in a temporary file. Returns
// why it could not be made; empty when it was.
std::string makeBackup(const std::string& target, FileSystem& fs, std::size_t maxCopySize)
{
    const std::string backup = backupName(target);
    std::string tempPath = freeName(target, "old", fs);
    std::error_code linkError = fs.link(target, tempPath);
    if (linkError == std::errc::file_exists) {
        tempPath = randomTemporaryNameFor(target, "old");
        linkError = fs.link(target, tempPath);
    }
    if (linkError) {
        // No second name here (EPERM: a file system without hard links, EMLINK: too many).
        const bool noLinks = linkError == std::errc::operation_not_permitted ||
                             linkError == std::errc::operation_not_supported ||
                             linkError == std::errc::too_many_links;
        if (!noLinks) {
            return linkError.message();
        }
        if (!copyFile(target, tempPath, fs, maxCopySize)) {
            return "no hard link (" + linkError.message() + ") and no copy could be made";
        }
    }
    const std::error_code renameError = fs.replace(tempPath, backup);
    // A rename between two names of one file (NAME.bak already a link to the
    // file, after a save that stopped) does nothing and leaves `tempPath`.
    fs.remove(tempPath);
    return renameError ? renameError.message() : "";
}

void tell(const Notice& notice, const std::string& text)
{
    if (notice) {
        notice(text);
    }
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
                             FileSystem& fs, bool inPlace, const Notice& notice)
{
    const std::string target = targetOf(path, fs);
    const std::unique_ptr<SaveLock> lock = lockForSave(target, fs);
    const bool hadFile = requireReplaceable(path, target, fs);
    std::string tempPath = freeName(target, "tmp", fs);
    std::error_code createError;
    if (writeTemporary(tempPath, path, bytes, fs, createError)) {
        moveTemporaryOver(tempPath, target, path, fs, notice);
    } else if (inPlace && hadFile && folderRefusesNewFiles(createError)) {
        writeInPlace(path, target, bytes, createError, fs, {});
    } else {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, createError.message()));
    }
}

void saveHoldingLock(const std::string& fileName, const std::string& target,
                     std::span<const std::uint8_t> bytes, FileSystem& fs, const SaveLimits& limits,
                     const Notice& notice)
{
    // With no file under that name there is nothing to keep, and replacing an
    // older backup would throw away the only copy left.
    const bool hadFile = requireReplaceable(fileName, target, fs);
    if (hadFile && !fs.mayWrite(target)) {
        throw UserError(ErrorKind::FileIo, readOnlyMessage(fileName));
    }
    std::string tempPath = freeName(target, "tmp", fs);
    std::error_code createError;
    if (!writeTemporary(tempPath, fileName, bytes, fs, createError)) {
        writeWithoutNewFile(fileName, target, hadFile, bytes, createError, fs, notice);
        return;
    }
    // The backup before the new bytes take the name: until then the font is
    // under its name, from then on also NAME.bak.
    if (hadFile) {
        if (const std::string why = makeBackup(target, fs, limits.maxCopySize); !why.empty()) {
            tell(notice, backupRenameMessage(fileName, why));
        }
    }
    moveTemporaryOver(tempPath, target, fileName, fs, notice);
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

std::string backupRenameMessage(const std::string& fileName, const std::string& reason)
{
    return backupRenameMessage(fileName) + ": " + reason;
}

std::string readOnlyMessage(const std::string& fileName) { return fileName + " is read-only"; }

std::string savedFileOf(const std::string& fileName, FileSystem& fs)
{
    return targetOf(fileName, fs);
}

std::unique_ptr<SaveLock> lockForSaving(const std::string& fileName, FileSystem& fs)
{
    return lockForSave(targetOf(fileName, fs), fs);
}

bool fileStillHolds(const std::string& fileName, std::span<const std::uint8_t> bytes,
                    FileSystem& fs)
{
    try {
        const auto now = readAtMost(fileName, bytes.size(), fs, ReadFrom::RegularFile);
        return now && std::equal(now->begin(), now->end(), bytes.begin(), bytes.end());
    } catch (const UserError&) {
        return false;
    }
}

void saveKeepingBackup(const std::string& fileName, std::span<const std::uint8_t> bytes,
                       FileSystem& fs, const SaveLimits& limits, const Notice& notice)
{
    if (fileName.empty()) {
        throw std::invalid_argument("saveKeepingBackup needs a file name");
    }
    const std::string target = targetOf(fileName, fs);
    const std::unique_ptr<SaveLock> lock = lockForSave(target, fs);
    saveHoldingLock(fileName, target, bytes, fs, limits, notice);
}

void saveKeepingBackup(const std::string& fileName, std::span<const std::uint8_t> bytes,
                       FileSystem& fs, const SaveLimits& limits, const Notice& notice,
                       const SaveLock& /*held*/)
{
    if (fileName.empty()) {
        throw std::invalid_argument("saveKeepingBackup needs a file name");
    }
    saveHoldingLock(fileName, targetOf(fileName, fs), bytes, fs, limits, notice);
}

void saveReplacing(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs,
                   const Notice& notice)
{
    replaceThroughTemporary(path, bytes, fs, true, notice);
}

void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileSystem& fs, const Notice& notice)
{
    replaceThroughTemporary(path, bytes, fs, false, notice);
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

void writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs,
                     const Notice& notice)
{
    // Through links too: a link to /dev/stdout is the program's own output.
    const FollowedLinks followed = fs.followLinks(path);
    if (!followed.refusal.empty()) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, followed.refusal));
    }
    for (const std::string& name : followed.names) {
        if (namesOwnDescriptor(name)) {
            const std::unique_ptr<WritableFile> stream = fs.openStream(name, StreamTarget::AnyFile);
            stream->write(bytes);
            stream->commit();
            return;
        }
    }
    const FileKind kind = fs.kindOf(path);
    if (kind == FileKind::Fifo || kind == FileKind::CharDevice) {
        if (const std::unique_ptr<WritableFile> stream = fs.openStream(path)) {
            stream->write(bytes);
            stream->commit();
            return;
        }
    }
    writeFileReplacing(path, bytes, fs, notice);
}

}  // namespace quillfax
