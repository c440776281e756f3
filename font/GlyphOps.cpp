#include "font/GlyphOps.h"

#include <stdexcept>
#include <string>

namespace quillfax {

namespace {

std::size_t cellCount(int rows, int columns)
{
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
}

// Lays the glyph's rows out at `newWidth` columns: kept columns carry their
// pixels, added ones are background. All old pixels are in the matrix before
// the array is resized.
void relayout(TLetter& letter, int newWidth)
{
    const int oldWidth = letter.width;
    const int height = letter.height;
    Tmatrice matrix(height, newWidth);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < newWidth; ++c) {
            matrix.at(r, c) = c < oldWidth ? letter.pixels[pixelIndex(oldWidth, c, r)] : 0;
        }
    }

    letter.pixels.resize(cellCount(height, newWidth));
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < newWidth; ++c) {
            letter.pixels[pixelIndex(newWidth, c, r)] = matrix.at(r, c);
        }
    }
}

std::size_t matrixCells(int rows, int columns)
{
    if (rows < 0 || columns < 0) {
        throw std::invalid_argument("a matrix cannot have a negative size");
    }
    return cellCount(rows, columns);
}

void checkSlot(int index)
{
    if (index < 0 || index >= kGlyphSlots) {
        throw std::out_of_range("glyph index " + std::to_string(index) + " is out of range");
    }
}

}  // namespace

Tmatrice::Tmatrice(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(matrixCells(rows, columns))
{
}

std::uint8_t& Tmatrice::at(int row, int column)
{
    return cells_[cellCount(row, columns_) + static_cast<std::size_t>(column)];
}

void WidenLetter(TLetter& letter, int n)
{
    if (n < 1) {
        throw std::invalid_argument("WidenLetter needs at least one column");
    }
    relayout(letter, letter.width + n);
}

void NarrowLetter(TLetter& letter, int n)
{
    if (n < 1 || n > letter.width) {
        throw std::invalid_argument("NarrowLetter needs 1 to width columns");
    }
    relayout(letter, letter.width - n);
}

bool setGlyphWidth(Ttipofont1& font, int index, int newWidth)
{
    if (newWidth < 0 || newWidth > 255) {
        throw std::invalid_argument("a glyph width must be 0 to 255");
    }
    if (index < 0 || index >= kGlyphSlots) {
        return false;
    }
    const auto slot = static_cast<std::size_t>(index);
    TLetter& letter = font.letters[slot];
    if (letter.present == 0) {
        return false;
    }

    // Only a copy of an absent glyph is present with height 0 in a font that
    // has rows; it gets the font's rows so that its pixels stay width x font height.
    if (letter.height == 0 && font.height > 0) {
        letter.height = font.height;
        letter.pixels.resize(cellCount(letter.height, letter.width), 0);
    }

    const int width = letter.width;
    if (newWidth > width) {
        WidenLetter(letter, newWidth - width);
    } else if (newWidth < width) {
        NarrowLetter(letter, width - newWidth);
    }
    setLetterWidth(font, index, static_cast<std::uint8_t>(newWidth));
    return true;
}

void copyGlyph(Ttipofont1& font, int from, int to)
{
    checkSlot(from);
    checkSlot(to);
    putGlyph(font, to, font.letters[static_cast<std::size_t>(from)]);
    // The window's copy leaves its target present, even when the source is absent.
    font.letters[static_cast<std::size_t>(to)].present = 1;
}

void putGlyph(Ttipofont1& font, int to, const TLetter& source)
{
    checkSlot(to);
    TLetter& target = font.letters[static_cast<std::size_t>(to)];
    target.present = source.present;
    setLetterWidth(font, to, source.width);
    target.height = source.height;
    target.pixels = source.pixels;  // a new array of its own
}

}  // namespace quillfax
