#include "exchange/FreeTypeImport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_MODULE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "charcodes/OemCode.h"
#include "exchange/FreeTypeSource.h"
#include "exchange/ImportError.h"
#include "exchange/ImportResult.h"

namespace quillfax {
namespace {

// FreeType's own texts for its error codes.
struct FreeTypeErrorText {
    int code;
    const char* text;
};

// The table that fterrors.h builds when included again with these defined.
#undef FTERRORS_H_
// FreeType's error header calls this macro once for each error it knows, so each call becomes one
// initialiser of the table: the constant and its text.
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST
// The closing entry has a null text, which the search below has to pass over.
#define FT_ERROR_END_LIST                                                                          \
    FreeTypeErrorText { 0, nullptr }
constexpr FreeTypeErrorText kFreeTypeErrors[] = {
#include FT_ERRORS_H
};

// A code that the table lacks is still reported, by its number.
std::string freeTypeReason(FT_Error error)
{
    for (const FreeTypeErrorText& entry : kFreeTypeErrors) {
        if (entry.text != nullptr && entry.code == error) {
            return entry.text;
        }
    }
    return "FreeType error " + std::to_string(error);
}

// --- memory: FreeType allocates through a budget -----------------------------

// Each block carries its size in front of it, so that the budget knows what a
// free gives back.
struct MemoryBudget {
    // The sum of the sizes asked for by live blocks, without their headers. It never passes the
    // limit, and the subtractions below rely on that.
    std::size_t used = 0;
    // Set by the first refused request and never cleared, so a later failure is still reported as
    // a lack of memory when FreeType gives another code for it.
    bool exceeded = false;
};

// As wide as the strictest alignment, so the pointer handed out after the header is aligned as
// well as the one malloc gave.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

// Returns null on refusal, which FreeType treats as running out of memory. No exception may be
// thrown from here, since the callers are C code.
void* budgetAllocate(FT_Memory memory, long size)
{
    auto* budget = static_cast<MemoryBudget*>(memory->user);
    const auto bytes = static_cast<std::size_t>(size);
    // Comparing with what is left, instead of adding to the sum, cannot overflow. With 100 bytes
    // left, a request for 100 passes and one for 101 is refused.
    if (size <= 0 || bytes > kFreeTypeMemoryLimit - budget->used) {
        budget->exceeded = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(bytes + kBlockHeader));
    if (block == nullptr) {
        budget->exceeded = true;
        return nullptr;
    }
    std::memcpy(block, &bytes, sizeof bytes);
    budget->used += bytes;
    return block + kBlockHeader;
}

void budgetFree(FT_Memory memory, void* data)
{
    // Stepping back over the header is only valid for a pointer that one of these functions gave
    // out, so null has to leave first.
    if (data == nullptr) {
        return;
    }
    auto* budget = static_cast<MemoryBudget*>(memory->user);
    unsigned char* block = static_cast<unsigned char*>(data) - kBlockHeader;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    budget->used -= bytes;
    std::free(block);
}

// The old size that FreeType passes is ignored in favour of the one in the header, so the sum
// always loses what it once gained. On failure the old block stays valid and counted, as realloc's
// callers expect.
void* budgetReallocate(FT_Memory memory, long, long newSize, void* data)
{
    if (data == nullptr) {
        return budgetAllocate(memory, newSize);
    }
    auto* budget = static_cast<MemoryBudget*>(memory->user);
    unsigned char* block = static_cast<unsigned char*>(data) - kBlockHeader;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    const auto wanted = static_cast<std::size_t>(newSize);
    // The block's present size is taken out of the sum first. With 300 bytes used, 100 of them by
    // this block, growth to 150 is tested against the limit less 200.
    if (newSize <= 0 || wanted > kFreeTypeMemoryLimit - (budget->used - bytes)) {
        budget->exceeded = true;
        return nullptr;
    }
    auto* grown = static_cast<unsigned char*>(std::realloc(block, wanted + kBlockHeader));
    if (grown == nullptr) {
        budget->exceeded = true;
        return nullptr;
    }
    // realloc has carried the old header along, so it must be overwritten with the new size or a
    // later free would give back too little.
    std::memcpy(grown, &wanted, sizeof wanted);
    budget->used = budget->used - bytes + wanted;
    return grown + kBlockHeader;
}

// Owns the FreeType library together with the budget it allocates from. It cannot be copied,
// because FreeType keeps the address of the memory record, and that record points to the budget;
// both must stay where they are.
class FreeTypeLibrary {
public:
    explicit FreeTypeLibrary(const std::string& fileName) : fileName_(fileName)
    {
        memory_.user = &budget_;
        memory_.alloc = budgetAllocate;
        memory_.free = budgetFree;
        memory_.realloc = budgetReallocate;
        check(FT_New_Library(&memory_, &library_), "FreeType cannot start");
        // A library made by FT_New_Library has no font drivers yet; without this call no format
        // could be opened.
        FT_Add_Default_Modules(library_);
    }
    ~FreeTypeLibrary()
    {
        if (library_ != nullptr) {
            // Runs before the members are destroyed, so the frees it causes still find the budget.
            FT_Done_Library(library_);
        }
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_Library get() const { return library_; }

    // A FreeType failure as the user hears of it: what failed and FreeType's reason.
    void check(FT_Error error, const std::string& what) const
    {
        if (error == 0) {
            return;
        }
        // The flag is looked at as well as the code, because a refused allocation may surface
        // under another error. Both lead to the same message, which gives the limit in MiB.
        if (budget_.exceeded || error == FT_Err_Out_Of_Memory) {
            throw importError(fileName_,
                              what + ": reading it needs more than " +
                                  std::to_string(kFreeTypeMemoryLimit >> 20) + " MiB of memory",
                              ErrorKind::TooLarge);
        }
        throw importError(fileName_, what + ": " + freeTypeReason(error));
    }

private:
    // A reference, so the caller's string must outlive this object.
    const std::string& fileName_;
    MemoryBudget budget_;
    FT_MemoryRec_ memory_{};
    FT_Library library_ = nullptr;
};

// Lets a unique_ptr close the face on every way out, including when an import error is thrown.
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// Every format the import reads, for the message of a file it cannot read.
constexpr const char* kImportFormats =
    "BDF, PCF, PSF, Unifont .hex, .FON, .FNT, TrueType, OpenType, Type 1, WOFF, WOFF2 or "
    ".dfont, any of them also gzip-compressed";

// Whether the file begins as a font of a kind FreeType reads does: one that
// FreeType then refuses is damaged or cut short, not of another kind.
bool beginsAsAFont(std::span<const std::uint8_t> file)
{
    constexpr std::string_view kStarts[] = {
        "STARTFONT",  // BDF
        "\x01"
        "fcp",       // PCF
        "\x1F\x8B",  // gzip-compressed (PCF, BDF)
        "MZ",        // .FON
        std::string_view("\0\x01\0\0", 4),
        "OTTO",
        "true",
        "typ1",
        "ttcf",
        "wOFF",
        "wOF2",
        "%!PS-AdobeFont",  // Type 1
        "%!FontType1",
        "\x80\x01",                         // Type 1, .pfb
        std::string_view("\0\0\x01\0", 4),  // .dfont
    };
    const std::string_view start(reinterpret_cast<const char*>(file.data()),
                                 std::min<std::size_t>(file.size(), 16));
    return std::any_of(std::begin(kStarts), std::end(kStarts),
                       [&](std::string_view s) { return start.substr(0, s.size()) == s; });
}

// `index` is FreeType's: the face in its low 16 bits, a named instance above.
Face openFace(const FreeTypeLibrary& library, FreeTypeSource& file, long index,
              const std::string& fileName)
{
    FT_Face face = nullptr;
    const FT_Error error = file.openFace(library.get(), index, &face);
    file.throwReadError();
    if (error != 0 && error != FT_Err_Out_Of_Memory && index == 0 &&
        !beginsAsAFont(file.bytesAt(0, 16))) {
        throw importError(fileName, std::string("FreeType cannot read it as a font (") +
                                        kImportFormats +
                                        "), nor is it a glyph sheet PNG: " + freeTypeReason(error));
    }
    // FreeType knew the kind, and found the file wrong for it.
    library.check(error, index == 0 ? std::string("FreeType finds it damaged or cut short")
                                    : "FreeType finds its face " + std::to_string(index & 0xFFFF) +
                                          " damaged or cut short");
    return Face(face);
}

// --- damage that FreeType passes over ----------------------------------------

std::uint32_t bigEndian32(std::span<const std::uint8_t> file, std::size_t at)
{
    return static_cast<std::uint32_t>(file[at]) << 24 |
           static_cast<std::uint32_t>(file[at + 1]) << 16 |
           static_cast<std::uint32_t>(file[at + 2]) << 8 | file[at + 3];
}

// FreeType leaves out, without a word, a table of a TrueType or OpenType font
// that runs past the end of the file: a file cut in half then reads as a font
// without its glyphs. The table directory of the face tells.
void checkTablesWithinTheFile(const FreeTypeSource& source, long face, const std::string& fileName)
{
    const auto damaged = [&](const std::string& what) {
        return importError(fileName, "it is damaged or cut short: " + what);
    };
    const std::uint64_t size = source.size();
    if (size < 12) {
        return;
    }
    const std::vector<std::uint8_t> header = source.bytesAt(0, 12);
    if (header.size() < 12) {
        return;  // the file shrank: FreeType finds it cut short
    }
    std::uint64_t directory = 0;
    if (bigEndian32(header, 0) == 0x74746366) {  // 'ttcf'
        if (static_cast<std::uint64_t>(face) >= bigEndian32(header, 8)) {
            return;  // a face it does not have, which the import names
        }
        const std::uint64_t entry = 12 + 4 * static_cast<std::uint64_t>(face);
        const std::vector<std::uint8_t> offset = source.bytesAt(entry, 4);
        if (entry + 4 > size || offset.size() < 4) {
            throw damaged("its list of faces runs past the end of the file");
        }
        directory = bigEndian32(offset, 0);
    } else {
        const std::uint32_t version = bigEndian32(header, 0);
        if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) {
            return;  // not a bare TrueType or OpenType font ('OTTO', 'true')
        }
    }
    const std::vector<std::uint8_t> start = source.bytesAt(directory, 12);
    if (directory + 12 > size || start.size() < 12) {
        throw damaged("the table directory of face " + std::to_string(face) +
                      " lies past the end of the file");
    }
    const std::size_t tables = static_cast<std::size_t>(start[4]) << 8 | start[5];
    const std::vector<std::uint8_t> records = source.bytesAt(directory + 12, 16 * tables);
    if (directory + 12 + 16 * tables > size || records.size() < 16 * tables) {
        throw damaged("its table directory runs past the end of the file");
    }
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t record = 16 * t;
        const std::uint64_t end =
            std::uint64_t{bigEndian32(records, record + 8)} + bigEndian32(records, record + 12);
        if (end > size) {
            const std::string tag(records.begin() + static_cast<std::ptrdiff_t>(record),
                                  records.begin() + static_cast<std::ptrdiff_t>(record) + 4);
            throw damaged("its table " + tag + " runs to byte " + std::to_string(end) +
                          ", past the end of the file at byte " + std::to_string(size));
        }
    }
}

// --- faces and instances -----------------------------------------------------

// "Noto Sans CJK JP", "DejaVu Sans Bold": the family, and the style where it
// is not the regular one.
std::string faceName(FT_Face face)
{
    std::string name = face->family_name != nullptr ? face->family_name : "(no name)";
    const std::string_view style = face->style_name != nullptr ? face->style_name : "";
    if (!style.empty() && style != "Regular" && style != "Book" && style != "Normal") {
        name += " " + std::string(style);
    }
    return name;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// --- sizes ----------------------------------------------------------------

struct Strike {
    long face = 0;
    int strike = 0;
    int pixels = 0;  // FreeType's y_ppem, rounded: the size the options name
    int height = 0;  // the cell, which the size also names where no strike has that size
};

// Far more faces than a font file of one family has (a .FON holds one a size).
constexpr long kMostFaces = 256;

std::vector<Strike> strikesOf(const FreeTypeLibrary& library, FreeTypeSource& file,
                              const Face& first, std::optional<long> only,
                              const std::string& fileName)
{
    std::vector<Strike> strikes;
    for (long index = 0; index < first->num_faces; ++index) {
        if (only && *only != index) {
            continue;
        }
        const Face face = index == 0 ? nullptr : openFace(library, file, index, fileName);
        const FT_Face current = index == 0 ? first.get() : face.get();
        for (int s = 0; s < current->num_fixed_sizes; ++s) {
            const FT_Bitmap_Size& size = current->available_sizes[s];
            strikes.push_back({index, s, static_cast<int>((size.y_ppem + 32) >> 6), size.height});
        }
    }
    return strikes;
}

// The sizes of the strikes, each once, from the smallest: "12 (cell 14 high)".
std::vector<std::string> sizesOf(std::vector<Strike> strikes)
{
    std::sort(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) {
        return std::pair(a.pixels, a.height) < std::pair(b.pixels, b.height);
    });
    std::vector<std::string> sizes;
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        if (i > 0 && strikes[i].pixels == strikes[i - 1].pixels &&
            strikes[i].height == strikes[i - 1].height) {
            continue;
        }
        sizes.push_back(std::to_string(strikes[i].pixels) + " (cell " +
                        std::to_string(strikes[i].height) + " high)");
    }
    return sizes;
}

// The face and strike that the options pick from a bitmap font.
Strike pickStrike(const std::vector<Strike>& strikes, const ImportOptions& options,
                  const std::string& fileName)
{
    if (strikes.empty()) {
        throw importError(fileName, "it holds neither outlines nor bitmaps");
    }
    const std::vector<std::string> sizes = sizesOf(strikes);
    if (options.size) {
        auto match = std::find_if(strikes.begin(), strikes.end(),
                                  [&](const Strike& s) { return s.pixels == *options.size; });
        if (match == strikes.end()) {
            match = std::find_if(strikes.begin(), strikes.end(),
                                 [&](const Strike& s) { return s.height == *options.size; });
        }
        if (match == strikes.end()) {
            throw importError(fileName,
                              "it has no size of " + std::to_string(*options.size) + " pixels; " +
                                  (sizes.size() == 1 ? "its size is " : "its sizes are ") +
                                  listOf(sizes) + "; " + options.names.size + " picks one");
        }
        return *match;
    }
    // Faces of one size (a regular and a bold one) leave the first.
    if (sizes.size() > 1) {
        throw importError(fileName, "it holds " + std::to_string(sizes.size()) + " sizes, " +
                                        listOf(sizes) + "; pick one with " + options.names.size);
    }
    return strikes.front();
}

// --- character codes --------------------------------------------------------

enum class Codes {
    Unicode,      // code c takes the glyph of the Unicode character of byte c in Windows-1252
    Symbol,       // a symbol font's Unicode charmap: its bytes at U+F000
    OwnEncoding,  // code c takes the glyph the font encodes as c
};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter and leaves digits as they are,
    // which suits names made of letters and digits such as the charset registry.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// True when the selected map has no character past U+00FF, which no text
// font of any script lacks.
bool unicodeMapEndsAtLatin1(FT_Face face)
{
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
         c = FT_Get_Next_Char(face, c, &index)) {
        if (c > 0xFF) {
            return false;
        }
    }
    return true;
}

// Picks the charmap to look codes up in and tells how codes map to it.
Codes selectCodes(FT_Face face, const std::string& fileName)
{
    const std::string_view format = FT_Get_Font_Format(face) ? FT_Get_Font_Format(face) : "";
    if (format == "BDF" || format == "PCF" || format == "Windows FNT") {
        // These drivers give one charmap of the font's own codes, marked
        // Unicode for an ISO8859-1 font too; the charset property tells.
        if (face->num_charmaps < 1) {
            throw importError(fileName, "it has no character codes");
        }
        FT_Set_Charmap(face, face->charmaps[0]);
        const char* encoding = nullptr;
        const char* registry = nullptr;
        if (format != "Windows FNT" && FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 &&
            registry != nullptr && equalsIgnoringCase(registry, "ISO10646")) {
            return Codes::Unicode;
        }
        return Codes::OwnEncoding;
    }
    // A symbol font's own encoding: FreeType's Unicode map of a Type 1 font
    // is made from glyph names, which a symbol font's are not, and the
    // OpenType version of such a font lays that encoding on U+0000 to U+00FF,
    // where Windows-1252 would miss its code 128.
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding != FT_ENCODING_ADOBE_CUSTOM) {
            continue;
        }
        if (!FT_IS_SFNT(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
            FT_Set_Charmap(face, face->charmaps[i]);
            return Codes::OwnEncoding;
        }
        if (unicodeMapEndsAtLatin1(face)) {
            return Codes::OwnEncoding;  // code c at U+00cc of the selected map
        }
    }
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
        return Codes::Symbol;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        return Codes::Unicode;
    }
    if (face->num_charmaps < 1) {
        throw importError(fileName, "it has no character codes");
    }
    FT_Set_Charmap(face, face->charmaps[0]);
    return Codes::OwnEncoding;
}

// The glyph of `code` in the selected charmap, 0 when there is none.
FT_UInt glyphIndexOf(FT_Face face, int code, Codes codes)
{
    const auto byte = static_cast<std::uint8_t>(code);
    switch (codes) {
    case Codes::Unicode: return FT_Get_Char_Index(face, ansiToUnicode(byte));
    case Codes::Symbol: {
        // Symbol maps keep the bytes at U+F000 and up, some at the bytes themselves.
        const FT_UInt index = FT_Get_Char_Index(face, 0xF000u + byte);
        return index != 0 ? index : FT_Get_Char_Index(face, byte);
    }
    case Codes::OwnEncoding: break;
    }
    return FT_Get_Char_Index(face, byte);
}

// `code 102 ("f")`, the character shown where it is printable.
std::string glyphName(int code)
{
    std::string name = "code " + std::to_string(code);
    // Codes up to 32 and 127 have nothing visible to show, so they go by number alone.
    if (code > 32 && code != 127) {
        name += " (\"" + ansiTextToUtf8(std::string(1, static_cast<char>(code))) + "\")";
    }
    return name;
}

// --- pixels -----------------------------------------------------------------

// Rows and columns of a bitmap: all of it, or the part that a cell cuts out.
struct BitmapPart {
    std::size_t firstRow = 0;
    std::size_t rows = 0;
    std::size_t firstColumn = 0;
    std::size_t columns = 0;
};

// The bitmap in FreeType's slot (or the part of it) as pixel values: coverage
// quantised to the levels of 3, each level given its ink.
std::vector<std::uint8_t> pixelsOf(const FT_Bitmap& bitmap, const InkMapping& inks,
                                   const std::string& fileName, const std::string& glyph,
                                   std::optional<BitmapPart> only = std::nullopt)
{
    unsigned bits = 0;
    unsigned max = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        bits = 1;
        max = 1;
        break;
    case FT_PIXEL_MODE_GRAY2:
        bits = 2;
        max = 3;
        break;
    case FT_PIXEL_MODE_GRAY4:
        bits = 4;
        max = 15;
        break;
    case FT_PIXEL_MODE_GRAY:
        bits = 8;
        max = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
        break;
    default:
        throw importError(fileName, glyph + " is a colour picture, which a font file cannot hold");
    }
    const BitmapPart part = only.value_or(BitmapPart{0, bitmap.rows, 0, bitmap.width});
    const std::size_t width = part.columns;
    const std::size_t rows = part.rows;
    const std::size_t stride =
        static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    std::vector<std::uint8_t> pixels(width * rows, 0);
    // A glyph whose bitmap data is missing from the file has a size but no buffer.
    if (bitmap.buffer == nullptr) {
        return pixels;
    }
    if (stride * 8 < static_cast<std::size_t>(bitmap.width) * bits) {
        throw importError(fileName, "FreeType gave " + glyph + " a bitmap narrower than its width");
    }
    for (std::size_t r = 0; r < rows; ++r) {
        // A negative pitch keeps the rows from the bottom up.
        const std::size_t inBitmap = part.firstRow + r;
        const std::size_t stored = bitmap.pitch < 0 ? bitmap.rows - 1 - inBitmap : inBitmap;
        const unsigned char* row = bitmap.buffer + stored * stride;
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t bit = (part.firstColumn + c) * bits;
            const unsigned value = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
            pixels[r * width + c] = inkOfLevel(inks, coverageLevel(std::min(value, max), max));
        }
    }
    return pixels;
}

// FreeType gives these lengths in 64ths of a pixel. Adding 32 rounds to the nearest: 650 gives 10
// and 672, which is 10.5, gives 11.
int pixelsOf26Dot6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Rounds up to whole pixels: 640 is exactly 10 and stays so, while 641 gives 11.
int ceilingOf26Dot6(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

constexpr long long kMaxCell = 255;

// "13, 32 and 65 to 90".
// A glyph's pixels before they are made: columns from its origin, rows from the
// baseline up, edges between pixels.
struct PixelBox {
    long long left = 0;
    long long right = 0;
    long long bottom = 0;
    long long top = 0;
    long long area() const { return (right - left) * (top - bottom); }
};

long long floorOf26Dot6(FT_Pos value) { return static_cast<long long>(value) >> 6; }
long long ceilOf26Dot6(FT_Pos value) { return (static_cast<long long>(value) + 63) >> 6; }

// --- the import -----------------------------------------------------------

class FreeTypeImporter {
public:
    FreeTypeImporter(FreeTypeSource& file, const std::string& fileName,
                     const ImportOptions& options)
        : file_(file), fileName_(fileName), options_(options), library_(fileName)
    {
    }

    FontImport run()
    {
        // Before FreeType, which refuses a font missing its tables as of no known kind.
        checkTablesWithinTheFile(file_, options_.face.value_or(0), fileName_);
        Face face = openFace(library_, file_, 0, fileName_);
        const long faces = face->num_faces;
        if (faces > kMostFaces) {
            throw importError(fileName_, "it holds " + std::to_string(faces) +
                                             " faces; more than " + std::to_string(kMostFaces) +
                                             " are not looked through");
        }
        if (options_.face && (*options_.face < 0 || *options_.face >= faces)) {
            throw importError(fileName_, "it has no face " + std::to_string(*options_.face) + "; " +
                                             facesOf(face));
        }
        long faceIndex = options_.face.value_or(0);
        if (faceIndex != 0) {
            face = openFace(library_, file_, faceIndex, fileName_);
        }
        if (FT_IS_SCALABLE(face.get())) {
            face = pickInstance(std::move(face), faceIndex);
            setOutlineSize(face.get());
            outline_ = true;
            if (faces > 1 && !options_.face) {
                tellFace(face.get(), faceIndex, faces);
            }
        } else {
            if (!options_.instance.empty()) {
                throw importError(fileName_, "it has no instance \"" + options_.instance +
                                                 "\"; it is not a variable font");
            }
            const std::vector<Strike> strikes =
                strikesOf(library_, file_, face, options_.face, fileName_);
            const Strike strike = pickStrike(strikes, options_, fileName_);
            if (strike.face != faceIndex) {
                faceIndex = strike.face;
                face = openFace(library_, file_, faceIndex, fileName_);
            }
            library_.check(FT_Select_Size(face.get(), strike.strike),
                           "FreeType cannot pick its size");
            const auto sameSize = [&](const Strike& s) {
                return s.pixels == strike.pixels && s.height == strike.height;
            };
            std::vector<long> facesOfTheSize;
            for (const Strike& s : strikes) {
                if (sameSize(s) && (facesOfTheSize.empty() || facesOfTheSize.back() != s.face)) {
                    facesOfTheSize.push_back(s.face);
                }
            }
            if (!options_.face && facesOfTheSize.size() > 1) {
                tellFace(face.get(), faceIndex, faces);
            }
        }
        glyf_ = std::string_view(FT_Get_Font_Format(face.get()) != nullptr
                                     ? FT_Get_Font_Format(face.get())
                                     : "") == "TrueType" &&
                FT_IS_SCALABLE(face.get());
        const Codes codes = selectCodes(face.get(), fileName_);

        const FT_Size_Metrics& metrics = face->size->metrics;
        metrics_ = {ceilingOf26Dot6(metrics.ascender), ceilingOf26Dot6(-metrics.descender)};
        refuseTallCells();

        std::vector<SourceGlyph> glyphs;
        int missing = 0;
        for (int code = 1; code <= kGlyphSlots; ++code) {
            const FT_UInt index = glyphIndexOf(face.get(), code, codes);
            if (index == 0) {
                ++missing;
                continue;
            }
            if (std::optional<SourceGlyph> glyph = loadGlyph(face.get(), index, code)) {
                glyphs.push_back(std::move(*glyph));
            }
        }
        if (glyphs.empty()) {
            throw importError(fileName_, unreadable_.empty()
                                             ? "it has no glyph for any of the codes 1 to 128"
                                             : "FreeType cannot read any of its glyphs of the "
                                               "codes 1 to 128: " +
                                                   firstFew(unreadable_));
        }
        Placement placement =
            placeGlyphs(glyphs, metrics_, options_.overhang, fileName_, options_.names);
        refuseBlank(placement.font, glyphs);
        return finish(std::move(placement), glyphs, missing);
    }

private:
    // "it holds 3 faces: 0 DejaVu Sans, 1 DejaVu Serif and 2 DejaVu Sans Mono".
    std::string facesOf(const Face& first) const
    {
        std::vector<std::string> names;
        for (long index = 0; index < first->num_faces; ++index) {
            const Face face = index == 0 ? nullptr : openFace(library_, file_, index, fileName_);
            names.push_back(std::to_string(index) + " " +
                            faceName(index == 0 ? first.get() : face.get()));
        }
        return "it holds " + std::to_string(names.size()) +
               (names.size() == 1 ? " face: " : " faces: ") + listOf(names);
    }

    void tellFace(FT_Face face, long index, long faces)
    {
        choices_.push_back("using face " + std::to_string(index) + " of " + std::to_string(faces) +
                           ", " + faceName(face) + "; " + options_.names.face + " picks another");
    }

    // The named instance the options pick of a variable font, or its default.
    Face pickInstance(Face face, long faceIndex)
    {
        const long count = face->style_flags >> 16;
        if (count == 0) {
            if (!options_.instance.empty()) {
                throw importError(fileName_, "it has no instance \"" + options_.instance +
                                                 "\"; it is not a variable font");
            }
            return face;
        }
        std::vector<std::string> names;
        for (long i = 1; i <= count; ++i) {
            Face instance = openFace(library_, file_, i << 16 | faceIndex, fileName_);
            const std::string name = instance->style_name != nullptr ? instance->style_name : "";
            if (!options_.instance.empty() && sameIgnoringCase(name, options_.instance)) {
                return instance;
            }
            names.push_back(name);
        }
        if (!options_.instance.empty()) {
            throw importError(fileName_, "it has no instance \"" + options_.instance +
                                             "\"; its named instances are " + listOf(names));
        }
        choices_.push_back("using the default instance of " + faceName(face.get()) + "; it has " +
                           std::to_string(count) + " named instances, " + listOf(names) + "; " +
                           options_.names.instance + " picks another");
        return face;
    }

    void setOutlineSize(FT_Face face) const
    {
        if (!options_.size) {
            throw importError(fileName_, "it is an outline font; give the pixel size to render "
                                         "it at with " +
                                             options_.names.size);
        }
        library_.check(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(*options_.size)),
                       "FreeType cannot render it at " + std::to_string(*options_.size) +
                           " pixels");
    }

    // A cell of ascent + descent rows too high for a font file, before any glyph is made.
    void refuseTallCells() const
    {
        const long long height = static_cast<long long>(metrics_.ascent) + metrics_.descent;
        if (height > kMaxCell) {
            throw importError(fileName_,
                              "the font would be " + std::to_string(height) + " pixels high (" +
                                  std::to_string(metrics_.ascent) + " above the baseline, " +
                                  std::to_string(metrics_.descent) +
                                  " below); a font file holds heights of 0 to 255",
                              ErrorKind::TooLarge);
        }
    }

    // The references a composite glyph makes in all, through every level,
    // counted from its records alone (FT_LOAD_NO_RECURSE): more than
    // kMostGlyphReferences, or a glyph that contains itself, gives nullopt.
    std::optional<long long> referencesOf(FT_Face face, FT_UInt root)
    {
        constexpr long long kTooMany = kMostGlyphReferences + 1;
        struct Visit {
            FT_UInt glyph;
            std::vector<FT_UInt> parts;
            std::size_t next = 0;
            long long sum = 0;
        };
        std::vector<Visit> stack;
        std::vector<FT_UInt> onStack;
        const auto enter = [&](FT_UInt glyph) -> bool {
            if (std::find(onStack.begin(), onStack.end(), glyph) != onStack.end()) {
                return false;  // it contains itself
            }
            Visit visit{glyph, {}};
            if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_RECURSE | FT_LOAD_NO_SCALE) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE) {
                for (FT_UInt i = 0; i < face->glyph->num_subglyphs; ++i) {
                    FT_Int part = 0;
                    FT_UInt flags = 0;
                    FT_Int arg1 = 0;
                    FT_Int arg2 = 0;
                    FT_Matrix matrix{};
                    if (FT_Get_SubGlyph_Info(face->glyph, i, &part, &flags, &arg1, &arg2,
                                             &matrix) == 0) {
                        visit.parts.push_back(static_cast<FT_UInt>(part));
                    }
                }
            }
            stack.push_back(std::move(visit));
            onStack.push_back(glyph);
            return true;
        };
        if (const auto known = references_.find(root); known != references_.end()) {
            return known->second < kTooMany ? std::optional(known->second) : std::nullopt;
        }
        enter(root);
        while (!stack.empty()) {
            Visit& top = stack.back();
            if (top.next < top.parts.size() && top.sum < kTooMany) {
                const FT_UInt part = top.parts[top.next++];
                top.sum += 1;
                if (const auto known = references_.find(part); known != references_.end()) {
                    top.sum += known->second;
                } else if (!enter(part)) {
                    top.sum = kTooMany;
                }
                continue;
            }
            const long long sum = std::min(top.sum, kTooMany);
            references_[top.glyph] = sum;
            stack.pop_back();
            onStack.pop_back();
            if (!stack.empty()) {
                stack.back().sum += sum;
            }
        }
        const long long total = references_[root];
        return total < kTooMany ? std::optional(total) : std::nullopt;
    }

    // The glyph, or nullopt when FreeType cannot load it (noted, so that the
    // rest of the font still comes in); running out of memory ends the import.
    std::optional<SourceGlyph> loadGlyph(FT_Face face, FT_UInt index, int code)
    {
        SourceGlyph glyph;
        glyph.code = code;
        glyph.name = glyphName(code);
        if (glyf_ && !referencesOf(face, index)) {
            unreadable_.push_back(glyph.name + " (a composite of more than " +
                                  std::to_string(kMostGlyphReferences) + " glyph references)");
            return std::nullopt;
        }
        const FT_Int32 flags = outline_ && options_.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
        FT_Error error = FT_Load_Glyph(face, index, flags);
        FT_GlyphSlot slot = face->glyph;
        if (error == FT_Err_Out_Of_Memory) {
            library_.check(error, "FreeType cannot load " + glyph.name);
        }
        if (error != 0) {
            unreadable_.push_back(glyph.name + " (" + freeTypeReason(error) + ")");
            return std::nullopt;
        }
        glyph.advance = pixelsOf26Dot6(slot->advance.x);
        const PixelBox box = boxOf(slot);
        const bool huge = box.area() > kMostRenderedPixels;
        if (huge) {
            refuseUnrendered(glyph, box);
        }
        if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(slot->bitmap.width);
            glyph.rows = static_cast<int>(slot->bitmap.rows);
            if (huge) {
                cropToCell(slot->bitmap, glyph);
                return glyph;
            }
            glyph.pixels = pixelsOf(slot->bitmap, options_.inks, fileName_, glyph.name);
            return glyph;
        }
        if (huge) {
            renderIntoCell(slot, glyph);
            return glyph;
        }
        error = FT_Render_Glyph(slot, options_.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
        if (error == FT_Err_Out_Of_Memory) {
            library_.check(error, "FreeType cannot load " + glyph.name);
        }
        if (error != 0) {
            unreadable_.push_back(glyph.name + " (" + freeTypeReason(error) + ")");
            return std::nullopt;
        }
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        glyph.pixels = pixelsOf(slot->bitmap, options_.inks, fileName_, glyph.name);
        return glyph;
    }

    // Where the pixels of the loaded glyph can lie: an outline's exact bounds
    // rounded outwards, a bitmap's own size.
    static PixelBox boxOf(FT_GlyphSlot slot)
    {
        if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
            return {slot->bitmap_left,
                    slot->bitmap_left + static_cast<long long>(slot->bitmap.width),
                    slot->bitmap_top - static_cast<long long>(slot->bitmap.rows), slot->bitmap_top};
        }
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
            return {};
        }
        FT_BBox bounds{};
        FT_Outline_Get_BBox(&slot->outline, &bounds);
        return {floorOf26Dot6(bounds.xMin), ceilOf26Dot6(bounds.xMax), floorOf26Dot6(bounds.yMin),
                ceilOf26Dot6(bounds.yMax)};
    }

    // A glyph too large to render whole that cannot fit a font file under the
    // overhang rule (Fit: a dimension past 512 pixels is far past 255; Refuse:
    // it reaches far out of its cell) is refused before a pixel is made.
    void refuseUnrendered(const SourceGlyph& glyph, const PixelBox& box) const
    {
        const long long cellHeight = static_cast<long long>(metrics_.ascent) + metrics_.descent;
        switch (options_.overhang) {
        case Overhang::Clip:
            if (glyph.advance > kMaxCell) {
                break;  // refused below, as any cell that wide
            }
            return;
        case Overhang::Refuse:
            throw importError(
                fileName_,
                glyph.name + " has ink outside the cell of " + std::to_string(glyph.advance) +
                    " x " + std::to_string(cellHeight) +
                    " pixels (advance x ascent + descent): its outline reaches " +
                    std::to_string(box.right - box.left) + " x " +
                    std::to_string(box.top - box.bottom) + " pixels; " + options_.names.fit +
                    " keeps it, " + options_.names.clip + " cuts it",
                ErrorKind::TooLarge);
        case Overhang::Fit: break;
        }
        const long long width =
            options_.overhang == Overhang::Fit
                ? std::max<long long>(box.right, glyph.advance) - std::min<long long>(box.left, 0)
                : glyph.advance;
        if (width > kMaxCell) {
            throw importError(fileName_,
                              glyph.name + " would be " + std::to_string(width) +
                                  " pixels wide; a font file holds widths of 0 to 255",
                              ErrorKind::TooLarge);
        }
        const long long above = std::max<long long>(metrics_.ascent, box.top);
        const long long below = std::max<long long>(metrics_.descent, -box.bottom);
        throw importError(fileName_,
                          "the font would be " + std::to_string(above + below) + " pixels high (" +
                              std::to_string(above) + " above the baseline, " +
                              std::to_string(below) + " below) to keep the ink of " + glyph.name +
                              "; a font file holds heights of 0 to 255",
                          ErrorKind::TooLarge);
    }

    // Clip: the outline rendered into its cell alone, advance x (ascent +
    // descent); what lies outside is cut without being made.
    void renderIntoCell(FT_GlyphSlot slot, SourceGlyph& glyph)
    {
        const int width = glyph.advance;
        const int rows = metrics_.ascent + metrics_.descent;
        const bool mono = options_.mono;
        const int pitch = mono ? (width + 7) / 8 : width;
        std::vector<unsigned char> buffer(
            static_cast<std::size_t>(pitch) * static_cast<std::size_t>(rows), 0);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(rows);
        bitmap.width = static_cast<unsigned>(width);
        bitmap.pitch = pitch;
        bitmap.buffer = buffer.empty() ? nullptr : buffer.data();
        bitmap.num_grays = mono ? 2 : 256;
        bitmap.pixel_mode = mono ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY;
        // The cell's bottom-left corner to the origin.
        FT_Outline_Translate(&slot->outline, 0, static_cast<FT_Pos>(metrics_.descent) * 64);
        if (width > 0 && rows > 0) {
            library_.check(FT_Outline_Get_Bitmap(library_.get(), &slot->outline, &bitmap),
                           "FreeType cannot render " + glyph.name);
        }
        glyph.left = 0;
        glyph.top = metrics_.ascent;
        glyph.width = width;
        glyph.rows = rows;
        glyph.pixels = width > 0 && rows > 0
                           ? pixelsOf(bitmap, options_.inks, fileName_, glyph.name)
                           : std::vector<std::uint8_t>{};
        cutUnmade_.push_back(glyph.code);
    }

    // Clip: of a bitmap far larger than its cell, only the part in the cell
    // becomes pixels.
    void cropToCell(const FT_Bitmap& bitmap, SourceGlyph& glyph)
    {
        const auto within = [](long long from, long long to, long long size) {
            return std::pair(std::clamp<long long>(from, 0, size),
                             std::clamp<long long>(to, 0, size));
        };
        // Columns left + c in [0, advance); rows at heights top - 1 - r in [-descent, ascent).
        const auto [firstColumn, endColumn] =
            within(-glyph.left, glyph.advance - glyph.left, glyph.width);
        const auto [firstRow, endRow] =
            within(static_cast<long long>(glyph.top) - metrics_.ascent,
                   static_cast<long long>(glyph.top) + metrics_.descent, glyph.rows);
        const BitmapPart part{static_cast<std::size_t>(firstRow),
                              static_cast<std::size_t>(endRow - firstRow),
                              static_cast<std::size_t>(firstColumn),
                              static_cast<std::size_t>(endColumn - firstColumn)};
        glyph.pixels = pixelsOf(bitmap, options_.inks, fileName_, glyph.name, part);
        glyph.left += static_cast<int>(firstColumn);
        glyph.top -= static_cast<int>(firstRow);
        glyph.width = static_cast<int>(part.columns);
        glyph.rows = static_cast<int>(part.rows);
        cutUnmade_.push_back(glyph.code);
    }

    void refuseBlank(const Ttipofont1& font, const std::vector<SourceGlyph>& glyphs) const
    {
        std::vector<int> codes;
        for (const SourceGlyph& glyph : glyphs) {
            codes.push_back(glyph.code);
        }
        refuseBlankResult(font, std::move(codes), fileName_);
    }

    FontImport finish(Placement placement, const std::vector<SourceGlyph>& glyphs,
                      int missing) const
    {
        FontImport result;
        result.choices = choices_;
        if (missing > 0) {
            result.notices.push_back(absentCodesNotice(missing, fileName_));
        }
        if (!unreadable_.empty()) {
            result.notices.push_back("FreeType cannot read " +
                                     countOf(unreadable_.size(), "glyph") + " of \"" + fileName_ +
                                     "\", which " + (unreadable_.size() == 1 ? "stays" : "stay") +
                                     " absent: " + firstFew(unreadable_));
        }
        if (!placement.widened.empty()) {
            result.notices.push_back("widened " + countOf(placement.widened.size(), "glyph") +
                                     " to keep ink left of the origin or past the advance: " +
                                     firstFew(placement.widened));
        }
        const int sourceHeight = metrics_.ascent + metrics_.descent;
        if (placement.font.height > sourceHeight && !placement.tallestInk.empty()) {
            result.notices.push_back(
                "the font is " + std::to_string(static_cast<int>(placement.font.height)) +
                " pixels high, " + std::to_string(placement.font.height - sourceHeight) +
                " more than its ascent + descent, to keep the ink of " + placement.tallestInk +
                " and others");
        }
        // Glyphs cut before they were rendered join those cut after, in code order.
        std::vector<std::string> clipped;
        for (const SourceGlyph& glyph : glyphs) {
            if (std::find(cutUnmade_.begin(), cutUnmade_.end(), glyph.code) != cutUnmade_.end() ||
                std::find(placement.clipped.begin(), placement.clipped.end(), glyph.name) !=
                    placement.clipped.end()) {
                clipped.push_back(glyph.name);
            }
        }
        if (!clipped.empty()) {
            // Ink never rendered cannot be counted.
            result.notices.push_back(
                cutUnmade_.empty()
                    ? "cut " + countOf(static_cast<std::size_t>(placement.clippedPixels), "pixel") +
                          " of ink outside the cells of " + countOf(clipped.size(), "glyph") +
                          ": " + firstFew(clipped)
                    : "cut ink outside the cells of " + countOf(clipped.size(), "glyph") + " (" +
                          std::to_string(cutUnmade_.size()) +
                          " of them far larger than their cells, rendered into them alone): " +
                          firstFew(clipped));
        }
        result.font = std::move(placement.font);
        return result;
    }

    static std::string countOf(std::size_t n, const std::string& noun)
    {
        return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
    }

    // Keeps a notice readable when many glyphs are concerned: of eight names the first five are
    // listed, followed by "and 3 more".
    static std::string firstFew(const std::vector<std::string>& names)
    {
        constexpr std::size_t kShown = 5;
        std::string list;
        for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
            list += (i == 0 ? "" : ", ") + names[i];
        }
        if (names.size() > kShown) {
            list += " and " + std::to_string(names.size() - kShown) + " more";
        }
        return list;
    }

    FreeTypeSource& file_;
    const std::string& fileName_;
    const ImportOptions& options_;
    FreeTypeLibrary library_;
    bool outline_ = false;
    bool glyf_ = false;  // TrueType outlines, whose composites are counted before loading
    SourceMetrics metrics_;
    std::vector<std::string> unreadable_;  // glyphs FreeType cannot load, with its reason
    std::vector<std::string> choices_;
    std::vector<int> cutUnmade_;               // Clip: codes rendered into their cells alone
    std::map<FT_UInt, long long> references_;  // glyph to the references it makes in all
};

}  // namespace

namespace {

// A read of the file that failed inside FreeType is the error, whatever
// FreeType made of the bytes it did not get.
FontImport importFrom(FreeTypeSource& source, const std::string& fileName,
                      const ImportOptions& options)
{
    checkImportOptions(options, fileName);
    try {
        FontImport imported = FreeTypeImporter(source, fileName, options).run();
        source.throwReadError();
        return imported;
    } catch (const std::bad_alloc&) {
        source.throwReadError();
        throw importError(fileName, "there is not enough memory to read it", ErrorKind::TooLarge);
    } catch (const UserError& error) {
        if (error.kind() != ErrorKind::FileIo) {
            source.throwReadError();
        }
        throw;
    }
}

}  // namespace

FontImport importWithFreeType(std::span<const std::uint8_t> file, const std::string& fileName,
                              const ImportOptions& options)
{
    FreeTypeSource source(file);
    return importFrom(source, fileName, options);
}

FontImport importWithFreeType(ReadableFile& file, const std::string& fileName,
                              const ImportOptions& options)
{
    FreeTypeSource source(file);
    return importFrom(source, fileName, options);
}

}  // namespace quillfax
