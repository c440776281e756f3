/*
 * Loads an import file within a size limit and sends its bytes to a decoder chosen by their first
 * eight bytes: a PNG signature means a glyph sheet, and anything else goes to FreeType.
 */
#include "exchange/FontImport.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/BoundedRead.h"
#include "exchange/FreeTypeImport.h"
#include "exchange/ImportError.h"
#include "exchange/SheetPng.h"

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
    // An empty optional is taken as the limit having been passed; an empty file is left for
    // importFont to refuse.
    if (!bytes) {
        throw tooLargeError(fileName);
    }
    return std::move(*bytes);
}

bool isGlyphSheetFile(std::span<const std::uint8_t> file)
{
    // The length is tested first because the comparison reads eight bytes from the file.
    return file.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin());
}

FontImport importFont(std::span<const std::uint8_t> file, const std::string& fileName,
                      const ImportOptions& options)
{
    // Refused ahead of the format test, so that the user does not get FreeType's message for a
    // file without content.
    if (file.empty()) {
        throw importError(fileName, "it is empty");
    }
    if (isGlyphSheetFile(file)) {
        return {decodeSheetPng(file, fileName), {}};
    }
    return importWithFreeType(file, fileName, options);
}

}  // namespace quillfax
