/*
 * Holds one table of font formats and the small adapters that give each decoder and writer the
 * table's common signature. An import walks the table from the top and calls `read` of the first
 * entry whose `holds` accepts the bytes; the gzip entry unpacks and goes back through importFont,
 * so the content is told afresh from its own bytes. An export looks in the same table by extension
 * and calls `write`. The entry without `holds` takes whatever reaches it, so a new format must
 * stand before it.
 */
#include "exchange/FontFormats.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "exchange/Bdf.h"
#include "exchange/CellFont.h"
#include "exchange/FreeTypeImport.h"
#include "exchange/Gzip.h"
#include "exchange/ImportError.h"
#include "exchange/Psf.h"
#include "exchange/SheetPng.h"
#include "exchange/UnifontHex.h"

namespace quillfax {
namespace {

FontImport readGzip(std::span<const std::uint8_t> file, const std::string& fileName,
                    const ImportOptions& options)
{
    const std::vector<std::uint8_t> data = gunzipWithin(file, kImportMaxFileSize, fileName);
    // Tested here because importFont would say only "it is empty", of a file that has bytes.
    if (data.empty()) {
        throw importError(fileName, "decompressed it is empty");
    }
    // One layer: a gzip inside a gzip would let each layer hold another.
    if (isGzipFile(data)) {
        throw importError(fileName, "it is compressed twice with gzip, as no font is");
    }
    // `data` does not begin as gzip, so importFont cannot choose readGzip again and the recursion
    // stays one level deep.
    return importFont(data, fileName, options);
}

FontImport readSheet(std::span<const std::uint8_t> file, const std::string& fileName,
                     const ImportOptions&)
{
    return {decodeSheetPng(file, fileName), {}};
}

FontImport readPsf(std::span<const std::uint8_t> file, const std::string& fileName,
                   const ImportOptions& options)
{
    return importCellFont(decodePsf(file, fileName), fileName, options);
}

FontImport readUnifontHex(std::span<const std::uint8_t> file, const std::string& fileName,
                          const ImportOptions& options)
{
    return importCellFont(decodeUnifontHex(file, fileName), fileName, options);
}

bool isBdfFile(std::span<const std::uint8_t> file)
{
    constexpr std::string_view kStart = "STARTFONT";
    // The size test must come first: std::equal reads as many bytes of `file` as kStart has,
    // without looking for its end.
    return file.size() >= kStart.size() && std::equal(kStart.begin(), kStart.end(), file.begin());
}

std::vector<std::uint8_t> writeSheet(const Ttipofont1& font, const std::string&,
                                     const ExportOptions&)
{
    return encodeSheetPng(font);
}

// The font's family name in a BDF: the file name without folder and extension.
std::string familyNameOf(const std::string& fontName)
{
    const std::size_t slash = fontName.find_last_of('/');
    std::string base = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // Only the last extension goes: "fonts/a.b.fnt" gives "a.b". A leading dot counts as part of
    // the name, so ".fonts" stays whole.
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

std::vector<std::uint8_t> writeBdfFile(const Ttipofont1& font, const std::string& fontName,
                                       const ExportOptions& options)
{
    const std::string text = writeBdf(font, familyNameOf(fontName), options.inks);
    return {text.begin(), text.end()};
}

// BDF is read by FreeType as the rest is; it stands on its own for its writer.
constexpr FontFormat kFormats[] = {
    {"gzip-compressed font", nullptr, isGzipFile, readGzip, nullptr, true, false},
    {"glyph sheet", "png", isGlyphSheetFile, readSheet, writeSheet, false, false},
    {"console font", nullptr, isPsfFile, readPsf, nullptr, true, false},
    {"Unifont .hex font", nullptr, isUnifontHexFile, readUnifontHex, nullptr, true, false},
    {"BDF", "bdf", isBdfFile, importWithFreeType, writeBdfFile, true, true},
    {"font FreeType reads", nullptr, nullptr, importWithFreeType, nullptr, true, false},
};

}  // namespace

std::span<const FontFormat> fontFormats() { return kFormats; }

const FontFormat& importFormatOf(std::span<const std::uint8_t> file)
{
    for (const FontFormat& format : kFormats) {
        if (format.holds == nullptr || format.holds(file)) {
            return format;
        }
    }
    // The loop has already returned at the last entry, whose `holds` is null.
    return kFormats[std::size(kFormats) - 1];
}

const FontFormat* exportFormatOf(const std::string& fileName)
{
    // Searching for the dot and the slash together keeps a folder's dot from counting: in
    // "out.bdf/font" the slash is found last, so the name has no extension.
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.') {
        return nullptr;
    }
    std::string extension = fileName.substr(dot + 1);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const FontFormat& format : kFormats) {
        if (format.extension != nullptr && extension == format.extension) {
            return &format;
        }
    }
    return nullptr;
}

std::string exportExtensions()
{
    std::vector<std::string> extensions;
    for (const FontFormat& format : kFormats) {
        if (format.extension != nullptr) {
            extensions.push_back(std::string(".") + format.extension);
        }
    }
    // Sorting frees the message from the table's order, which puts png before bdf.
    std::sort(extensions.begin(), extensions.end());
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // Two extensions give ".bdf or .png", three would give ".a, .b or .c"; the first never
        // gets a separator.
        list += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + extensions[i];
    }
    return list;
}

}  // namespace quillfax
