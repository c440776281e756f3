/*
 * Turns the bytes of a container file into unpacked data and back, using the FAB coder for the
 * packed part. Reading goes from readContainer through readContainerFile, which fetches the bytes
 * under a size limit and hands them to unpackContainer for the header checks and decoding. Writing
 * goes from writeContainer through buildContainer, which completes the file in memory before the
 * save begins. The functions share no state beyond their arguments.
 */
#include "pack/Madspack.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "base/BoundedRead.h"
#include "base/ByteOrder.h"
#include "base/SafeSave.h"
#include "pack/Fab.h"

namespace quillfax {

namespace {

// Both fields are written by buildContainer, but unpackContainer reads only the declared size: the
// end marker, not the packed size, ends the decoding.
constexpr std::size_t kDeclaredSizeOffset = 18;
constexpr std::size_t kPackedSizeOffset = 22;

std::string tooLargeMessage(const std::string& fileName, std::size_t maxFileSize)
{
    return "The font file \"" + fileName + "\" is too large: it holds more than " +
           std::to_string(maxFileSize) + " bytes, more than any font needs.";
}

// `what` must be a predicate without a final period, since it follows the file name and the period
// is added here.
std::string fontReadError(const std::string& fileName, const std::string& what)
{
    return std::string(kStreamReadError) + ": the font file \"" + fileName + "\" " + what + ".";
}

std::string tooShortReason(std::size_t size)
{
    if (size == 0) {
        return "is empty";
    }
    return "is too short: " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
           ", a font file holds at least " + std::to_string(kMadspackHeaderSize);
}

// The FAB stream's own read error, told as what it means for the file.
ByteBuffer decodeBody(std::span<const std::uint8_t> body, const std::string& fileName)
{
    try {
        return fabDecode(body);
    } catch (const UserError& e) {
        // Damaged errors pass through unchanged; only running out of input is reworded.
        if (e.kind() != ErrorKind::ReadPastEnd) {
            throw;
        }
        throw UserError(
            ErrorKind::ReadPastEnd,
            fontReadError(fileName, "is cut short: its packed data ends before its end marker"));
    }
}

}  // namespace

ByteBuffer unpackContainer(std::span<const std::uint8_t> file, const std::string& fileName)
{
    // This must come first: the signature compare and the size field at 18..21 read without a
    // length check here.
    if (file.size() < kMadspackHeaderSize) {
        throw UserError(ErrorKind::ReadPastEnd,
                        fontReadError(fileName, tooShortReason(file.size())));
    }
    if (!std::equal(kMadspackSignature.begin(), kMadspackSignature.end(), file.begin())) {
        throw UserError(ErrorKind::NotAContainer, fileName + "is NOT a MADSPACK 2.0 file.");
    }
    const auto declared = static_cast<std::int32_t>(readU32LE(file, kDeclaredSizeOffset));
    // A file of 176 to 180 bytes gets an empty body, as subspan must not start past the end; the
    // decoder then fails on its first flag word, reported as cut short.
    const auto body = file.size() > kMadspackBodyOffset ? file.subspan(kMadspackBodyOffset)
                                                        : std::span<const std::uint8_t>{};
    // Decoded before the declared size is looked at, so a broken stream fails even when that size
    // is 0.
    ByteBuffer decoded = decodeBody(body, fileName);
    if (declared <= 0) {
        return {};
    }
    const auto wanted = static_cast<std::size_t>(declared);
    // With 100 declared, 90 decoded bytes are an error, while 120 are cut to 100.
    if (decoded.size() < wanted) {
        throw UserError(ErrorKind::Damaged, "it declares " + std::to_string(wanted) +
                                                " unpacked bytes but holds only " +
                                                std::to_string(decoded.size()));
    }
    decoded.resize(wanted);
    return decoded;
}

std::vector<std::uint8_t> readContainerBytes(const std::string& fileName, FileSystem& fs,
                                             std::size_t maxFileSize)
{
    std::optional<std::vector<std::uint8_t>> bytes =
        readAtMost(fileName, maxFileSize, fs, ReadFrom::RegularFile);
    if (!bytes) {
        throw UserError(ErrorKind::TooLarge, tooLargeMessage(fileName, maxFileSize));
    }
    // Without the move, returning `*bytes` would copy the whole file.
    return std::move(*bytes);
}

ContainerFile readContainerFile(const std::string& fileName, FileSystem& fs,
                                std::size_t maxFileSize)
{
    const std::vector<std::uint8_t> bytes = readContainerBytes(fileName, fs, maxFileSize);
    return {unpackContainer(bytes, fileName), bytes.size()};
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
    // Throws for fewer than 17 bytes, before anything is built. For 17 bytes it gives 35: head 4,
    // flag word 2, data 17, tail flag word 2, closing 10; the file is then 211 bytes.
    const std::size_t packedSize = fabLiteralPackedSize(unpacked.size());

    // Exactly header-sized and zeroed: the stream is appended at the current end, and header bytes
    // not set below must stay 0.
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

void writeContainer(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                    FileSystem& fs, const std::function<void(const std::string&)>& notice,
                    const SaveLock* held)
{
    if (fileName.empty()) {
        throw std::invalid_argument("writeContainer needs a file name");
    }
    // Built first, so that input buildContainer rejects throws before the save starts.
    const ByteBuffer bytes = buildContainer(unpacked);
    if (held) {
        saveKeepingBackup(fileName, bytes, fs, SaveLimits{kMadspackMaxFileSize}, notice, *held);
    } else {
        saveKeepingBackup(fileName, bytes, fs, SaveLimits{kMadspackMaxFileSize}, notice);
    }
}

}  // namespace quillfax
