/*
 * Reads a file or stream whole under a byte limit, testing the reported size first and the number
 * of bytes read afterwards.
 */
#include "base/BoundedRead.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "base/UserError.h"

namespace quillfax {

std::optional<std::vector<std::uint8_t>> readAtMost(const std::string& path, std::size_t maxBytes,
                                                    FileSystem& fs, ReadFrom from)
{
    if (const auto size = fs.fileSize(path); size && *size > maxBytes) {
        return std::nullopt;
    }
    // One byte past the limit tells a stream that goes on from one that ends there.
    const std::size_t probe =
        maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
    try {
        std::vector<std::uint8_t> bytes =
            from == ReadFrom::RegularFile ? fs.read(path, probe) : fs.readStream(path, probe);
        // Also catches a file that grew after its size was taken. With a limit of 10 the read asks
        // for 11, and 11 bytes back means too large.
        if (bytes.size() > maxBytes) {
            return std::nullopt;
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        throw UserError(ErrorKind::FileIo, streamReadMessage(path, std::strerror(ENOMEM)));
    }
}

}  // namespace quillfax
