#pragma once
// The bytes FreeType reads a font from: a span in memory, or an open file
// that FreeType reads through a stream of its own, so that only the parts it
// touches (the table directory, the glyphs it loads) are read at all.
//
// A read error of the file cannot pass through FreeType: the stream keeps it,
// FreeType sees a failed read, and throwReadError() gives it to the caller.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "base/FileSystem.h"

// FreeType's own types, so that this header needs none of its headers.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_StreamRec_;

namespace quillfax {

class FreeTypeSource {
public:
    explicit FreeTypeSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    explicit FreeTypeSource(ReadableFile& file) : file_(&file) {}
    // The faces FreeType opened point at it.
    FreeTypeSource(const FreeTypeSource&) = delete;
    FreeTypeSource& operator=(const FreeTypeSource&) = delete;

    std::uint64_t size() const { return file_ != nullptr ? file_->size() : bytes_.size(); }

    // The bytes from `offset` on, fewer where the file ends first. A read
    // error throws.
    std::vector<std::uint8_t> bytesAt(std::uint64_t offset, std::size_t count) const;

    // FT_New_Memory_Face or FT_Open_Face on a stream of the file, and its
    // FT_Error; the source must outlive the face.
    int openFace(FT_LibraryRec_* library, long index, FT_FaceRec_** face);

    // Throws the error of a read that failed inside FreeType, if one did.
    void throwReadError() const;

private:
    static unsigned long readStream(FT_StreamRec_* stream, unsigned long offset,
                                    unsigned char* buffer, unsigned long count);

    struct StreamFree {
        void operator()(FT_StreamRec_* stream) const;
    };

    std::span<const std::uint8_t> bytes_;
    ReadableFile* file_ = nullptr;
    std::vector<std::unique_ptr<FT_StreamRec_, StreamFree>> streams_;  // one a face
    std::exception_ptr readError_;
};

}  // namespace quillfax
