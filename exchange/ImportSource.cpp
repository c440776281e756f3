#include "exchange/ImportSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "base/UserError.h"
#include "exchange/FontFormats.h"
#include "exchange/FreeTypeImport.h"

namespace quillfax {
namespace {

// Whether importFont of bytes beginning with `start` gives them to FreeType,
// which then reads the open file itself: every format before it in the table
// is told by its first bytes.
bool goesToFreeType(std::span<const std::uint8_t> start)
{
    using ReadBytes =
        FontImport (*)(std::span<const std::uint8_t>, const std::string&, const ImportOptions&);
    return !start.empty() &&
           importFormatOf(start).read == static_cast<ReadBytes>(importWithFreeType);
}

}  // namespace

ImportSource ImportSource::open(const std::string& fileName, FileSystem& fs)
{
    ImportSource source;
    source.fileName_ = fileName;
    const auto size =
        fs.kindOf(fileName) == FileKind::Regular ? fs.fileSize(fileName) : std::nullopt;
    if (size && *size <= kImportMaxFileSize) {
        std::unique_ptr<ReadableFile> file = fs.openToRead(fileName);
        // A file replaced after the look at its size is measured again.
        if (file->size() <= kImportMaxFileSize) {
            source.bytes_.resize(kImportPeekSize);
            source.bytes_.resize(file->readAt(0, source.bytes_));
            source.file_ = std::move(file);
            return source;
        }
    }
    // A stream, or a file too large, which this refuses by its size.
    source.bytes_ = readImportFile(fileName, fs);
    return source;
}

std::span<const std::uint8_t> ImportSource::start() const
{
    return std::span(bytes_).first(std::min(bytes_.size(), kImportPeekSize));
}

std::vector<std::uint8_t> ImportSource::readAll() const
{
    if (!file_) {
        return bytes_;
    }
    try {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file_->size()));
        bytes.resize(file_->readAt(0, bytes));
        return bytes;
    } catch (const std::bad_alloc&) {
        throw UserError(ErrorKind::FileIo, streamReadMessage(fileName_, std::strerror(ENOMEM)));
    }
}

FontImport importFont(const ImportSource& source, const std::string& fileName,
                      const ImportOptions& options)
{
    if (source.inMemory()) {
        return importFont(source.bytesRead(), fileName, options);
    }
    if (goesToFreeType(source.start())) {
        return importWithFreeType(source.file(), fileName, options);
    }
    return importFont(source.readAll(), fileName, options);
}

}  // namespace quillfax
