/*
 * Carries a font between bytes and the font model, leaving the formats themselves to the table of
 * exchange/FontFormats.h. For an import, readImportFile gets the bytes under a size limit and
 * importFont checks the options, picks the format by content and calls its reader. exportFont
 * picks the format by extension and returns the bytes, writing no file itself.
 */
#include "exchange/FontImport.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/BoundedRead.h"
#include "exchange/FontFormats.h"
#include "exchange/ImportError.h"

namespace quillfax {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

UserError tooLargeError(const std::string& fileName)
{
    // Shifting right by 20 turns bytes into MiB: 256u << 20 is shown as 256.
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
    // `*bytes` is an lvalue, so without the move the whole file would be copied.
    return std::move(*bytes);
}

// The signature alone decides, so any PNG goes to the glyph sheet reader and none to FreeType.
bool isGlyphSheetFile(std::span<const std::uint8_t> file)
{
    return file.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin());
}

void checkImportOptions(const ImportOptions& options, const std::string& fileName)
{
    // The chain stops at the first problem, so a message names one option even when several are
    // wrong.
    std::string problem;
    if (options.size && (*options.size < 1 || *options.size > kMaxImportSize)) {
        problem = "the size of " + std::to_string(*options.size) + " pixels is outside 1 to " +
                  std::to_string(kMaxImportSize) + ", the heights a font file holds";
    } else if (options.face && (*options.face < 0 || *options.face > kMaxImportFace)) {
        problem = "the face " + std::to_string(*options.face) + " is outside 0 to " +
                  std::to_string(kMaxImportFace) + ", the faces a font file can number";
    } else if (options.overhang != Overhang::Fit && options.overhang != Overhang::Clip &&
               options.overhang != Overhang::Refuse) {
        // An enum can hold a value cast from any int, so an unknown overhang is shown by its
        // number.
        problem = "the overhang " + std::to_string(static_cast<int>(options.overhang)) +
                  " is none of fit, clip and refuse";
    } else {
        problem = inkMappingProblem(options.inks);
    }
    if (!problem.empty()) {
        throw importError(fileName, problem, ErrorKind::InvalidOption);
    }
}

FontImport importFont(std::span<const std::uint8_t> file, const std::string& fileName,
                      const ImportOptions& options)
{
    checkImportOptions(options, fileName);
    // Content unpacked from gzip passes through here too, though readGzip has already refused it
    // when empty.
    if (file.empty()) {
        throw importError(fileName, "it is empty");
    }
    return importFormatOf(file).read(file, fileName, options);
}

std::vector<std::uint8_t> exportFont(const Ttipofont1& font, const std::string& fontName,
                                     const std::string& fileName, const ExportOptions& options)
{
    const FontFormat* format = exportFormatOf(fileName);
    if (format == nullptr) {
        throw UserError(ErrorKind::InvalidOption, "Cannot export to \"" + fileName +
                                                      "\": the format follows the extension, " +
                                                      exportExtensions());
    }
    // Checked for each format, even the glyph sheet, whose writer ignores the options.
    if (const std::string problem = inkMappingProblem(options.inks); !problem.empty()) {
        throw UserError(ErrorKind::InvalidOption,
                        "Cannot export to \"" + fileName + "\": " + problem);
    }
    // `write` needs no null test while each table entry with an extension has a writer; a new
    // entry must keep to that.
    return format->write(font, fontName, options);
}

}  // namespace quillfax
