#pragma once
// Building the window's controls: fonts in pixels with the substitutes this
// desktop has, labels that grow to show their text, the spinners, the colour
// swatches and the menu items.

#include <QFont>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStyledItemDelegate>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSpinBox;
class QWidget;

// The window's sans-serif font, `pixels` high: it stands for Arial, MS Sans
// Serif, Trebuchet MS and Verdana.
QFont sansFont(int pixels, bool bold = false);
// The font that draws the characters of the OEM code page ("Terminal").
QFont oemFont(int pixels);

// A label at `geometry` that grows to show its whole text.
QLabel* makeLabel(QWidget* parent, const char* name, const char* text, const QRect& geometry,
                  const QFont& font);
// A caption under a box: centred and greyed.
QLabel* makeBoxCaption(QWidget* parent, const char* name, const char* text, const QRect& geometry);
// Sets the text and lets the label grow to show it.
void setLabelText(QLabel* label, const QString& text);

enum class TSpinArrows { Enabled, Disabled };

// A spin box of range 0 to `maximum`, step 1, no wrap-around, at 0. With its
// arrows disabled it only shows its value: neither the arrows, the arrow keys
// nor the wheel step it, and its edit stays enabled.
QSpinBox* makeSpinner(QWidget* parent, const char* name, const QRect& geometry, int maximum,
                      TSpinArrows arrows = TSpinArrows::Enabled);

// A small square of `colour` with a black frame, for an item of the colour box.
QIcon swatch(QRgb colour);

// Items of a fixed height in a drop-down list.
class TFixedHeightItemDelegate final : public QStyledItemDelegate {
public:
    TFixedHeightItemDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
};

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption);

// An item of `menu`; whoever owns the window connects what it does.
QAction* addMenuItem(QMenu* menu, const char* name, const char* caption);
