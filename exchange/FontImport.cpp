#include "exchange/FontImport.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/BoundedRead.h"
#include "exchange/CellFont.h"
#include "exchange/FreeTypeImport.h"
#include "exchange/Gzip.h"
#include "exchange/ImportError.h"
#include "exchange/Psf.h"
#include "exchange/SheetPng.h"
#include "exchange/UnifontHex.h"

namespace quillfax {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

UserError tooLargeError(const std::string& fileName)
{
    return importError(fileName,
                       "it is larger than " + std::to_string(kImportMaxFileSize >> 20) +
                           " MiB, far more than any font needs",
                       ErrorKind::TooLarge);
}

}  // namespace

std::vector<std::uint8_t> readImportFile(const std::string& fileName, FileSystem& fs)
{
    std::optional<std::vector<std::uint8_t>> bytes =
        readAtMost(fileName, kImportMaxFileSize, fs, ReadFrom::FileOrStream);
    if (!bytes) {
        throw tooLargeError(fileName);
    }
    return std::move(*bytes);
}

bool isGlyphSheetFile(std::span<const std::uint8_t> file)
{
    return file.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin());
}

FontImport importFont(std::span<const std::uint8_t> file, const std::string& fileName,
                      const ImportOptions& options)
{
    if (file.empty()) {
        throw importError(fileName, "it is empty");
    }
    if (isGzipFile(file)) {
        const std::vector<std::uint8_t> data = gunzipWithin(file, kImportMaxFileSize, fileName);
        if (data.empty()) {
            throw importError(fileName, "decompressed it is empty");
        }
        // One layer: a gzip inside a gzip would let each layer hold another.
        if (isGzipFile(data)) {
            throw importError(fileName, "it is compressed twice with gzip, as no font is");
        }
        return importFont(data, fileName, options);
    }
    if (isGlyphSheetFile(file)) {
        return {decodeSheetPng(file, fileName), {}};
    }
    if (isPsfFile(file)) {
        return importCellFont(decodePsf(file, fileName), fileName, options);
    }
    if (isUnifontHexFile(file)) {
        return importCellFont(decodeUnifontHex(file, fileName), fileName, options);
    }
    return importWithFreeType(file, fileName, options);
}

}  // namespace quillfax
