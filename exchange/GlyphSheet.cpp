/*
 * Draws a font as one picture of palette colours and reads such a picture back. The cells form a
 * grid of 16 by 9 indexed by character code, so the cell of code 0 and those past code 128 stay
 * grey. A marker run above each cell records the glyph's width, which keeps blank columns at its
 * right edge from being lost. Reading goes from the picture's size to the layout, then the
 * markers, then a check of each row, and copies pixels last. Both directions share cellOrigin, so
 * the geometry has one definition.
 */
#include "exchange/GlyphSheet.h"

#include <algorithm>
#include <stdexcept>

#include "base/UserError.h"
#include "exchange/ImportError.h"
#include "font/CellGeometry.h"
#include "font/Ff.h"

namespace quillfax {
namespace {

constexpr int kMaxCellSize = 255;

// Indexed by the colour value, so the order must follow the sheet colours. The reader's
// constructor refuses values past the end before any message looks one up.
constexpr std::array<const char*, kSheetColourCount> kColourNames = {
    "the background colour (black)",
    "ink 1 (aqua)",
    "ink 2 (pale blue)",
    "ink 3 (blue)",
    "the gutter grey",
    "the width-marker orange"};

// The distance between neighbouring cells: the cell and the one grid line before it. It is at
// least 1 even for cells of size 0, so dividing by it is valid.
int pitchX(const SheetLayout& layout) { return layout.cellWidth + 1; }
int pitchY(const SheetLayout& layout) { return layout.cellHeight + 1; }

// Top-left pixel of glyph `glyph`'s cell (below its marker row).
Point cellOrigin(const SheetLayout& layout, int glyph)
{
    // With cells of 8 x 12, glyph 0 has code 1 and starts at (10, 1), while glyph 127 has code 128
    // and starts at (1, 105), the first cell of the ninth row.
    const int cell = glyphCode(glyph);
    return {(cell % kSheetColumns) * pitchX(layout) + 1,
            (cell / kSheetColumns) * pitchY(layout) + 1};
}

bool isInk(std::uint8_t colour) { return colour >= 1 && colour <= 3; }

// The bits of each pixel's colour, flipped by `flip` and masked by `mask`,
// ORed together: 0 exactly when every pixel passes. With colours 0..5, flip 4
// and mask 0xFF pass the gutter grey only, mask 0xFC the four glyph colours,
// mask 0xFB the background and the gutter grey.
std::uint8_t strayBits(const std::uint8_t* pixels, int count, std::uint8_t flip, std::uint8_t mask)
{
    // The marker colour tested against the gutter leaves 5 ^ 4 = 1, and one such bit survives all
    // later ORs. The loop has no early exit, so it tells that something is wrong but not where.
    std::uint8_t bits = 0;
    for (int i = 0; i < count; ++i) {
        bits |= static_cast<std::uint8_t>((pixels[i] ^ flip) & mask);
    }
    return bits;
}

// Holds the picture and file name by reference and fills widths_ in read(), before the row checks
// and letterOf, which depend on it.
class SheetReader {
public:
    // The layout is settled in the initialiser list, so a picture of the wrong dimensions is
    // reported as an import error first. From then on width and height are known to be at least 1,
    // and the casts below cannot meet a negative value.
    SheetReader(const SheetPicture& picture, const std::string& fileName)
        : picture_(picture),
          fileName_(fileName),
          layout_(requireSheetLayout(picture.width, picture.height, fileName))
    {
        const std::size_t size =
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        if (picture.colours.size() != size) {
            throw std::invalid_argument("a sheet picture needs width x height colours");
        }
        // A reduction rather than a search: it runs a whole vector a step.
        std::uint8_t highest = 0;
        for (const std::uint8_t colour : picture.colours) {
            highest = std::max(highest, colour);
        }
        if (highest >= kSheetColourCount) {
            throw std::invalid_argument("a sheet picture holds sheet colours 0..5 only");
        }
    }

    Ttipofont1 read()
    {
        Ttipofont1 font;
        font.height = static_cast<std::uint8_t>(layout_.cellHeight);
        // Taken from the cell size and not from the widest marker, so a font whose maximum width
        // exceeds all its glyphs keeps it.
        font.maxWidth = static_cast<std::uint8_t>(layout_.cellWidth);
        font.glyphCount = kGlyphSlots;
        for (int glyph = 0; glyph < kGlyphSlots; ++glyph) {
            widths_[static_cast<std::size_t>(glyph)] = markedWidth(glyph);
        }
        // The markers tell the font's size: one that cannot be saved is
        // refused before a cell is looked at.
        std::array<std::uint8_t, kGlyphSlots> widths{};
        // Narrowing to bytes loses nothing: a marker is at most as wide as the cell, and the
        // layout allows cells up to 255.
        std::copy(widths_.begin(), widths_.end(), widths.begin());
        try {
            requireFfAddressable(widths, layout_.cellHeight);
        } catch (const UserError& error) {
            // The message is wrapped again so that it names the file, while the kind of the error
            // is kept.
            throw importError(fileName_, error.what(), error.kind());
        }
        // Row by row, the first pixel that is wrong is the one reported: a
        // row is checked pixel by pixel, with its message, only when the
        // quick check finds something wrong in it.
        for (int y = 0; y < picture_.height; ++y) {
            // rowIsClean and checkPixel must apply the same rules. A rule found only in checkPixel
            // would never run on a row that passes here, and one found only in rowIsClean would
            // flag a row for which no error is thrown.
            if (!rowIsClean(y)) {
                for (int x = 0; x < picture_.width; ++x) {
                    checkPixel(x, y);
                }
            }
        }
        for (int glyph = 0; glyph < kGlyphSlots; ++glyph) {
            const auto slot = static_cast<std::size_t>(glyph);
            font.letters[slot] = letterOf(glyph, font.height);
            setLetterWidth(font, glyph, static_cast<std::uint8_t>(widths_[slot]));
        }
        return font;
    }

private:
    std::uint8_t colourAt(int x, int y) const
    {
        return picture_
            .colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width) +
                     static_cast<std::size_t>(x)];
    }

    [[noreturn]] void fail(int x, int y, const std::string& what) const
    {
        throw importError(fileName_,
                          "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " + what);
    }

    // The run of marker colour from the left of the row above the glyph's cell.
    int markedWidth(int glyph) const
    {
        // In a cell 6 wide, three orange pixels followed by three grey ones give width 3. Orange,
        // orange, grey, orange fails at the fourth pixel, because the run must not resume. A
        // marker may fill the whole cell width, and then the second loop has nothing to check.
        const Point origin = cellOrigin(layout_, glyph);
        const int y = origin.y - 1;
        const auto owner = [glyph] {
            return describeSheetPlace({SheetArea::WidthMarker, glyph, 0, 0});
        };
        int width = 0;
        while (width < layout_.cellWidth && colourAt(origin.x + width, y) == kSheetMarker) {
            ++width;
        }
        for (int x = width; x < layout_.cellWidth; ++x) {
            const std::uint8_t colour = colourAt(origin.x + x, y);
            if (colour == kSheetMarker) {
                fail(origin.x + x, y,
                     "continues the width marker of " + owner() +
                         " after a gap; the marker must be one unbroken run from the cell's "
                         "left edge");
            }
            if (colour != kSheetGutter) {
                fail(origin.x + x, y,
                     "is " + std::string(kColourNames[colour]) + " in the width-marker row of " +
                         owner() + ", which holds only the marker orange and the gutter grey");
            }
        }
        return width;
    }

    // Whether row y passes every check of checkPixel (the marker row's cell
    // pixels are checked by markedWidth).
    bool rowIsClean(int y) const
    {
        const std::uint8_t* row =
            picture_.colours.data() +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width);
        // The closing grid line at the bottom gives cellRow 9, one past the last row of cells, and
        // is therefore checked as gutter throughout.
        const int cellRow = y / pitchY(layout_);
        const int inY = y % pitchY(layout_);
        const int cellWidth = layout_.cellWidth;
        std::uint8_t stray = 0;
        for (int column = 0; column < kSheetColumns; ++column) {
            const std::uint8_t* cell = row + column * pitchX(layout_) + 1;
            // `cell - 1` is the grid line to the left of the cell, which must be grey in every
            // row.
            stray |= strayBits(cell - 1, 1, kSheetGutter, 0xFF);
            const int glyph = glyphIndexOfCode(cellRow * kSheetColumns + column);
            // Code 0 gives glyph -1, and codes above 128 give indexes past the last slot; neither
            // may reach widths_.
            if (cellRow >= kSheetRows || glyph < 0 || glyph >= kGlyphSlots) {
                stray |= strayBits(cell, cellWidth, kSheetGutter, 0xFF);
            } else if (inY > 0) {
                const int width = widths_[static_cast<std::size_t>(glyph)];
                // Splits the row at the glyph's width: glyph colours up to it, and only background
                // or gutter grey after it. Either part may be empty.
                stray |= strayBits(cell, width, 0, 0xFC);
                stray |= strayBits(cell + width, cellWidth - width, 0, 0xFB);
            }
        }
        // The columns above cover only the line to the left of each cell, so the right border of
        // the sheet is checked separately.
        stray |= strayBits(row + picture_.width - 1, 1, kSheetGutter, 0xFF);
        return stray == 0;
    }

    // Names the fault in one pixel, or returns if there is none. The first test covers the grid
    // lines and the cells without a glyph; pixels of a marker row then return early, since
    // markedWidth has already judged them.
    void checkPixel(int x, int y) const
    {
        const SheetPlace place = sheetPlaceOf(layout_, x, y);
        const std::uint8_t colour = colourAt(x, y);
        const auto colourName = [colour] { return std::string(kColourNames[colour]); };
        if (place.area == SheetArea::Gutter && colour != kSheetGutter) {
            fail(x, y,
                 "is " + colourName() +
                     " in the gutter or in a cell that holds no glyph, which must stay gutter "
                     "grey");
        }
        if (place.area != SheetArea::Cell) {
            return;
        }
        const int width = widths_[static_cast<std::size_t>(place.glyph)];
        const auto owner = [&place] { return "of " + describeSheetPlace(place); };
        if (place.x < width && colour > 3) {
            fail(x, y,
                 owner() + " is " + colourName() + " within the glyph's width of " +
                     std::to_string(width) + "; only the four glyph colours belong there");
        }
        // Right of the width, background and grey both pass: drawSheet leaves grey there, and
        // black carries no ink that could be lost.
        if (place.x >= width && isInk(colour)) {
            fail(x, y,
                 owner() + " is " + colourName() + " right of the glyph's width of " +
                     std::to_string(width) +
                     ", where it would be lost; lengthen the width marker or clear the pixel");
        }
        if (place.x >= width && colour == kSheetMarker) {
            fail(x, y,
                 owner() + " is " + colourName() + " inside the cell, where it has no meaning");
        }
    }

    // Copies the cell row by row, leaving out the columns right of the width. It relies on the row
    // checks having run, which leave only colours 0 to 3 within the width, so the values can be
    // stored as they are.
    TLetter letterOf(int glyph, int height) const
    {
        TLetter letter;
        const int width = widths_[static_cast<std::size_t>(glyph)];
        // A glyph without a marker stays a default letter, with no pixels.
        if (width == 0) {
            return letter;
        }
        letter.present = 1;
        letter.width = static_cast<std::uint8_t>(width);
        letter.height = static_cast<std::uint8_t>(height);
        const Point origin = cellOrigin(layout_, glyph);
        const auto rowBytes = static_cast<std::size_t>(width);
        letter.pixels.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::copy_n(&picture_.colours[static_cast<std::size_t>(origin.y + y) *
                                              static_cast<std::size_t>(picture_.width) +
                                          static_cast<std::size_t>(origin.x)],
                        rowBytes, letter.pixels.data() + static_cast<std::size_t>(y) * rowBytes);
        }
        return letter;
    }

    const SheetPicture& picture_;
    const std::string& fileName_;
    SheetLayout layout_;
    std::array<int, kGlyphSlots> widths_{};
};

}  // namespace

// The extra 1 is the closing grid line: cells of 8 x 12 give a sheet of 145 x 118.
int sheetWidth(const SheetLayout& layout) { return kSheetColumns * pitchX(layout) + 1; }
int sheetHeight(const SheetLayout& layout) { return kSheetRows * pitchY(layout) + 1; }

// A letter may be wider than the font's stated maximum, so the larger of the two sets the cell
// width and no glyph can run into its neighbour.
SheetLayout sheetLayoutOf(const Ttipofont1& font)
{
    int width = font.maxWidth;
    for (const TLetter& letter : font.letters) {
        width = std::max<int>(width, letter.width);
    }
    return {width, font.height};
}

// Reverses sheetWidth and sheetHeight: 145 x 118 gives (144 / 16) - 1 = 8 and (117 / 9) - 1 = 12.
// A width of 17 means cells of width 0 and is accepted, while a width of 1 gives -1 and is not.
// The sizes stay long long until the range check, so a huge picture cannot wrap into a valid
// layout.
std::optional<SheetLayout> sheetLayoutOfPicture(long long width, long long height)
{
    if (width < 1 || height < 1 || (width - 1) % kSheetColumns != 0 ||
        (height - 1) % kSheetRows != 0) {
        return std::nullopt;
    }
    const long long cellWidth = (width - 1) / kSheetColumns - 1;
    const long long cellHeight = (height - 1) / kSheetRows - 1;
    if (cellWidth < 0 || cellWidth > kMaxCellSize || cellHeight < 0 || cellHeight > kMaxCellSize) {
        return std::nullopt;
    }
    return SheetLayout{static_cast<int>(cellWidth), static_cast<int>(cellHeight)};
}

SheetLayout requireSheetLayout(long long width, long long height, const std::string& fileName)
{
    if (const std::optional<SheetLayout> layout = sheetLayoutOfPicture(width, height)) {
        return *layout;
    }
    throw importError(
        fileName, "this is not a glyph sheet of quillfax-font: a sheet is 16 x (max width + 1) + "
                  "1 pixels wide and 9 x (height + 1) + 1 high, at most 4097 x 2305, and this "
                  "picture is " +
                      std::to_string(width) + " x " + std::to_string(height));
}

// The inverse of cellOrigin for any pixel of the sheet. With cells of 8 x 12, pixel (12, 5) has
// column 1 and inX 3, row 0 and inY 5, so it is pixel (2, 4) of glyph 0. Remainder 0 is a grid
// line across and the marker row down, which is why 1 is subtracted from the others.
SheetPlace sheetPlaceOf(const SheetLayout& layout, int x, int y)
{
    const int column = x / pitchX(layout);
    const int row = y / pitchY(layout);
    const int inX = x % pitchX(layout);
    const int inY = y % pitchY(layout);
    // The right and bottom borders divide to column 16 and row 9, so they are caught here before a
    // code is formed from them.
    if (column >= kSheetColumns || row >= kSheetRows || inX == 0) {
        return {};
    }
    const int glyph = glyphIndexOfCode(row * kSheetColumns + column);
    if (glyph < 0 || glyph >= kGlyphSlots) {
        return {};
    }
    if (inY == 0) {
        return {SheetArea::WidthMarker, glyph, inX - 1, 0};
    }
    return {SheetArea::Cell, glyph, inX - 1, inY - 1};
}

std::string describeSheetPlace(const SheetPlace& place)
{
    if (place.area == SheetArea::Gutter) {
        return "the gutter";
    }
    return "glyph " + std::to_string(place.glyph) + " (code " +
           std::to_string(glyphCode(place.glyph)) + ")";
}

// Starts with an all-grey sheet and paints only markers and glyph pixels, so grid lines, unused
// cells and the space right of each glyph need no drawing.
SheetPicture drawSheet(const Ttipofont1& font)
{
    const SheetLayout layout = sheetLayoutOf(font);
    SheetPicture picture{sheetWidth(layout), sheetHeight(layout), {}};
    picture.colours.assign(static_cast<std::size_t>(picture.width) *
                               static_cast<std::size_t>(picture.height),
                           kSheetGutter);
    const auto put = [&picture](int x, int y, std::uint8_t colour) {
        picture.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                        static_cast<std::size_t>(x)] = colour;
    };
    for (int glyph = 0; glyph < kGlyphSlots; ++glyph) {
        const TLetter& letter = font.letters[static_cast<std::size_t>(glyph)];
        // A letter whose present flag is 0 is drawn with width 0, whatever width it holds, and so
        // reads back as absent.
        const int width = letter.present != 0 ? letter.width : 0;
        const std::size_t needed = static_cast<std::size_t>(width) * font.height;
        // Checked before drawing, since the loops below index up to width times font height;
        // surplus pixels are ignored.
        if (letter.pixels.size() < needed) {
            throw std::logic_error("glyph " + std::to_string(glyph) +
                                   " has fewer pixels than its width times the font height");
        }
        const Point origin = cellOrigin(layout, glyph);
        for (int x = 0; x < width; ++x) {
            put(origin.x + x, origin.y - 1, kSheetMarker);
        }
        for (int y = 0; y < font.height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The mask keeps the two low bits, so a stored 6 is drawn as 2 and cannot be
                // mistaken for gutter or marker.
                put(origin.x + x, origin.y + y, letter.pixels[pixelIndex(width, x, y)] & 3u);
            }
        }
    }
    return picture;
}

Ttipofont1 readSheet(const SheetPicture& picture, const std::string& fileName)
{
    return SheetReader(picture, fileName).read();
}

}  // namespace quillfax
