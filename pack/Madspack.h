#pragma once
// MADSPACK 2.0 container: a 176-byte header, then one FAB stream.
//
// Header (little-endian): 0 "MADSPACK 2.0", 12 0x1A, 13 0x00 (these 14 bytes
// are the signature and the only ones compared), 14 u16 1, 16 u8 1, 17 u8 0,
// 18 declared unpacked size (read as signed 32-bit), 22 packed size (u32,
// FAB head included), 26..175 zero. The FAB body starts at file offset 180.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/UserError.h"
#include "pack/Fab.h"

namespace quillfax {

inline constexpr std::size_t kMadspackHeaderSize = 176;
inline constexpr std::size_t kMadspackBodyOffset = 180;
inline constexpr std::array<std::uint8_t, 14> kMadspackSignature = {
    'M', 'A', 'D', 'S', 'P', 'A', 'C', 'K', ' ', '2', '.', '0', 0x1A, 0x00};

// The largest file the reader takes in. The FAB stream of any font is far
// smaller; the limit only keeps a huge or endless file from eating memory.
inline constexpr std::size_t kMadspackMaxFileSize = kMadspackBodyOffset + 2 * kFabOutputCap;

// The unpacked data of a container held in memory (the whole file's bytes).
// Every error is a UserError:
//   - fewer than 176 bytes: ReadPastEnd, "Stream read error: the font file
//     "NAME" is empty." or "... is too short: N bytes, a font file holds at
//     least 176.";
//   - signature mismatch: NotAContainer, fileName + "is NOT a MADSPACK 2.0 file.";
//   - the FAB stream ends before its end marker: ReadPastEnd, "Stream read
//     error: the font file "NAME" is cut short: its packed data ends before
//     its end marker.";
//   - damaged FAB data (a copy before the first byte, more than kFabOutputCap
//     bytes) and a section that decodes to fewer bytes than the declared
//     unpacked size: Damaged, saying what is wrong without a file name (the
//     font-file layer, font/FontFile.h, names the file).
// A declared size of 0 or below gives empty data. Decoded bytes past the
// declared size are dropped. `fileName` is the NAME of the messages.
ByteBuffer unpackContainer(std::span<const std::uint8_t> file, const std::string& fileName);

struct ContainerFile {
    ByteBuffer unpacked;
    std::size_t fileSize = 0;  // the whole file, header included
};

// Reads the container file `fileName` and unpacks it as above. A file larger
// than `maxFileSize` is refused as too large ("The font file "NAME" is too
// large: ...", TooLarge) without being read; no more than that is ever read of it.
// Nothing outside the result changes.
ContainerFile readContainerFile(const std::string& fileName, FileSystem& fs,
                                std::size_t maxFileSize = kMadspackMaxFileSize);
// The bytes of the file `fileName` as readContainerFile reads them, refused
// as too large the same way, not unpacked.
std::vector<std::uint8_t> readContainerBytes(const std::string& fileName, FileSystem& fs,
                                             std::size_t maxFileSize = kMadspackMaxFileSize);
ByteBuffer readContainer(const std::string& fileName, FileSystem& fs,
                         std::size_t maxFileSize = kMadspackMaxFileSize);

// The complete container file for `unpacked` (at least 17 bytes): header and
// literal-only FAB stream. Touches no file.
ByteBuffer buildContainer(std::span<const std::uint8_t> unpacked);

// Writes `unpacked` (at least 17 bytes) as a container to `fileName` by
// saveKeepingBackup (base/SafeSave.h): the previous file becomes NAME.bak, and
// at every moment the name holds the old or the new font. A backup copy is
// made of no file larger than the reader takes. An empty name or fewer than 17
// bytes is std::invalid_argument, before any file is touched. With `held`,
// the save lock (lockForSaving) is already held.
void writeContainer(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                    FileSystem& fs, const std::function<void(const std::string&)>& notice,
                    const SaveLock* held = nullptr);

}  // namespace quillfax
