/*
 * Turns loose glyph bitmaps into a font of fixed cell height in three stages. placeGlyphs checks
 * the input and sorts pointers to the glyphs by code, then a Placer measures the ink of each
 * glyph, settles the rows shared by the whole font, and copies each bitmap into its cell. The
 * order matters, because a glyph's rows can only be placed once the height and baseline of the
 * font are known. Coordinates are computed as long long and checked against the 255 limit before
 * they are narrowed to the font's bytes.
 */
#include "exchange/GlyphPlacement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "exchange/ImportError.h"

namespace quillfax {
namespace {

constexpr long long kMaxCellSize = 255;

// The ink of a glyph in the glyph's own coordinates: columns from its origin
// to the right, heights from the baseline up, edges between pixels.
struct InkBox {
    bool empty = true;
    long long left = 0;    // first inked column
    long long right = 0;   // one past the last inked column
    long long top = 0;     // the top edge of the highest ink, above the baseline
    long long bottom = 0;  // the bottom edge of the lowest ink, below the baseline
};

// Scans the whole bitmap, so blank borders do not count as ink. With left -1, top 5 and ink in
// columns 2 to 4 and rows 1 to 6, the box is left 1, right 4, top 4, bottom 2. The bottom is
// negative for ink that ends above the baseline.
InkBox inkBoxOf(const SourceGlyph& glyph)
{
    long long firstColumn = std::numeric_limits<long long>::max();
    long long lastColumn = -1;
    long long firstRow = std::numeric_limits<long long>::max();
    long long lastRow = -1;
    for (int r = 0; r < glyph.rows; ++r) {
        for (int c = 0; c < glyph.width; ++c) {
            if (glyph.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(glyph.width) +
                             static_cast<std::size_t>(c)] != 0) {
                firstColumn = std::min<long long>(firstColumn, c);
                lastColumn = std::max<long long>(lastColumn, c);
                firstRow = std::min<long long>(firstRow, r);
                // Rows are visited in rising order, so the latest inked row is also the lowest and
                // needs no max.
                lastRow = r;
            }
        }
    }
    // lastColumn keeps its starting -1 only when no pixel was inked; the minimums are still at
    // their huge start values then and must not be used.
    if (lastColumn < 0) {
        return {};
    }
    return {false, glyph.left + firstColumn, glyph.left + lastColumn + 1, glyph.top - firstRow,
            lastRow + 1 - glyph.top};
}

// Establishes what the rest relies on: codes that index a slot, no two glyphs for one slot, and
// bitmaps that can be indexed by row and column. Breaches are errors of the calling code, hence
// std::invalid_argument and not an error about the font file.
void checkGlyphs(const std::vector<SourceGlyph>& glyphs)
{
    std::array<bool, kGlyphSlots> seen{};
    for (const SourceGlyph& glyph : glyphs) {
        if (glyph.code < 1 || glyph.code > kGlyphSlots) {
            throw std::invalid_argument("a source glyph's code lies outside 1..128");
        }
        bool& taken = seen[static_cast<std::size_t>(glyphIndexOfCode(glyph.code))];
        if (taken) {
            throw std::invalid_argument("two source glyphs have the same code");
        }
        taken = true;
        // The signs are tested before the product, because a negative size cast to size_t would
        // become a huge number, and two negative ones could even multiply to a plausible count.
        if (glyph.width < 0 || glyph.rows < 0 ||
            glyph.pixels.size() !=
                static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows)) {
            throw std::invalid_argument("a source glyph's bitmap is not width x rows pixels");
        }
    }
}

// Works once: place() moves the result out. It keeps references to the file name and the option
// names, so both must outlive it.
class Placer {
public:
    Placer(SourceMetrics metrics, Overhang overhang, const std::string& fileName,
           const ImportOptionNames& names)
        : metrics_(metrics), overhang_(overhang), fileName_(fileName), names_(names)
    {
    }

    Placement place(std::vector<const SourceGlyph*> glyphs)
    {
        std::vector<InkBox> boxes;
        boxes.reserve(glyphs.size());
        for (const SourceGlyph* glyph : glyphs) {
            // A negative advance would make the cell's right edge lie left of its origin, and the
            // width would wrap when stored in a byte.
            if (glyph->advance < 0) {
                throw importError(fileName_, glyph->name + " has a negative advance of " +
                                                 std::to_string(glyph->advance) + " pixels");
            }
            boxes.push_back(inkBoxOf(*glyph));
        }
        settleRows(glyphs, boxes);
        result_.font.glyphCount = kGlyphSlots;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            placeGlyph(*glyphs[i], boxes[i]);
        }
        return std::move(result_);
    }

private:
    // Finds the rows above and below the baseline for the whole font. Under Fit they start at the
    // metrics and only grow: with ascent 10, descent 3 and one glyph reaching 12, above_ becomes
    // 12 and the height 15. Under Clip and Refuse the metrics stand as they are.
    void settleRows(const std::vector<const SourceGlyph*>& glyphs, const std::vector<InkBox>& boxes)
    {
        above_ = metrics_.ascent;
        below_ = metrics_.descent;
        if (overhang_ == Overhang::Fit) {
            const SourceGlyph* highest = nullptr;
            const SourceGlyph* lowest = nullptr;
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                if (boxes[i].empty) {
                    continue;
                }
                // The comparison is strict, so ink that just reaches the ascent names no glyph,
                // and of several equally high glyphs the one with the lowest code is named.
                if (boxes[i].top > above_) {
                    above_ = boxes[i].top;
                    highest = glyphs[i];
                }
                if (boxes[i].bottom > below_) {
                    below_ = boxes[i].bottom;
                    lowest = glyphs[i];
                }
            }
            result_.tallestInk = highest != nullptr  ? highest->name
                                 : lowest != nullptr ? lowest->name
                                                     : "";
        }
        const long long height = above_ + below_;
        // Only the sum is tested: an ascent of 8 with a descent of -2 is accepted and gives 6
        // rows.
        if (height < 0) {
            throw importError(fileName_, "its ascent of " + std::to_string(metrics_.ascent) +
                                             " and descent of " + std::to_string(metrics_.descent) +
                                             " pixels add up to less than 0");
        }
        if (height > kMaxCellSize) {
            throw importError(fileName_,
                              "the font would be " + std::to_string(height) + " pixels high (" +
                                  std::to_string(above_) + " above the baseline, " +
                                  std::to_string(below_) +
                                  " below); a font file holds heights of 0 to 255",
                              ErrorKind::TooLarge);
        }
        result_.font.height = static_cast<std::uint8_t>(height);
        result_.baseline = static_cast<int>(above_);
    }

    // Fills one cell and records what happened to the glyph. Under Fit, ink from -2 to 9 with an
    // advance of 8 gives a cell 11 wide, and everything in it moves 2 columns to the right, the
    // origin too.
    void placeGlyph(const SourceGlyph& glyph, const InkBox& ink)
    {
        long long cellLeft = 0;
        long long cellRight = glyph.advance;
        if (overhang_ == Overhang::Fit && !ink.empty) {
            cellLeft = std::min(cellLeft, ink.left);
            cellRight = std::max(cellRight, ink.right);
            if (cellLeft < 0 || cellRight > glyph.advance) {
                result_.widened.push_back(glyph.name);
            }
        }
        const long long width = cellRight - cellLeft;
        if (width > kMaxCellSize) {
            throw importError(fileName_,
                              glyph.name + " would be " + std::to_string(width) +
                                  " pixels wide; a font file holds widths of 0 to 255",
                              ErrorKind::TooLarge);
        }
        TLetter letter;
        letter.width = static_cast<std::uint8_t>(width);
        if (letter.width > 0) {
            letter.present = 1;
            letter.height = result_.font.height;
            letter.pixels.assign(static_cast<std::size_t>(letter.width) * letter.height, 0);
        }
        long long cut = 0;
        for (int r = 0; r < glyph.rows; ++r) {
            // Puts the bitmap on the common baseline: with above_ 10 and top 7, its first row
            // lands in cell row 3. Blank bitmap rows may fall outside the cell without harm, as
            // only inked pixels are tested.
            const long long row = above_ - glyph.top + r;
            for (int c = 0; c < glyph.width; ++c) {
                const std::uint8_t value = glyph.pixels[static_cast<std::size_t>(r) *
                                                            static_cast<std::size_t>(glyph.width) +
                                                        static_cast<std::size_t>(c)];
                if (value == 0) {
                    continue;
                }
                const long long column = glyph.left + c - cellLeft;
                // Under Fit the cell was sized to hold the ink, so this is met under Clip and
                // Refuse. In a cell of width 0 every column fails the test, so the empty pixel
                // vector is never written.
                if (column < 0 || column >= width || row < 0 || row >= letter.height) {
                    refuseOrCount(glyph, column + cellLeft, row, width);
                    ++cut;
                    continue;
                }
                letter.pixels[pixelIndex(letter.width, static_cast<int>(column),
                                         static_cast<int>(row))] = value;
            }
        }
        if (cut > 0) {
            result_.clipped.push_back(glyph.name);
            result_.clippedPixels += cut;
        }
        const int index = glyphIndexOfCode(glyph.code);
        // The width is copied first because the letter is moved into the font before the width is
        // needed again.
        const std::uint8_t cellWidth = letter.width;
        result_.font.maxWidth = std::max(result_.font.maxWidth, cellWidth);
        glyphAt(result_.font, index) = std::move(letter);
        setLetterWidth(result_.font, index, cellWidth);
    }

    // Under Refuse the first inked pixel outside the cell ends the import; otherwise this returns
    // and the caller does the counting. The column reported is relative to the glyph's origin, so
    // it can be negative.
    void refuseOrCount(const SourceGlyph& glyph, long long column, long long row,
                       long long width) const
    {
        if (overhang_ != Overhang::Refuse) {
            return;
        }
        throw importError(fileName_,
                          glyph.name + " has ink at column " + std::to_string(column) + ", row " +
                              std::to_string(row) + " of its cell, outside the cell of " +
                              std::to_string(width) + " x " +
                              std::to_string(static_cast<int>(result_.font.height)) +
                              " pixels (advance x ascent + descent); " + names_.fit +
                              " keeps it, " + names_.clip + " cuts it",
                          ErrorKind::TooLarge);
    }

    SourceMetrics metrics_;
    Overhang overhang_;
    const std::string& fileName_;
    const ImportOptionNames& names_;
    long long above_ = 0;
    long long below_ = 0;
    Placement result_;
};

}  // namespace

Placement placeGlyphs(const std::vector<SourceGlyph>& glyphs, SourceMetrics metrics,
                      Overhang overhang, const std::string& fileName,
                      const ImportOptionNames& names)
{
    // An enum can hold a number with no name, and the Placer, which tests only for Fit and Refuse,
    // would treat such a value as Clip.
    if (overhang != Overhang::Fit && overhang != Overhang::Clip && overhang != Overhang::Refuse) {
        throw importError(fileName,
                          "the overhang " + std::to_string(static_cast<int>(overhang)) +
                              " is none of fit, clip and refuse",
                          ErrorKind::InvalidOption);
    }
    checkGlyphs(glyphs);
    std::vector<const SourceGlyph*> inCodeOrder;
    inCodeOrder.reserve(glyphs.size());
    for (const SourceGlyph& glyph : glyphs) {
        inCodeOrder.push_back(&glyph);
    }
    // Codes are distinct after checkGlyphs, so the order is fully determined. It decides the order
    // of the names in the result and which glyph an error names first.
    std::sort(inCodeOrder.begin(), inCodeOrder.end(),
              [](const SourceGlyph* a, const SourceGlyph* b) { return a->code < b->code; });
    return Placer(metrics, overhang, fileName, names).place(std::move(inCodeOrder));
}

}  // namespace quillfax
