#pragma once
// The input of an import as it is read: a regular file stays open and is
// read where it is needed, so that FreeType takes from a large collection only
// the tables and glyphs it uses; a stream (a FIFO, standard input), which
// cannot be read at a position, is read whole up front, as is any file
// whose size cannot be told.
//
// The kinds read in memory (gzip, a glyph sheet PNG, PSF, Unifont .hex) are
// told by their first bytes and read whole, within kImportMaxFileSize as
// before; everything else goes to FreeType on the open file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "exchange/FontImport.h"

namespace quillfax {

// Enough of the start of a file to tell its kind.
inline constexpr std::size_t kImportPeekSize = 64;

class ImportSource {
public:
    // Refused as readImportFile refuses it (missing, larger than
    // kImportMaxFileSize, unreadable), before a byte is read where the size
    // tells.
    static ImportSource open(const std::string& fileName, FileSystem& fs);

    // The first bytes (at most kImportPeekSize), which tell the kind.
    std::span<const std::uint8_t> start() const;

    // True where the whole file was read (a stream).
    bool inMemory() const { return file_ == nullptr; }
    // What was read so far: all of a stream, the start of a file.
    std::span<const std::uint8_t> bytesRead() const { return bytes_; }

    // The whole file, read now where it was not yet. Read errors as the file
    // system gives them.
    std::vector<std::uint8_t> readAll() const;

    ReadableFile& file() const { return *file_; }

private:
    ImportSource() = default;

    std::string fileName_;
    std::unique_ptr<ReadableFile> file_;  // null: a stream, read into bytes_
    std::vector<std::uint8_t> bytes_;     // the stream, or the start of the file
};

// importFont of the source: FreeType reads an open file through a stream;
// every other kind, and a stream, is imported from its bytes.
FontImport importFont(const ImportSource& source, const std::string& fileName,
                      const ImportOptions& options);

}  // namespace quillfax
