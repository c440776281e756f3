#include "pack/Madspack.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/ByteOrder.h"
#include "pack/Fab.h"

namespace quillfax {

namespace {

constexpr std::size_t kDeclaredSizeOffset = 18;
constexpr std::size_t kPackedSizeOffset = 22;

// `cutShort` says that `file` holds only the first bytes of a longer file, so
// a stream that runs out is one too long to read rather than one cut off.
ByteBuffer unpack(std::span<const std::uint8_t> file, const std::string& fileName, bool cutShort)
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
    ByteBuffer decoded;
    try {
        decoded = fabDecode(body);
    } catch (const UserError& e) {
        if (cutShort && e.kind() == ErrorKind::ReadPastEnd) {
            throw UserError(ErrorKind::Damaged, "its packed data goes on past " +
                                                    std::to_string(file.size()) +
                                                    " bytes, more than any font needs");
        }
        throw;
    }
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

// Moves the current font to its backup name; true when it was moved.
bool makeBackup(const std::string& fileName, FileSystem& fs,
                const std::function<void(const std::string&)>& notice)
{
    // With no font under that name there is nothing to keep, and deleting the
    // old backup would throw away the only copy left.
    if (!fs.isFile(fileName)) {
        return false;
    }
    const std::string backup = backupName(fileName);
    if (fs.renameNoReplace(fileName, backup)) {
        return true;
    }
    fs.remove(backup);
    if (fs.renameNoReplace(fileName, backup)) {
        return true;
    }
    if (notice) {
        notice(backupRenameMessage(fileName));
    }
    return false;
}

}  // namespace

ByteBuffer unpackContainer(std::span<const std::uint8_t> file, const std::string& fileName)
{
    return unpack(file, fileName, false);
}

ByteBuffer readContainer(const std::string& fileName, FileSystem& fs, std::size_t maxFileSize)
{
    // One byte more than the limit tells a file that goes on past it.
    const std::size_t probe =
        maxFileSize == std::numeric_limits<std::size_t>::max() ? maxFileSize : maxFileSize + 1;
    const std::vector<std::uint8_t> bytes = fs.read(fileName, probe);
    std::span<const std::uint8_t> file(bytes);
    const bool cutShort = file.size() > maxFileSize;
    if (cutShort) {
        file = file.first(maxFileSize);
    }
    return unpack(file, fileName, cutShort);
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
                    FileSystem& fs, const std::function<void(const std::string&)>& notice)
{
    if (fileName.empty()) {
        throw std::invalid_argument("writeContainer needs a file name");
    }
    const ByteBuffer bytes = buildContainer(unpacked);
    const std::string tempPath = writeTemporaryBeside(fileName, bytes, fs);
    bool moved = false;
    try {
        moved = makeBackup(fileName, fs, notice);
        fs.replace(tempPath, fileName);
    } catch (...) {
        fs.remove(tempPath);
        if (moved) {
            fs.renameNoReplace(backupName(fileName), fileName);
        }
        throw;
    }
}

}  // namespace quillfax
