#pragma once
// How the desktop knows the editor: the name of its desktop entry (also the
// icon's name) and the icon, a quill in the editor's four inks.

#include <QIcon>
#include <QImage>

inline constexpr char kDesktopFileName[] = "io.github.quillfax.Quillfax";

// The drawing itself, 16 x 16 pixels; transparent around the quill.
QImage appIconDrawing();

// The drawing magnified to `size` x `size` pixels without blur: each of its
// pixels a square block. `size` is a multiple of 16; any other size is
// std::invalid_argument.
QImage appIconAt(int size);

// The drawing at the sizes docks and task bars ask for.
QIcon appIcon();
