#pragma once
// The main window's menu and controls: names, geometry, fonts, texts,
// settings and tab order, and nothing behind them. The editor connects its
// handlers to them; the start-up benchmark's floor shows them bare.

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QRect;
class QScrollArea;
class QSpinBox;
class QWidget;
class TPaintBox;
class TValueListEditor;

struct TMainWindowControls {
    // The client area holds the controls at their places; the scroll area
    // around it shows scroll bars only while the window is smaller than it.
    QScrollArea* ClientScroll = nullptr;
    QWidget* ClientArea = nullptr;
    TPaintBox* PaintBox = nullptr;           // the charset box
    TPaintBox* PaintBox_editchar = nullptr;  // the EditChar box
    QLabel* Label1 = nullptr;                // the selected glyph index, above the charset box
    QLabel* Label2 = nullptr;    // "X,Y": column and row of the EditChar cell under the pointer
    QLabel* Label3 = nullptr;    // the OEM code of the shown glyph, beside "ASCII code"
    QLabel* Label4 = nullptr;    // the caption "Wincode"
    QLabel* Label5 = nullptr;    // the caption "ASCII code"
    QLabel* Label6 = nullptr;    // the ANSI code of the shown glyph, beside "Wincode"
    QLabel* Label7 = nullptr;    // the caption "ASCII symbol"
    QLabel* Label8 = nullptr;    // the OEM character of the shown glyph, beside "ASCII symbol"
    QLabel* Label9 = nullptr;    // the caption "Width", beside the width spinner
    QLabel* Label10 = nullptr;   // the caption "Height", beside the height spinner
    QLabel* Label11 = nullptr;   // the caption "CharSet Box", under the charset box
    QLabel* Label12 = nullptr;   // the caption "EditChar Box", under the EditChar box
    QLabel* Label13 = nullptr;   // the caption "Colour Select Box", under the colour box
    QLineEdit* Edit1 = nullptr;  // select a glyph by typed character
    // Each spin box stands for an edit with its attached up-down.
    QSpinBox* udWidth = nullptr;
    QLineEdit* edWidth = nullptr;
    QSpinBox* udHeight = nullptr;
    QLineEdit* edHeight = nullptr;
    QComboBox* ColorBox1 = nullptr;  // the colour select box
    QPushButton* Button2 = nullptr;  // Wider/Tighter
    QLineEdit* Edit3 = nullptr;      // target of a copy
    QPushButton* Button3 = nullptr;  // Copy
    TValueListEditor* ValueListEditor1 = nullptr;

    // --- Menu.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* OpenFF1 = nullptr;
    QAction* SaveAndCompress1 = nullptr;
    QAction* N5 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
};

// Names and titles `window`, gives it its menu, a client area with the
// controls, and its place and size; the controls belong to the window.
TMainWindowControls buildMainWindowControls(QMainWindow& window);

// The place for a window of geometry `window` within `area`, the available
// part of its screen: unchanged where it lies inside; moved inside where it
// fits but leaves it; in a direction where it is larger than the area, the
// area's extent from the area's edge.
QRect fitIntoArea(const QRect& window, const QRect& area);

// Gives `window` (not shown yet) the place fitIntoArea finds on its screen.
void fitToScreen(QWidget& window);
