/*
 * Hands FreeType a font from memory or from an open file, chosen by whether file_ is set. For a
 * file, openFace builds a stream record whose descriptor points back to this object, and FreeType
 * then calls readStream for the parts it needs. After the first failed read the callback delivers
 * no more bytes, so a caller must ask throwReadError to learn the real cause of a FreeType error.
 */
#include "exchange/FreeTypeSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <algorithm>

namespace quillfax {

std::vector<std::uint8_t> FreeTypeSource::bytesAt(std::uint64_t offset, std::size_t count) const
{
    const std::uint64_t end = size();
    const std::size_t wanted =
        offset >= end ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, end - offset));
    if (file_ == nullptr) {
        // An offset at or past the end is replaced by 0, since an iterator beyond the end may not
        // even be formed; `wanted` is 0 then, so the result is empty.
        const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(offset >= end ? 0 : offset);
        return {from, from + static_cast<std::ptrdiff_t>(wanted)};
    }
    std::vector<std::uint8_t> bytes(wanted);
    // readAt may deliver fewer bytes than asked for, and the resize drops the unfilled rest.
    bytes.resize(file_->readAt(offset, bytes));
    return bytes;
}

unsigned long FreeTypeSource::readStream(FT_Stream stream, unsigned long offset,
                                         unsigned char* buffer, unsigned long count)
{
    auto* source = static_cast<FreeTypeSource*>(stream->descriptor.pointer);
    if (count == 0) {
        return offset > stream->size ? 1 : 0;  // a seek: non-zero where it fails
    }
    if (source->readError_) {
        return 0;  // the file failed already: nothing read after it counts
    }
    try {
        return source->file_->readAt(offset, std::span(buffer, count));
    } catch (...) {
        source->readError_ = std::current_exception();
    }
    return 0;
}

void FreeTypeSource::StreamFree::operator()(FT_StreamRec_* stream) const { delete stream; }

int FreeTypeSource::openFace(FT_LibraryRec_* library, long index, FT_FaceRec_** face)
{
    if (file_ == nullptr) {
        return FT_New_Memory_Face(library, bytes_.data(), static_cast<FT_Long>(bytes_.size()),
                                  index, face);
    }
    // The vector holds pointers, so a stream keeps its address for its face when later calls make
    // the vector grow.
    FT_StreamRec& stream = *streams_.emplace_back(new FT_StreamRec{});
    stream.size = static_cast<unsigned long>(file_->size());
    stream.descriptor.pointer = this;
    stream.read = readStream;
    stream.close = nullptr;  // the file is ours, closed after the last face
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return FT_Open_Face(library, &args, index, face);
}

void FreeTypeSource::throwReadError() const
{
    if (readError_) {
        std::rethrow_exception(readError_);
    }
}

}  // namespace quillfax
