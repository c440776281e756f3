#include "ui/MainWindowControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSize>
#include <QSpinBox>

#include <algorithm>
#include <utility>

#include "ui/Dialogs.h"
#include "ui/OemConversion.h"
#include "ui/PaintBox.h"
#include "ui/ValueListEditor.h"
#include "ui/WidgetBuilding.h"
#include "ui/WrapButton.h"

namespace {

constexpr int kClientWidth = 977;
constexpr int kClientHeight = 686;
// Where the client area's top-left corner goes on the screen; the window's own origin lies higher
// by the menu bar.
constexpr QPoint kClientOrigin(274, 200);
constexpr int kColourItemHeight = 16;
// The widest glyph and the tallest font the FF format holds, so that the
// spinners show every glyph's true size and any width can be typed.
constexpr int kSpinnerMaximum = 255;

// Hands back the same pointer with its own type, so a control is created, named, placed and stored
// in one expression. The rectangle is relative to the parent.
template <typename Control>
Control* place(Control* control, const char* name, const QRect& geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

void buildMenu(QMenuBar* bar, TMainWindowControls& c)
{
    c.MainMenu1 = bar;
    bar->setObjectName(QStringLiteral("MainMenu1"));

    c.File1 = addMenu(bar, "File1", "&File");
    c.OpenFF1 = addMenuItem(c.File1, "OpenFF1", "Open Charset File .FF...");
    c.SaveAndCompress1 = addMenuItem(c.File1, "SaveAndCompress1", "Save And Compress");
    c.N5 = c.File1->addSeparator();
    c.N5->setObjectName(QStringLiteral("N5"));
    c.Exit1 = addMenuItem(c.File1, "Exit1", "E&xit");

    c.Help1 = addMenu(bar, "Help1", "&Help");
    c.About1 = addMenuItem(c.Help1, "About1", "&About...");
}

// In the order of the window's children, which is also the order they paint in.
void buildControls(QWidget* client, TMainWindowControls& c)
{
    // The box's width also sets how the charset cells wrap, both when drawing and when a click is
    // turned into a glyph index.
    c.PaintBox = place(new TPaintBox(client), "PaintBox", {24, 160, 257, 321});
    c.PaintBox_editchar = place(new TPaintBox(client), "PaintBox_editchar", {320, 8, 321, 474});

    c.Label2 = makeLabel(client, "Label2", "X,Y", {672, 303, 25, 19}, sansFont(16, true));
    c.Label3 = makeLabel(client, "Label3", "00", {744, 388, 22, 22}, sansFont(19, true));
    c.Label4 = makeLabel(client, "Label4", "Wincode", {672, 367, 51, 16}, sansFont(13));
    c.Label5 = makeLabel(client, "Label5", "ASCII code", {672, 391, 65, 16}, sansFont(13));
    c.Label6 = makeLabel(client, "Label6", "00", {736, 364, 22, 22}, sansFont(19, true));
    c.Label7 = makeLabel(client, "Label7", "ASCII symbol", {672, 416, 79, 16}, sansFont(13));
    c.Label8 = makeLabel(client, "Label8", "x", {757, 416, 10, 18}, oemFont(19));
    c.Label9 = makeLabel(client, "Label9", "Width", {647, 70, 34, 16}, sansFont(13));
    c.Label10 = makeLabel(client, "Label10", "Height", {647, 105, 37, 16}, sansFont(13));
    c.Label1 = makeLabel(client, "Label1", "00", {223, 127, 18, 19}, sansFont(16, true));
    c.Label11 = makeBoxCaption(client, "Label11", "CharSet Box", {24, 487, 66, 16});
    c.Label12 = makeBoxCaption(client, "Label12", "EditChar Box", {320, 488, 69, 16});
    c.Label13 = makeBoxCaption(client, "Label13", "Colour Select Box", {660, 480, 97, 16});

    c.Edit1 = place(new QLineEdit(client), "Edit1", {672, 335, 25, 26});
    c.Edit1->setFont(sansFont(16, true));
    c.Edit1->setMaxLength(1);
    // The edit is the validator's parent and so frees it; setValidator alone takes no ownership.
    c.Edit1->setValidator(new TOemConversion(c.Edit1));

    // edWidth and udWidth: the spin box's edit is the edit, its arrows the up-down.
    c.udWidth = makeSpinner(client, "udWidth", {681, 69, 45, 21}, kSpinnerMaximum);
    // This is the spin box's internal edit, owned by the spin box, so it must not be deleted or
    // placed separately.
    c.edWidth = c.udWidth->findChild<QLineEdit*>();
    // Only the height's up-down is disabled: its edit stays readable and in the tab order.
    c.udHeight =
        makeSpinner(client, "udHeight", {687, 103, 45, 21}, kSpinnerMaximum, TSpinArrows::Disabled);
    c.edHeight = c.udHeight->findChild<QLineEdit*>();

    c.ColorBox1 = place(new QComboBox(client), "ColorBox1", {660, 456, 145, 22});
    c.ColorBox1->setItemDelegate(new TFixedHeightItemDelegate(kColourItemHeight, c.ColorBox1));
    // A 12-pixel swatch leaves 2 pixels above and below in a 16-pixel item. The items themselves
    // are added later, by TForm1::FillColorBox.
    c.ColorBox1->setIconSize(QSize(12, 12));

    c.Button2 = place(new TWrapButton(QStringLiteral("Wider/Tighter"), client), "Button2",
                      {738, 66, 79, 55});
    c.Edit3 = place(new QLineEdit(client), "Edit3", {799, 193, 28, 21});
    c.Edit3->setMaxLength(3);
    c.Button3 = place(new TWrapButton(QStringLiteral("Copy current char in position: "), client),
                      "Button3", {647, 182, 146, 43});
    c.ValueListEditor1 =
        place(new TValueListEditor(client), "ValueListEditor1", {834, 8, 135, 561});

    // Each call puts its second widget right after its first, so the pairs must run from front to
    // back; shuffled calls would break the chain.
    QWidget::setTabOrder(c.Edit1, c.udWidth);
    QWidget::setTabOrder(c.udWidth, c.udHeight);
    QWidget::setTabOrder(c.udHeight, c.ColorBox1);
    QWidget::setTabOrder(c.ColorBox1, c.Button2);
    QWidget::setTabOrder(c.Button2, c.Edit3);
    QWidget::setTabOrder(c.Edit3, c.Button3);
    QWidget::setTabOrder(c.Button3, c.ValueListEditor1);
}

}  // namespace

TMainWindowControls buildMainWindowControls(QMainWindow& window)
{
    TMainWindowControls controls;
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    window.setFont(sansFont(11));
    buildMenu(window.menuBar(), controls);

    // The scroll area draws nothing of its own and takes no focus, so at full
    // size the window is its client area alone.
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("ClientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    window.setCentralWidget(scroll);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    client->resize(kClientWidth, kClientHeight);
    // In its place before the controls, so they are made with the window's font.
    scroll->setWidget(client);
    buildControls(client, controls);
    controls.ClientScroll = scroll;
    controls.ClientArea = client;

    // The client area keeps its place and size whatever height the menu bar has.
    const int menuHeight = controls.MainMenu1->sizeHint().height();
    window.setGeometry(kClientOrigin.x(), kClientOrigin.y() - menuHeight, kClientWidth,
                       kClientHeight + menuHeight);
    return controls;
}

namespace {

// The start of a window of `length` at `start` along one direction of an area
// from `areaStart` of `areaLength`, and its length.
std::pair<int, int> fitSpan(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength) {
        return {areaStart, areaLength};
    }
    return {std::clamp(start, areaStart, areaStart + areaLength - length), length};
}

}  // namespace

QRect fitIntoArea(const QRect& window, const QRect& area)
{
    const auto [x, width] = fitSpan(window.x(), window.width(), area.x(), area.width());
    const auto [y, height] = fitSpan(window.y(), window.height(), area.y(), area.height());
    return {x, y, width, height};
}

void fitToScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen != nullptr) {
        window.setGeometry(fitIntoArea(window.geometry(), screen->availableGeometry()));
    }
}
