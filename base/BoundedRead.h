#pragma once
// Reading a whole file of outside data (an import, a file to pack, a font)
// with a bound that holds before the first byte is read: a regular file is
// refused by its size, a stream is read up to the limit and no further.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/FileSystem.h"

namespace quillfax {

enum class ReadFrom {
    RegularFile,  // FileSystem::read: anything else is refused, the open never waits
    FileOrStream  // FileSystem::readStream: a FIFO, a device, standard input too
};

// The bytes of `path` when it holds at most `maxBytes`; nullopt when it holds
// more (refused by its size before any byte is read where it has one, a
// stream stopped one byte past the limit). The caller says what too large
// means for its file. Open and read errors as the FileSystem gives them;
// memory that cannot be had is UserError(streamReadMessage(path, "Cannot
// allocate memory")), naming the file.
std::optional<std::vector<std::uint8_t>> readAtMost(const std::string& path, std::size_t maxBytes,
                                                    FileSystem& fs, ReadFrom from);

}  // namespace quillfax
