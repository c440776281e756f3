/*
 * Builds the messages and temporary names used in saving a file, and carries out the save through
 * the FileSystem interface. The steps run in order: freeTemporaryNameFor clears a name beside the
 * target, writeTemporary puts the committed bytes there, and moveTemporaryOver renames them over
 * the target and syncs the folder. writeTemporary may change the name it is given, so the later
 * steps must use the string it leaves behind.
 */
#include "base/FileSystem.h"

#include <cstdio>
#include <random>
#include <utility>

#include "base/UserError.h"

namespace quillfax {

std::string cannotOpenMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot open file \"" + fileName + "\". " + reason;
}

std::string cannotCreateMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot create file \"" + fileName + "\". " + reason;
}

std::string streamWriteMessage(const std::string& fileName, const std::string& reason)
{
    return std::string(kStreamWriteError) + ": \"" + fileName + "\": " + reason + ".";
}

std::string streamReadMessage(const std::string& fileName, const std::string& reason)
{
    return std::string(kStreamReadError) + ": \"" + fileName + "\": " + reason + ".";
}

std::string fileKindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing: return "nothing";
    case FileKind::Regular: return "a regular file";
    case FileKind::Directory: return "a folder";
    case FileKind::Fifo: return "a FIFO";
    case FileKind::CharDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::Socket: return "a socket";
    case FileKind::LinkLoop: return "a symbolic link that leads round in a loop";
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when a new kind is not handled.
    return "not a file";
}

std::string notRegularReason(FileKind kind)
{
    return "It is " + fileKindName(kind) + ", not a regular file.";
}

namespace {

// FNV-1a: the same name always gives the same temporary name.
std::uint64_t nameHash(const std::string& name)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) {
        // Without the cast a byte such as 0xE9 would be sign-extended where char is signed, and
        // the name would depend on the platform.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

namespace {

// The folder part of `path` with its slash ("" for a bare name), and the hash
// of the rest, as every name beside the file is made from them.
std::pair<std::string, std::string> folderAndHash(const std::string& path)
{
    // "/tmp/a.pdf" splits into "/tmp/" and "a.pdf", and "/a" into "/" and "a". Keeping the folder
    // matters because a rename cannot cross file systems.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(nameHash(name)));
    return {folder, hex};
}

}  // namespace

std::string temporaryNameFor(const std::string& path, const std::string& use)
{
    const auto [folder, hash] = folderAndHash(path);
    // With "tmp" the name is 5 + 16 + 1 + 3 = 25 characters, however long the original is.
    return folder + ".qfx-" + hash + "." + use;
}

std::string randomTemporaryNameFor(const std::string& path, const std::string& use)
{
    const auto [folder, hash] = folderAndHash(path);
    std::random_device random;
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    return folder + ".qfx-" + hash + "-" + part + "." + use;
}

std::string lockNameFor(const std::string& path) { return temporaryNameFor(path, "lock"); }

std::string freeTemporaryNameFor(const std::string& target, FileSystem& fs)
{
    const std::string tempPath = temporaryNameFor(target);
    // A failed removal is not reported here: the name is then still taken, and writeTemporary
    // moves on to a random one.
    fs.remove(tempPath);
    return tempPath;
}

bool writeTemporary(std::string& tempPath, const std::string& standsFor,
                    std::span<const std::uint8_t> bytes, FileSystem& fs,
                    std::error_code& createError)
{
    auto file = fs.createNew(tempPath, standsFor, createError);
    // Taken by what this save may not remove: a name no one else knows.
    for (int i = 0; !file && createError == std::errc::file_exists && i < 4; ++i) {
        // Made from the name itself, so that it lies in the same folder.
        tempPath = randomTemporaryNameFor(tempPath);
        // Five tries at most, counting the first; an error other than file_exists ends them at
        // once. Each retry hashes the name that just failed.
        file = fs.createNew(tempPath, standsFor, createError);
    }
    if (!file) {
        return false;
    }
    try {
        file->write(bytes);
        // Must come before the rename, or a power cut could leave the target's name on incomplete
        // bytes.
        file->commit();
    } catch (...) {
        // Closes the file before its name is removed; the first error is then passed on.
        file.reset();
        fs.remove(tempPath);
        throw;
    }
    return true;
}

std::string folderNotSyncedMessage(const std::string& fileName, const std::string& reason)
{
    return fileName + " is saved, but its folder could not be synced (" + reason +
           "): a power cut soon after may still undo the save.";
}

void moveTemporaryOver(const std::string& tempPath, const std::string& target,
                       const std::string& standsFor, FileSystem& fs,
                       const std::function<void(const std::string&)>& notice)
{
    if (const std::error_code error = fs.replace(tempPath, target)) {
        fs.remove(tempPath);
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(standsFor, error.message()));
    }
    // The temporary name is gone by now, so there is nothing to remove.
    if (const std::error_code error = fs.syncFolderOf(target)) {
        if (!notice) {
            // Thrown with the new bytes already under the target's name, so this error does not
            // mean that the old file is still there.
            throw UserError(ErrorKind::FileIo, streamWriteMessage(standsFor, error.message()));
        }
        notice(folderNotSyncedMessage(standsFor, error.message()));
    }
}

}  // namespace quillfax
