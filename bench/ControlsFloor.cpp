/*
 * Fills a main window with a menu and a client area full of controls that do nothing when used.
 * The window gets its name, title and font first, then the menu, then the central widget with the
 * controls at fixed places. The outer geometry is set last, because it depends on the height of
 * the finished menu bar.
 */
#include "bench/ControlsFloor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSize>
#include <QSpinBox>

#include "ui/Dialogs.h"
#include "ui/OemConversion.h"
#include "ui/PaintBox.h"
#include "ui/ValueListEditor.h"
#include "ui/WidgetBuilding.h"
#include "ui/WrapButton.h"

namespace {

// Width and height of the client area alone; the menu bar's height is added on top when the window
// is sized.
constexpr int kClientWidth = 977;
constexpr int kClientHeight = 686;
// Where the client area's top left corner goes on the screen, not the window's.
constexpr QPoint kClientOrigin(274, 200);

void buildMenu(QMenuBar* bar)
{
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Every menu entry shares this empty handler, so choosing one, Exit included, has no effect.
    const auto nothing = [] {};
    QMenu* file = addMenu(bar, "File1", "&File");
    addMenuItem(file, "OpenFF1", "Open Charset File .FF...", nothing);
    addMenuItem(file, "SaveAndCompress1", "Save And Compress", nothing);
    file->addSeparator()->setObjectName(QStringLiteral("N5"));
    addMenuItem(file, "Exit1", "E&xit", nothing);
    QMenu* help = addMenu(bar, "Help1", "&Help");
    addMenuItem(help, "About1", "&About...", nothing);
}

// Names and positions a control that already has its parent; the geometry is relative to that
// parent. It returns the control under its own type, so the caller can go on with setters such as
// setMaxLength without a cast.
template <typename Control>
Control* place(Control* control, const char* name, const QRect& geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// Everything is created as a child of `client`, which owns and deletes it. Only the controls that
// need more settings or a place in the tab order are kept in a variable.
void buildControls(QWidget* client)
{
    place(new TPaintBox(client), "PaintBox", {24, 160, 257, 321});
    place(new TPaintBox(client), "PaintBox_editchar", {320, 8, 321, 474});

    makeLabel(client, "Label2", "X,Y", {672, 303, 25, 19}, sansFont(16, true));
    makeLabel(client, "Label3", "00", {744, 388, 22, 22}, sansFont(19, true));
    makeLabel(client, "Label4", "Wincode", {672, 367, 51, 16}, sansFont(13));
    makeLabel(client, "Label5", "ASCII code", {672, 391, 65, 16}, sansFont(13));
    makeLabel(client, "Label6", "00", {736, 364, 22, 22}, sansFont(19, true));
    makeLabel(client, "Label7", "ASCII symbol", {672, 416, 79, 16}, sansFont(13));
    makeLabel(client, "Label8", "x", {757, 416, 10, 18}, oemFont(19));
    makeLabel(client, "Label9", "Width", {647, 70, 34, 16}, sansFont(13));
    makeLabel(client, "Label10", "Height", {647, 105, 37, 16}, sansFont(13));
    makeLabel(client, "Label1", "00", {223, 127, 18, 19}, sansFont(16, true));
    makeBoxCaption(client, "Label11", "CharSet Box", {24, 487, 66, 16});
    makeBoxCaption(client, "Label12", "EditChar Box", {320, 488, 69, 16});
    makeBoxCaption(client, "Label13", "Colour Select Box", {660, 480, 97, 16});

    auto* edit1 = place(new QLineEdit(client), "Edit1", {672, 335, 25, 26});
    edit1->setFont(sansFont(16, true));
    edit1->setMaxLength(1);
    // A line edit does not take ownership of its validator, so the edit is made its parent as
    // well.
    edit1->setValidator(new TOemConversion(edit1));

    QWidget* width = makeSpinner(client, "udWidth", {681, 69, 45, 21}, 255);
    QWidget* height =
        makeSpinner(client, "udHeight", {687, 103, 45, 21}, 255, TSpinArrows::Disabled);

    auto* colours = place(new QComboBox(client), "ColorBox1", {660, 456, 145, 22});
    colours->setItemDelegate(new TFixedHeightItemDelegate(16, colours));
    colours->setIconSize(QSize(12, 12));

    auto* wider = place(new TWrapButton(QStringLiteral("Wider/Tighter"), client), "Button2",
                        {738, 66, 79, 55});
    auto* target = place(new QLineEdit(client), "Edit3", {799, 193, 28, 21});
    target->setMaxLength(3);
    auto* copy = place(new TWrapButton(QStringLiteral("Copy current char in position: "), client),
                       "Button3", {647, 182, 146, 43});
    auto* keyMap = place(new TValueListEditor(client), "ValueListEditor1", {834, 8, 135, 561});

    // Each call puts its second widget right after its first, so the pairs have to run from the
    // front of the chain to its end: Edit1, udWidth, udHeight, ColorBox1, Button2, Edit3, Button3,
    // ValueListEditor1.
    QWidget::setTabOrder(edit1, width);
    QWidget::setTabOrder(width, height);
    QWidget::setTabOrder(height, colours);
    QWidget::setTabOrder(colours, wider);
    QWidget::setTabOrder(wider, target);
    QWidget::setTabOrder(target, copy);
    QWidget::setTabOrder(copy, keyMap);
}

}  // namespace

void buildControlsFloor(QMainWindow& window)
{
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    window.setFont(sansFont(11));
    buildMenu(window.menuBar());

    auto* client = new QWidget(&window);
    client->setObjectName(QStringLiteral("ClientArea"));
    window.setCentralWidget(client);
    buildControls(client);

    // Asked only now that the menus are in the bar, since the hint depends on them. With a bar 22
    // pixels high the window starts at y 178 and is 708 high, which leaves the client area at y
    // 200 with its 686 pixels.
    const int menuHeight = window.menuBar()->sizeHint().height();
    window.setGeometry(kClientOrigin.x(), kClientOrigin.y() - menuHeight, kClientWidth,
                       kClientHeight + menuHeight);
}
