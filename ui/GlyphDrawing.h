#pragma once
// The pictures of the two boxes, drawn from the font model alone onto a
// canvas. Plain functions without a window, so that they can be run and
// timed on their own.

#include "font/CellGeometry.h"
#include "font/Ttipofont1.h"

class TCanvas;

// A glyph that the EditChar box draws and edits: present, with at least one
// column and one row. Any other is shown as the black background.
bool hasCells(const quillfax::TLetter& letter);

// How the charset box turns pixel values into colours: the fastest way this
// CPU offers, or the plain way every CPU has. Both draw the same picture.
enum class CharsetRows { Fastest, Plain };

// The charset box: fills the canvas black and draws every present glyph at
// its cell origin, one canvas pixel per glyph pixel, the cells laid out for
// the canvas width. Background pixels and what falls outside are not drawn.
void drawCharset(TCanvas& canvas, const quillfax::Ttipofont1& font,
                 CharsetRows rowDrawing = CharsetRows::Fastest);

// The EditChar box: fills the canvas black; when `selected` is a glyph index
// of the font whose glyph has cells, draws the silver grid of `cell` over the
// whole canvas and fills the inside of every cell whose pixel is not the
// background in its palette colour. Cells narrower than 4 pixels have no
// vertical lines and are filled from their left column; cells lower than 4
// have no horizontal lines and are filled from their top row.
void drawEditChar(TCanvas& canvas, const quillfax::Ttipofont1& font, int selected,
                  quillfax::CellSize cell);
