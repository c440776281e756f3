/*
 * Recognises console fonts by their first bytes and turns them into cells, one for each character
 * code that the font covers. Both header versions are reduced to one Layout, and its checks come
 * before any glyph or table read, so the later code can index the file without testing glyph
 * positions again. With a Unicode table, a reader walks the entries in glyph order to find which
 * glyph serves each code; without one, the glyph number is the code. Only the glyphs chosen that
 * way are unpacked from bits to pixels.
 */
#include "exchange/Psf.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/ByteOrder.h"
#include "exchange/ImportError.h"

namespace quillfax {
namespace {

constexpr std::array<std::uint8_t, 2> kPsf1Magic = {0x36, 0x04};
constexpr std::array<std::uint8_t, 4> kPsf2Magic = {0x72, 0xB5, 0x4A, 0x86};

constexpr std::size_t kPsf1HeaderSize = 4;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeHasSequences = 0x04;
// Neither marker can be mistaken for a character, since U+FFFF and U+FFFE are noncharacters in
// Unicode.
constexpr std::uint16_t kPsf1EntryEnd = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr std::size_t kPsf2HeaderSize = 32;
constexpr std::uint32_t kPsf2HasTable = 0x01;
// The bytes FF and FE never occur in UTF-8, so they can stand between characters without an
// escape.
constexpr std::uint8_t kPsf2EntryEnd = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> file, const std::array<std::uint8_t, N>& magic)
{
    // The size test comes first so that the comparison does not read past the end of a short file.
    return file.size() >= N && std::equal(magic.begin(), magic.end(), file.begin());
}

// Where the header puts the glyphs, all checked against the file.
struct Layout {
    std::size_t glyphsAt = 0;
    std::size_t count = 0;
    std::size_t glyphBytes = 0;
    int width = 0;
    int height = 0;
    bool table = false;
    bool utf8 = false;  // PSF 2's table; PSF 1's is of 16-bit units
    // The table follows the last glyph directly. The product cannot wrap once checkGlyphsFit has
    // accepted the layout, and the result is then at most the file size.
    std::size_t tableAt() const { return glyphsAt + count * glyphBytes; }
};

std::string glyphCount(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " glyph" : " glyphs");
}

// Needs glyphsAt within the file and glyphBytes above 0, or the subtraction would wrap or the
// division fail; both callers make sure of that first. With 256 glyphs of 16 bytes after a 4-byte
// header, a file of 4100 bytes passes, and one of 4099 leaves room for only 255 and is refused.
void checkGlyphsFit(const Layout& layout, std::size_t fileSize, const std::string& fileName)
{
    // count x glyphBytes may not fit a size_t; dividing the room cannot wrap.
    const std::size_t room = fileSize - layout.glyphsAt;
    if (layout.count > room / layout.glyphBytes) {
        throw importError(fileName, "it is cut short: its " + glyphCount(layout.count) + " of " +
                                        std::to_string(layout.glyphBytes) + " bytes need more " +
                                        "than the " + std::to_string(room) + " bytes after its " +
                                        "header");
    }
}

Layout psf1Layout(std::span<const std::uint8_t> file, const std::string& fileName)
{
    if (file.size() < kPsf1HeaderSize) {
        throw importError(fileName, "its PSF header is cut short");
    }
    const std::uint8_t mode = file[2];
    // Any bit outside the three known ones is refused: mode 5 is 512 glyphs with a table, mode 8
    // is an error.
    if ((mode & ~(kPsf1Mode512 | kPsf1ModeHasTable | kPsf1ModeHasSequences)) != 0) {
        throw importError(fileName,
                          "its PSF 1 mode " + std::to_string(mode) + " is none that PSF 1 has");
    }
    Layout layout;
    layout.glyphsAt = kPsf1HeaderSize;
    layout.count = (mode & kPsf1Mode512) != 0 ? 512 : 256;
    layout.width = 8;
    layout.height = file[3];
    // A row of 8 pixels is one byte, so the height is also the size of a glyph in bytes.
    layout.glyphBytes = file[3];
    // Either bit announces a table. The reader copes with sequences whichever bit is set, so the
    // two need not be told apart later.
    layout.table = (mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) != 0;
    // Must stay ahead of checkGlyphsFit, which divides by the glyph size.
    if (layout.height == 0) {
        throw importError(fileName, "its glyphs are 0 pixels high");
    }
    checkGlyphsFit(layout, file.size(), fileName);
    return layout;
}

Layout psf2Layout(std::span<const std::uint8_t> file, const std::string& fileName)
{
    if (file.size() < kPsf2HeaderSize) {
        throw importError(fileName, "its PSF header is cut short");
    }
    const std::uint32_t version = readU32LE(file, 4);
    const std::uint32_t headerSize = readU32LE(file, 8);
    const std::uint32_t flags = readU32LE(file, 12);
    const std::uint32_t count = readU32LE(file, 16);
    const std::uint32_t glyphBytes = readU32LE(file, 20);
    const std::uint32_t height = readU32LE(file, 24);
    const std::uint32_t width = readU32LE(file, 28);
    if (version != 0) {
        throw importError(fileName, "it is of PSF 2 version " + std::to_string(version) +
                                        "; only version 0 is known");
    }
    // The glyphs start where the header says it ends, which may be beyond the 32 bytes read here.
    // The upper bound keeps the room computed in checkGlyphsFit from wrapping.
    if (headerSize < kPsf2HeaderSize || headerSize > file.size()) {
        throw importError(fileName, "its PSF header size of " + std::to_string(headerSize) +
                                        " bytes does not fit the header and the file of " +
                                        std::to_string(file.size()) + " bytes");
    }
    if (count == 0) {
        throw importError(fileName, "it has no glyph");
    }
    if (width == 0 || height == 0) {
        throw importError(fileName, "its glyphs are " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels");
    }
    // The clamp to 65536 keeps a huge 32-bit value from turning negative as an int, while leaving
    // it far above the 255 pixels that a cell may have.
    checkCellSize(static_cast<int>(std::min<std::uint32_t>(width, 1u << 16)),
                  static_cast<int>(std::min<std::uint32_t>(height, 1u << 16)), fileName);
    // Rows are padded to whole bytes: 12 x 24 pixels take (12 + 7) / 8 = 2 bytes a row and 48 a
    // glyph. The cell limit comes first, so this 32-bit product stays small.
    const std::uint32_t expected = (width + 7) / 8 * height;
    if (glyphBytes != expected) {
        throw importError(fileName, "its glyphs are " + std::to_string(glyphBytes) +
                                        " bytes each, where " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels take " +
                                        std::to_string(expected));
    }
    Layout layout;
    layout.glyphsAt = headerSize;
    layout.count = count;
    layout.glyphBytes = glyphBytes;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.table = (flags & kPsf2HasTable) != 0;
    layout.utf8 = true;
    checkGlyphsFit(layout, file.size(), fileName);
    return layout;
}

// Reads the table entry by entry: for each glyph, the characters it stands
// for on its own.
class TableReader {
public:
    // Layout and file name are held by reference, so both must outlive the reader. The layout must
    // already have passed its checks, because the starting position is computed from it.
    TableReader(std::span<const std::uint8_t> file, const Layout& layout,
                const std::string& fileName)
        : file_(file), at_(layout.tableAt()), layout_(layout), fileName_(fileName)
    {
    }

    // The first glyph of each code's character; nullopt where none has it.
    std::array<std::optional<std::size_t>, kGlyphSlots> glyphsOfCodes()
    {
        std::array<std::optional<std::size_t>, kGlyphSlots> glyphs;
        for (std::size_t glyph = 0; glyph < layout_.count; ++glyph) {
            // Kept only so that the error messages can name the entry being read.
            glyph_ = glyph;
            bool inSequence = false;
            for (;;) {
                const std::optional<char32_t> next = layout_.utf8 ? nextUtf8() : nextUnit();
                if (!next) {
                    break;
                }
                if (*next == kSequence) {
                    inSequence = true;
                    // The rest of the entry is still read, because its end marker is what leads to
                    // the next glyph. In the entry 0041 0391 FFFE 0041 0301 FFFF, only the first
                    // two units count as characters of their own.
                    continue;
                }
                if (inSequence) {
                    continue;
                }
                const int code = codeOfCharacter(*next);
                // A character that has no code here is passed over; it is not an error.
                if (code != 0) {
                    auto& slot = glyphs[static_cast<std::size_t>(glyphIndexOfCode(code))];
                    // The lowest glyph number wins: if glyphs 65 and 300 both list the same
                    // character, its code stays with 65.
                    if (!slot) {
                        slot = glyph;
                    }
                }
            }
        }
        return glyphs;
    }

private:
    // Stands for the start of a sequence among the characters.
    static constexpr char32_t kSequence = 0xFFFFFFFFu;

    [[noreturn]] void cutShort() const
    {
        throw importError(fileName_, "its Unicode table is cut short in the entry of glyph " +
                                         std::to_string(glyph_) + " of " +
                                         std::to_string(layout_.count));
    }

    [[noreturn]] void brokenUtf8() const
    {
        throw importError(fileName_, "its Unicode table has broken UTF-8 at byte " +
                                         std::to_string(at_) + ", in the entry of glyph " +
                                         std::to_string(glyph_));
    }

    // PSF 1: 16-bit units; nullopt at the end of the glyph's entry.
    std::optional<char32_t> nextUnit()
    {
        // Running out of bytes before the end marker is an error even between two units, so every
        // glyph needs a finished entry.
        if (!bytesFit(file_.size(), at_, 2)) {
            cutShort();
        }
        const std::uint16_t unit = readU16LE(file_, at_);
        at_ += 2;
        if (unit == kPsf1EntryEnd) {
            return std::nullopt;
        }
        // kSequence lies above any 16-bit unit and above U+10FFFF, so neither reading method can
        // return it as a real character.
        return unit == kPsf1SequenceStart ? kSequence : char32_t{unit};
    }

    // PSF 2: one UTF-8 character or marker; nullopt at the end of the glyph's entry. The position
    // moves only past something complete, so the broken UTF-8 message gives the byte where the
    // character begins.
    std::optional<char32_t> nextUtf8()
    {
        if (at_ >= file_.size()) {
            cutShort();
        }
        const std::uint8_t lead = file_[at_];
        if (lead == kPsf2EntryEnd) {
            ++at_;
            return std::nullopt;
        }
        if (lead == kPsf2SequenceStart) {
            ++at_;
            return kSequence;
        }
        int length = 0;
        char32_t value = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++at_;
            return lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // C0 and C1 are left out of this range because they could only begin overlong forms.
            length = 2;
            value = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // Leads above F4 are refused, as they would lead past U+10FFFF.
            length = 4;
            value = lead & 0x07u;
            least = 0x10000;
        } else {
            brokenUtf8();
        }
        if (!bytesFit(file_.size(), at_, static_cast<std::size_t>(length))) {
            cutShort();
        }
        for (int i = 1; i < length; ++i) {
            const std::uint8_t next = file_[at_ + static_cast<std::size_t>(i)];
            if ((next & 0xC0) != 0x80) {
                brokenUtf8();
            }
            value = value << 6 | (next & 0x3Fu);
        }
        // The lead ranges do not catch everything: E0 80 80 gives 0, below 0x800; ED A0 80 gives
        // the surrogate D800; F4 90 80 80 gives 0x110000.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            brokenUtf8();
        }
        at_ += static_cast<std::size_t>(length);
        return value;
    }

    std::span<const std::uint8_t> file_;
    std::size_t at_;
    const Layout& layout_;
    const std::string& fileName_;
    std::size_t glyph_ = 0;
};

CellGlyph cellOf(std::span<const std::uint8_t> file, const Layout& layout, std::size_t glyph)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) + 7) / 8;
    // Stays within the file because glyph is below the count that checkGlyphsFit accepted.
    const std::span<const std::uint8_t> bytes =
        file.subspan(layout.glyphsAt + glyph * layout.glyphBytes, layout.glyphBytes);
    CellGlyph cell;
    cell.width = layout.width;
    cell.ink.reserve(static_cast<std::size_t>(layout.width) *
                     static_cast<std::size_t>(layout.height));
    for (std::size_t r = 0; r < static_cast<std::size_t>(layout.height); ++r) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(layout.width); ++c) {
            // One byte of 0 or 1 for each pixel, leftmost first. In a 12-pixel row, column 9 is
            // bit 6 of the second byte, and the last four bits of that byte are padding that is
            // never read.
            cell.ink.push_back(
                static_cast<std::uint8_t>(bytes[r * rowBytes + c / 8] >> (7 - c % 8) & 1));
        }
    }
    return cell;
}

}  // namespace

bool isPsfFile(std::span<const std::uint8_t> file)
{
    return startsWith(file, kPsf1Magic) || startsWith(file, kPsf2Magic);
}

CellFont decodePsf(std::span<const std::uint8_t> file, const std::string& fileName)
{
    // Whatever lacks the PSF 2 magic is read as PSF 1 without a look at its first two bytes;
    // isPsfFile is the test for those.
    const Layout layout =
        startsWith(file, kPsf2Magic) ? psf2Layout(file, fileName) : psf1Layout(file, fileName);
    std::array<std::optional<std::size_t>, kGlyphSlots> glyphs;
    if (layout.table) {
        glyphs = TableReader(file, layout, fileName).glyphsOfCodes();
    } else {
        // Glyph 0 is skipped because codes start at 1. A font with fewer glyphs than codes fills
        // what it can: 100 glyphs serve the codes 1 to 99.
        for (std::size_t code = 1; code <= kGlyphSlots && code < layout.count; ++code) {
            glyphs[static_cast<std::size_t>(glyphIndexOfCode(static_cast<int>(code)))] = code;
        }
    }
    CellFont font;
    font.height = layout.height;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Slots without a glyph keep their default value. A glyph whose entry lists several
        // characters is unpacked once for each slot it serves.
        if (glyphs[i]) {
            font.glyphs[i] = cellOf(file, layout, *glyphs[i]);
        }
    }
    return font;
}

}  // namespace quillfax
