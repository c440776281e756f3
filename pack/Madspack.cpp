#include "pack/Madspack.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/ByteOrder.h"
#include "pack/Fab.h"

namespace quillfax {

namespace {

using Notice = std::function<void(const std::string&)>;

constexpr std::size_t kDeclaredSizeOffset = 18;
constexpr std::size_t kPackedSizeOffset = 22;

ByteBuffer unpack(std::span<const std::uint8_t> file, const std::string& fileName)
{
    if (file.size() < kMadspackHeaderSize) {
        throw UserError(ErrorKind::ReadPastEnd, kStreamReadError);
    }
    if (!std::equal(kMadspackSignature.begin(), kMadspackSignature.end(), file.begin())) {
        throw UserError(ErrorKind::NotAContainer, fileName + "is NOT a MADSPACK 2.0 file.");
    }
    const auto declared = static_cast<std::int32_t>(readU32LE(file, kDeclaredSizeOffset));
    const auto body = file.size() > kMadspackBodyOffset ? file.subspan(kMadspackBodyOffset)
                                                        : std::span<const std::uint8_t>{};
    ByteBuffer decoded = fabDecode(body);
    if (declared <= 0) {
        return {};
    }
    const auto wanted = static_cast<std::size_t>(declared);
    if (decoded.size() < wanted) {
        throw UserError(ErrorKind::Damaged, "it declares " + std::to_string(wanted) +
                                                " unpacked bytes but holds only " +
                                                std::to_string(decoded.size()));
    }
    decoded.resize(wanted);
    return decoded;
}

std::string tooLargeMessage(const std::string& fileName, std::size_t maxFileSize)
{
    return "The font file \"" + fileName + "\" is too large: it holds more than " +
           std::to_string(maxFileSize) + " bytes, more than any font needs.";
}

// A synced copy of `from` under the free name `to`; false when it cannot be made.
bool copyFile(const std::string& from, const std::string& to, FileSystem& fs)
{
    try {
        // Larger than any font the reader takes: no copy rather than a cut one.
        const std::vector<std::uint8_t> bytes = fs.read(from, kMadspackMaxFileSize + 1);
        std::error_code error;
        return bytes.size() <= kMadspackMaxFileSize && writeTemporary(to, from, bytes, fs, error);
    } catch (const UserError&) {
        return false;
    }
}

std::string inPlaceNotice(const std::string& fileName, const std::error_code& error)
{
    return ". Its folder takes no new file (" + error.message() + "), so " + fileName +
           " is written over in place, without a backup.";
}

// Writes over the font itself, for a folder that takes no new file.
void writeInPlace(const std::string& target, std::span<const std::uint8_t> bytes, FileSystem& fs)
{
    const std::unique_ptr<WritableFile> file = fs.create(target);
    file->write(bytes);
    file->commit();
}

// Keeps the previous font where names cannot be swapped: NAME.bak becomes, in one
// step, a second name of the font as it is now (or, where the file system has
// no hard links, a synced copy of it), so that NAME.bak is always a complete
// font, the previous backup or the new one. `tempPath` is free before and after.
bool makeBackup(const std::string& target, const std::string& tempPath, FileSystem& fs)
{
    const std::string backup = backupName(target);
    const std::error_code linkError = fs.link(target, tempPath);
    if (linkError) {
        // No second name here (EPERM: a file system without hard links, EMLINK: too many).
        const bool noLinks = linkError == std::errc::operation_not_permitted ||
                             linkError == std::errc::operation_not_supported ||
                             linkError == std::errc::too_many_links;
        if (!noLinks || !copyFile(target, tempPath, fs)) {
            return false;
        }
    }
    const bool replaced = !fs.replace(tempPath, backup);
    // A rename between two names of one file (NAME.bak already a link to the
    // font, after a save that stopped) does nothing and leaves `tempPath`.
    fs.remove(tempPath);
    return replaced;
}

void tell(const Notice& notice, const std::string& text)
{
    if (notice) {
        notice(text);
    }
}

// The new font, complete under `tempPath`, takes the font's name in one
// step, and the old font, now under `tempPath`, becomes NAME.bak in one step.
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
// hold a font the user can write: it is written over in place, after the
// notice says so. Anything else is the create error, and nothing was touched.
void writeWithoutNewFile(const std::string& fileName, const std::string& target, bool hadFont,
                         std::span<const std::uint8_t> bytes, const std::error_code& createError,
                         FileSystem& fs, const Notice& notice)
{
    const bool folderRefuses = createError == std::errc::permission_denied ||
                               createError == std::errc::operation_not_permitted;
    if (!folderRefuses || !hadFont) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, createError.message()));
    }
    tell(notice, backupRenameMessage(fileName) + inPlaceNotice(fileName, createError));
    writeInPlace(target, bytes, fs);
}

}  // namespace

ByteBuffer unpackContainer(std::span<const std::uint8_t> file, const std::string& fileName)
{
    return unpack(file, fileName);
}

ContainerFile readContainerFile(const std::string& fileName, FileSystem& fs,
                                std::size_t maxFileSize)
{
    // The size first, so that a huge file is refused without reading it; the
    // read is bounded all the same, for what has no size or grows meanwhile.
    if (const auto size = fs.fileSize(fileName); size && *size > maxFileSize) {
        throw UserError(ErrorKind::TooLarge, tooLargeMessage(fileName, maxFileSize));
    }
    const std::size_t probe =
        maxFileSize == std::numeric_limits<std::size_t>::max() ? maxFileSize : maxFileSize + 1;
    const std::vector<std::uint8_t> bytes = fs.read(fileName, probe);
    if (bytes.size() > maxFileSize) {
        throw UserError(ErrorKind::TooLarge, tooLargeMessage(fileName, maxFileSize));
    }
    return {unpack(bytes, fileName), bytes.size()};
}

ByteBuffer readContainer(const std::string& fileName, FileSystem& fs, std::size_t maxFileSize)
{
    return readContainerFile(fileName, fs, maxFileSize).unpacked;
}

ByteBuffer buildContainer(std::span<const std::uint8_t> unpacked)
{
    // The reader takes the declared size as signed; a larger one would read back empty.
    if (unpacked.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("unpacked data too large for a MADSPACK header");
    }
    const std::size_t packedSize = fabLiteralPackedSize(unpacked.size());

    ByteBuffer file(kMadspackHeaderSize, 0);
    file.reserve(kMadspackHeaderSize + packedSize);
    std::copy(kMadspackSignature.begin(), kMadspackSignature.end(), file.begin());
    storeU16LE(file, 14, 1);
    file[16] = 1;
    file[17] = 0;
    storeU32LE(file, kDeclaredSizeOffset, static_cast<std::uint32_t>(unpacked.size()));
    storeU32LE(file, kPackedSizeOffset, static_cast<std::uint32_t>(packedSize));
    // Packed in place behind the header, with no copy of the stream.
    fabAppendLiteral(unpacked, file);
    return file;
}

std::string backupName(const std::string& fileName) { return fileName + ".bak"; }

std::string backupRenameMessage(const std::string& fileName)
{
    return "Error renaming " + fileName + " in " + backupName(fileName);
}

void writeContainer(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                    FileSystem& fs, const Notice& notice)
{
    if (fileName.empty()) {
        throw std::invalid_argument("writeContainer needs a file name");
    }
    const ByteBuffer bytes = buildContainer(unpacked);
    // A font that is a link is saved to the file it points to, backup beside it.
    const std::string target = fs.resolveLinks(fileName);
    const std::string tempPath = freeTemporaryNameFor(target, fs);
    // With no font under that name there is nothing to keep, and replacing an
    // older backup would throw away the only copy left.
    const bool hadFont = fs.isFile(target);

    std::error_code createError;
    if (!writeTemporary(tempPath, fileName, bytes, fs, createError)) {
        writeWithoutNewFile(fileName, target, hadFont, bytes, createError, fs, notice);
        return;
    }
    if (!hadFont) {
        moveTemporaryOver(tempPath, target, fileName, fs);
        return;
    }
    if (swapInKeepingBackup(fileName, target, tempPath, fs, notice)) {
        return;
    }
    // A file system that cannot swap two names: the backup first, then the
    // new font once more through the same temporary name.
    fs.remove(tempPath);
    if (!makeBackup(target, tempPath, fs)) {
        tell(notice, backupRenameMessage(fileName));
    }
    if (!writeTemporary(tempPath, fileName, bytes, fs, createError)) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(fileName, createError.message()));
    }
    moveTemporaryOver(tempPath, target, fileName, fs);
}

}  // namespace quillfax
