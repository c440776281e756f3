/*
 * Turns a font file held in memory into a font model through FreeType. The importer opens the
 * first face, settles on a pixel size or a bitmap strike, picks a charmap, loads and quantises a
 * glyph for each code, and has the glyphs placed in cells; the last step gathers the notices.
 * FreeType allocates through a counted budget, so a font that asks for too much memory ends in a
 * clear error. FreeType reads the file's bytes in place, so they must outlive the faces, and each
 * face must be closed before its library.
 */
#include "exchange/FreeTypeImport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "charcodes/OemCode.h"
#include "exchange/ImportError.h"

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

// Opens one face over the caller's bytes, which FreeType does not copy. Failure at face 0 means
// the file is no font it knows, hence the longer message; failure at a later face names its
// number.
Face openFace(const FreeTypeLibrary& library, std::span<const std::uint8_t> file, long index)
{
    FT_Face face = nullptr;
    library.check(FT_New_Memory_Face(library.get(), file.data(), static_cast<FT_Long>(file.size()),
                                     index, &face),
                  index == 0 ? "FreeType cannot read it as a font (BDF, PCF, .FON, .FNT, TrueType "
                               "or OpenType), nor is it a glyph sheet PNG"
                             : "FreeType cannot read its face " + std::to_string(index));
    return Face(face);
}

// --- sizes ----------------------------------------------------------------

struct Strike {
    // The number of the face within the file, as openFace takes it.
    long face = 0;
    // The place in that face's own list of sizes, as FT_Select_Size takes it.
    int strike = 0;
    int height = 0;  // in pixels, as --size takes it
};

// Far more faces than a font file of one family has (a .FON holds one a size).
constexpr long kMostFaces = 256;

std::vector<Strike> strikesOf(const FreeTypeLibrary& library, std::span<const std::uint8_t> file,
                              const Face& first, const std::string& fileName)
{
    // Each further face has to be opened to see its sizes, so the number is bounded before the
    // loop.
    if (first->num_faces > kMostFaces) {
        throw importError(fileName, "it holds " + std::to_string(first->num_faces) +
                                        " faces; more than " + std::to_string(kMostFaces) +
                                        " are not looked through");
    }
    std::vector<Strike> strikes;
    for (long index = 0; index < first->num_faces; ++index) {
        // Face 0 is already open and only borrowed from the caller, so the owning pointer stays
        // null for it. Any other face is closed again at the end of its turn.
        const Face face = index == 0 ? nullptr : openFace(library, file, index);
        const FT_Face current = index == 0 ? first.get() : face.get();
        for (int s = 0; s < current->num_fixed_sizes; ++s) {
            strikes.push_back({index, s, current->available_sizes[s].height});
        }
    }
    return strikes;
}

// The pixel heights of the strikes, each once, from the smallest.
std::vector<int> heightsOf(const std::vector<Strike>& strikes)
{
    std::vector<int> heights;
    for (const Strike& strike : strikes) {
        heights.push_back(strike.height);
    }
    std::sort(heights.begin(), heights.end());
    // unique removes only equal neighbours, so the sort has to come first.
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
}

// Heights 8, 10 and 12 give "8, 10 and 12"; a single height stands alone.
std::string listOfSizes(const std::vector<Strike>& strikes)
{
    const std::vector<int> heights = heightsOf(strikes);
    std::string list;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        list += (i == 0                    ? ""
                 : i + 1 == heights.size() ? " and "
                                           : ", ") +
                std::to_string(heights[i]);
    }
    return list;
}

// The face and strike that the options pick from a bitmap font.
Strike pickStrike(const std::vector<Strike>& strikes, const ImportOptions& options,
                  const std::string& fileName)
{
    if (strikes.empty()) {
        throw importError(fileName, "it holds neither outlines nor bitmaps");
    }
    if (options.size) {
        // The first match wins, in the order of faces and then of strikes within a face.
        const auto match = std::find_if(strikes.begin(), strikes.end(),
                                        [&](const Strike& s) { return s.height == *options.size; });
        if (match == strikes.end()) {
            const std::string sizes =
                heightsOf(strikes).size() == 1 ? "; its size is " : "; its sizes are ";
            throw importError(fileName, "it has no size of " + std::to_string(*options.size) +
                                            " pixels" + sizes + listOfSizes(strikes) +
                                            " (--size PX picks one)");
        }
        return *match;
    }
    // Faces of one size (a regular and a bold one) leave the first.
    if (heightsOf(strikes).size() > 1) {
        // Distinct heights are counted here, not strikes, so the user is asked to choose only when
        // a size would settle the choice.
        throw importError(fileName, "it holds " + std::to_string(heightsOf(strikes).size()) +
                                        " sizes, " + listOfSizes(strikes) +
                                        " pixels high; pick one with --size PX");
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

// Picks the charmap to look codes up in and tells how codes map to it.
Codes selectCodes(FT_Face face, const std::string& fileName)
{
    // FreeType may return null here, which a string_view cannot be built from. An unknown format
    // becomes the empty text and takes the general path below.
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
        // A Windows font has no such property and is not asked. A BDF or PCF may lack it too, and
        // then its codes are taken as the font's own.
        if (format != "Windows FNT" && FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 &&
            registry != nullptr && equalsIgnoringCase(registry, "ISO10646")) {
            return Codes::Unicode;
        }
        return Codes::OwnEncoding;
    }
    // The tries go from the best known meaning to the least: Unicode, then the symbol charmap,
    // then whatever charmap comes first. A successful call also makes that charmap the one
    // FT_Get_Char_Index searches.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        return Codes::Unicode;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
        return Codes::Symbol;
    }
    if (face->num_charmaps < 1) {
        throw importError(fileName, "it has no character codes");
    }
    FT_Set_Charmap(face, face->charmaps[0]);
    return Codes::OwnEncoding;
}

// Code 128 shows the difference: it is looked up as U+20AC in a Unicode font, as U+F080 in a
// symbol font and as 128 in a font with its own codes.
FT_ULong charCodeOf(int code, Codes codes)
{
    const auto byte = static_cast<std::uint8_t>(code);
    switch (codes) {
    case Codes::Unicode: return ansiToUnicode(byte);
    case Codes::Symbol: return 0xF000u + byte;
    case Codes::OwnEncoding: break;
    }
    return byte;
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

// The bitmap in FreeType's slot as pixel values: coverage quantised to the
// levels of 3, each level given its ink.
std::vector<std::uint8_t> pixelsOf(const FT_Bitmap& bitmap, const InkMapping& inks,
                                   const std::string& fileName, const std::string& glyph)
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
        // num_grays counts the levels, so 256 of them give a highest value of 255. A count that
        // makes no sense, 1 or below, is read as the full range.
        max = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
        break;
    default:
        throw importError(fileName, glyph + " is a colour picture, which a font file cannot hold");
    }
    const std::size_t width = bitmap.width;
    const std::size_t rows = bitmap.rows;
    const std::size_t stride =
        static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    // Filled with 0, so a glyph without a buffer returns at its full size.
    std::vector<std::uint8_t> pixels(width * rows, 0);
    // A glyph whose bitmap data is missing from the file has a size but no buffer.
    if (bitmap.buffer == nullptr) {
        return pixels;
    }
    // Compared in bits: 10 pixels of 2 bits need 20, so a stride of 2 bytes is refused and one of
    // 3 passes. The loop below would otherwise read beyond the row.
    if (stride * 8 < width * bits) {
        throw importError(fileName, "FreeType gave " + glyph + " a bitmap narrower than its width");
    }
    for (std::size_t r = 0; r < rows; ++r) {
        // A negative pitch keeps the rows from the bottom up.
        const std::size_t stored = bitmap.pitch < 0 ? rows - 1 - r : r;
        const unsigned char* row = bitmap.buffer + stored * stride;
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t bit = c * bits;
            // The depths 1, 2, 4 and 8 divide a byte, so no pixel spans two. Column 5 at 2 bits
            // starts at bit 10: byte 1, shifted right by 4, masked with 3.
            const unsigned value = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
            // The value is capped because a bitmap with fewer grey levels than 256 still has a
            // whole byte for each pixel.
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

// --- the import -----------------------------------------------------------

class FreeTypeImporter {
public:
    // Keeps references to the name and the options and a view of the bytes, so the object must not
    // outlive the call it is made in. FreeType starts here, and a failure to start it throws from
    // the constructor.
    FreeTypeImporter(std::span<const std::uint8_t> file, const std::string& fileName,
                     const ImportOptions& options)
        : file_(file), fileName_(fileName), options_(options), library_(fileName)
    {
    }

    // Meant to run once for each object, since the list of unreadable glyphs is only ever added
    // to. The order matters: a size before the glyphs and the metrics, and the final face before
    // its charmap.
    FontImport run()
    {
        Face face = openFace(library_, file_, 0);
        // A face with outlines takes this way even when it also holds bitmap strikes, so its
        // strikes are not offered as sizes.
        if (FT_IS_SCALABLE(face.get())) {
            setOutlineSize(face.get());
            outline_ = true;
        } else {
            const Strike strike =
                pickStrike(strikesOf(library_, file_, face, fileName_), options_, fileName_);
            if (strike.face != 0) {
                // The new face is open before the assignment closes the old one. Strike and
                // charmap belong to a face, so both are chosen after this.
                face = openFace(library_, file_, strike.face);
            }
            library_.check(FT_Select_Size(face.get(), strike.strike),
                           "FreeType cannot pick its size");
        }
        const Codes codes = selectCodes(face.get(), fileName_);

        std::vector<SourceGlyph> glyphs;
        int missing = 0;
        for (int code = 1; code <= kGlyphSlots; ++code) {
            const FT_UInt index = FT_Get_Char_Index(face.get(), charCodeOf(code, codes));
            // FreeType gives index 0 for a code the charmap lacks. These are counted apart from
            // glyphs that exist but cannot be loaded, as each kind has its own notice.
            if (index == 0) {
                ++missing;
                continue;
            }
            if (std::optional<SourceGlyph> glyph = loadGlyph(face.get(), index, code)) {
                glyphs.push_back(std::move(*glyph));
            }
        }
        const FT_Size_Metrics& metrics = face->size->metrics;
        // The descender is negative below the baseline, hence the sign change. Rounding up keeps
        // part pixels inside: a descender of -200 is 3.125 pixels and becomes 4.
        const SourceMetrics fontMetrics{ceilingOf26Dot6(metrics.ascender),
                                        ceilingOf26Dot6(-metrics.descender)};
        Placement placement = placeGlyphs(glyphs, fontMetrics, options_.overhang, fileName_);
        return finish(std::move(placement), fontMetrics, missing, glyphs.empty());
    }

private:
    void setOutlineSize(FT_Face face) const
    {
        if (!options_.size) {
            throw importError(fileName_, "it is an outline font; give the pixel size to render "
                                         "it at with --size PX");
        }
        // A width of 0 tells FreeType to use the height for both directions.
        library_.check(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(*options_.size)),
                       "FreeType cannot render it at " + std::to_string(*options_.size) +
                           " pixels");
    }

    // The glyph, or nullopt when FreeType cannot load it (noted, so that the
    // rest of the font still comes in); running out of memory ends the import.
    std::optional<SourceGlyph> loadGlyph(FT_Face face, FT_UInt index, int code)
    {
        SourceGlyph glyph;
        glyph.code = code;
        glyph.name = glyphName(code);
        // The mono target makes FreeType hint the outlines for one-bit rendering, to match the
        // render mode used below. Bitmap strikes have no use for it.
        const FT_Int32 flags = outline_ && options_.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
        FT_Error error = FT_Load_Glyph(face, index, flags);
        FT_GlyphSlot slot = face->glyph;
        // A strike, or a bitmap embedded in an outline font, arrives ready made; only outlines
        // still need rendering.
        if (error == 0 && slot->format != FT_GLYPH_FORMAT_BITMAP) {
            error =
                FT_Render_Glyph(slot, options_.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
        }
        if (error == FT_Err_Out_Of_Memory) {
            library_.check(error, "FreeType cannot load " + glyph.name);
        }
        // Covers both the load and the rendering, since the second step put its result in the same
        // variable.
        if (error != 0) {
            unreadable_.push_back(glyph.name + " (" + freeTypeReason(error) + ")");
            return std::nullopt;
        }
        // The advance comes in 64ths of a pixel, while the bitmap's left and top are whole pixels
        // already.
        glyph.advance = pixelsOf26Dot6(slot->advance.x);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        // The pixels are copied out now because the next glyph loaded reuses the face's slot.
        glyph.pixels = pixelsOf(slot->bitmap, options_.inks, fileName_, glyph.name);
        return glyph;
    }

    // Works on the placed font, so that the result is judged by what landed in it. The flag tells
    // the two failures apart: no glyph was loaded at all, or those loaded had no width.
    FontImport finish(Placement placement, SourceMetrics metrics, int missing, bool none) const
    {
        FontImport result;
        const bool anyPresent =
            std::any_of(placement.font.letters.begin(), placement.font.letters.end(),
                        [](const TLetter& l) { return l.present != 0; });
        if (!anyPresent) {
            throw importError(fileName_, none ? "it has no glyph for any of the codes 1 to 128"
                                              : "its glyphs of the codes 1 to 128 are all 0 "
                                                "pixels wide");
        }
        if (missing > 0) {
            result.notices.push_back(std::to_string(missing) + (missing == 1 ? " code" : " codes") +
                                     " of 1 to 128 " + (missing == 1 ? "has" : "have") +
                                     " no glyph in \"" + fileName_ + "\" and " +
                                     (missing == 1 ? "stays" : "stay") + " absent");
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
        const int sourceHeight = metrics.ascent + metrics.descent;
        // An ascent of 12 and a descent of 4 give 16, so a font placed at 18 is reported as 2
        // more. The notice needs a glyph to name, hence the second test.
        if (placement.font.height > sourceHeight && !placement.tallestInk.empty()) {
            result.notices.push_back(
                "the font is " + std::to_string(static_cast<int>(placement.font.height)) +
                " pixels high, " + std::to_string(placement.font.height - sourceHeight) +
                " more than its ascent + descent, to keep the ink of " + placement.tallestInk +
                " and others");
        }
        if (!placement.clipped.empty()) {
            result.notices.push_back(
                "cut " + countOf(static_cast<std::size_t>(placement.clippedPixels), "pixel") +
                " of ink outside the cells of " + countOf(placement.clipped.size(), "glyph") +
                ": " + firstFew(placement.clipped));
        }
        // Moved last, because the notices above still read the font's height.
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

    std::span<const std::uint8_t> file_;
    const std::string& fileName_;
    const ImportOptions& options_;
    // The faces are local to run(), so they are closed before this member ends the library.
    FreeTypeLibrary library_;
    // Set by run() before the first glyph is loaded, and read when the load flags are chosen.
    bool outline_ = false;
    std::vector<std::string> unreadable_;  // glyphs FreeType cannot load, with its reason
};

}  // namespace

FontImport importWithFreeType(std::span<const std::uint8_t> file, const std::string& fileName,
                              const ImportOptions& options)
{
    try {
        return FreeTypeImporter(file, fileName, options).run();
    } catch (const std::bad_alloc&) {
        // Comes from this program's own containers and strings; FreeType's allocations report
        // failure by a null pointer instead. The user gets the same kind of error for both.
        throw importError(fileName, "there is not enough memory to read it", ErrorKind::TooLarge);
    }
}

}  // namespace quillfax
