// The window as it starts: controls, menu, colour box, palette, About and Exit.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>

#include "font/Palette.h"
#include "tests/ui/EditorHarness.h"
#include "tests/ui/WaitUntil.h"
#include "ui/ValueListEditor.h"

// Checks a newly started window against fixed places, texts, fonts, menu entries and colours. The
// class has no fields, and a test that looks at the window builds its own EditorHarness, so
// nothing carries over from one test to the next and their order is free. A slot ending in _data
// fills a table, and Qt Test then runs the slot of the same name once per row, fetching the
// columns by name. Tests that depend on painting on screen, clicks, focus or closing call show()
// first; the others read what construction alone has set up. Dialogs are read from the harness's
// record, where an empty list means that none came up.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void stateAfterStart();
    void controls_data();
    void controls();
    void controlSettings();
    void heightSpinnerOnlyShowsItsValue();
    void tabOrder();
    void substituteFonts();
    void captionsDoNotRunIntoOtherControls();
    void clientAreaSizeAndPlace();
    void resizingKeepsControlsInPlace();
    void menu_data();
    void menu();
    void menuStructure();
    void colourBox();
    void paletteColours_data();
    void paletteColours();
    void paletteColoursAreDistinct();
    void aboutShowsTheNameAndChangesNothing();
    void exitWithNothingChangedClosesWithoutAsking();
};

void StartupTest::stateAfterStart()
{
    EditorHarness e;
    QVERIFY(e.show());
    QCOMPARE(e.form.windowTitle(), QStringLiteral("Quillfax"));
    QCOMPARE(e.form.font().glyphCount, 0);
    // -1 means that no glyph is selected, since 0 would be a valid index. The same number turns up
    // as text in Label1 below.
    QCOMPARE(e.form.selectedGlyph(), -1);
    // A value-initialised TLetter is the reference, so a letter left with any stray content fails,
    // even though the glyph count of 0 already marks the font as empty.
    for (const quillfax::TLetter& letter : e.form.font().letters) {
        QVERIFY(letter == quillfax::TLetter{});
    }
    QVERIFY(!e.form.unpackedData().has_value());
    QVERIFY(e.form.currentFileName().empty());
    QVERIFY(!e.form.isModified());

    // Both boxes were painted black while the window was created.
    QCOMPARE(e.form.PaintBox->image().size(), QSize(257, 321));
    QCOMPARE(e.form.PaintBox_editchar->image().size(), QSize(321, 474));
    QVERIFY(allPixels(e.form.PaintBox->image(), kBlackRgb));
    QVERIFY(allPixels(e.form.PaintBox_editchar->image(), kBlackRgb));
    // image() is the picture the box keeps, while grab() makes the widget paint itself. Checking
    // both catches a box that holds the right picture but draws something else.
    QVERIFY(allPixels(e.form.PaintBox_editchar->grab().toImage(), kBlackRgb));

    QCOMPARE(e.form.Label6->text(), QStringLiteral("00"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("00"));
    QCOMPARE(e.form.Label8->text(), QStringLiteral("x"));
    QCOMPARE(e.form.Label2->text(), QStringLiteral("X,Y"));
    // The EditChar box's first paint wrote the selection into Label1.
    QCOMPARE(e.form.Label1->text(), QStringLiteral("-1"));

    // The list editor starts with one empty row.
    auto* view = qobject_cast<QAbstractItemView*>(e.form.ValueListEditor1);
    // The editor may itself be an item view or only contain one. The cast covers the first case
    // and the child search the second, so the check holds for either build of the widget.
    if (view == nullptr) {
        view = e.form.ValueListEditor1->findChild<QAbstractItemView*>();
    }
    QVERIFY(view != nullptr);
    QCOMPARE(view->model()->rowCount(), 1);
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        QVERIFY(view->model()->index(0, column).data().toString().isEmpty());
    }
    // Asked last, so it covers construction, showing and the painting above.
    QVERIFY(e.dialogs.shown.empty());
}

// Places are x, y, width and height within ClientArea, not within the window, so neither the menu
// bar nor scrolling shifts them.
void StartupTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    // The values must be streamed in the order and with the types of the columns above, because Qt
    // Test matches them by position. The row's name is also the object name that controls()
    // searches for, so it has to be spelled exactly as in the form.
    const auto row = [](const char* name, QRect geometry, const char* text, int pixels, bool bold) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << QString::fromUtf8(text)
                            << pixels << bold;
    };
    row("PaintBox", {24, 160, 257, 321}, "", 11, false);
    row("PaintBox_editchar", {320, 8, 321, 474}, "", 11, false);
    row("Label2", {672, 303, 25, 19}, "X,Y", 16, true);
    row("Label3", {744, 388, 22, 22}, "00", 19, true);
    row("Label4", {672, 367, 51, 16}, "Wincode", 13, false);
    row("Label5", {672, 391, 65, 16}, "ASCII code", 13, false);
    row("Label6", {736, 364, 22, 22}, "00", 19, true);
    row("Label7", {672, 416, 79, 16}, "ASCII symbol", 13, false);
    row("Label8", {757, 416, 10, 18}, "x", 19, false);
    row("Label9", {647, 70, 34, 16}, "Width", 13, false);
    row("Label10", {647, 105, 37, 16}, "Height", 13, false);
    // The first paint of the EditChar box wrote the selection, -1, into Label1.
    row("Label1", {223, 127, 18, 19}, "-1", 16, true);
    row("Label11", {24, 487, 66, 16}, "CharSet Box", 11, true);
    row("Label12", {320, 488, 69, 16}, "EditChar Box", 11, true);
    row("Label13", {660, 480, 97, 16}, "Colour Select Box", 11, true);
    row("Edit1", {672, 335, 25, 26}, "", 16, true);
    // edWidth + udWidth and edHeight + udHeight side by side, as one spin box each.
    row("udWidth", {681, 69, 45, 21}, "0", 11, false);
    row("udHeight", {687, 103, 45, 21}, "0", 11, false);
    row("ColorBox1", {660, 456, 145, 22}, "", 11, false);
    row("Button2", {738, 66, 79, 55}, "Wider/Tighter", 11, false);
    row("Edit3", {799, 193, 28, 21}, "", 11, false);
    // The blank at the end of the caption belongs to it; the comparison is exact.
    row("Button3", {647, 182, 146, 43}, "Copy current char in position: ", 11, false);
    row("ValueListEditor1", {834, 8, 135, 561}, "", 11, false);
}

void StartupTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    // The window is never shown here. The table therefore describes the state after construction,
    // which includes the "-1" that the first paint puts into Label1.
    EditorHarness e;
    auto* control = e.form.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget(), e.form.ClientArea);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label keeps its place, and grows where its text needs more room.
        QCOMPARE(label->pos(), geometry.topLeft());
        QVERIFY(label->width() >= geometry.width() && label->height() >= geometry.height());
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(label->height() >= label->sizeHint().height());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // pixelSize() is -1 for a font whose size was set in points, so this also demands that the
    // controls' fonts are sized in pixels.
    QCOMPARE(control->font().pixelSize(), pixelSize);
    QCOMPARE(control->font().bold(), bold);

    // Stays empty for a control of a type not listed here, such as a paint box or the colour box.
    // For those rows the "" in the table only matches this default and says nothing about their
    // content.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        shown = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        shown = edit->text();
    } else if (auto* spinner = qobject_cast<QSpinBox*>(control)) {
        shown = spinner->text();
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        shown = button->text();
    }
    QCOMPARE(shown, text);
}

void StartupTest::controlSettings()
{
    EditorHarness e;
    TForm1& f = e.form;
    QCOMPARE(f.Edit1->maxLength(), 1);
    // Only the presence of a validator is checked here, not which characters it lets through.
    QVERIFY(f.Edit1->validator() != nullptr);
    QCOMPARE(f.Edit3->maxLength(), 3);

    // 255: the widest glyph and the tallest font the format holds.
    QCOMPARE(f.udWidth->minimum(), 0);
    QCOMPARE(f.udWidth->maximum(), 255);
    QCOMPARE(f.udWidth->singleStep(), 1);
    QVERIFY(!f.udWidth->wrapping());
    QVERIFY(f.udWidth->isEnabled());
    QCOMPARE(f.udHeight->minimum(), 0);
    QCOMPARE(f.udHeight->maximum(), 255);
    // The edits of the two spinners are reachable and show their positions.
    QVERIFY(f.edWidth != nullptr && f.edWidth->parent() == f.udWidth);
    QVERIFY(f.edHeight != nullptr && f.edHeight->parent() == f.udHeight);
    QCOMPARE(f.edWidth->text(), QStringLiteral("0"));
    QCOMPARE(f.edHeight->text(), QStringLiteral("0"));

    for (QLabel* caption : {f.Label11, f.Label12, f.Label13}) {
        QVERIFY(!caption->isEnabled());
        QCOMPARE(caption->alignment(), Qt::AlignCenter);
    }
    // The OEM symbol label needs a font that draws all of code page 850.
    QCOMPARE(QFontInfo(f.Label8->font()).family(), QStringLiteral("DejaVu Sans Mono"));
}

namespace {

const QString kMetricCompatibleSans = QStringLiteral("Liberation Sans");

// A function and not a constant, because QFontDatabase needs the application object, which does
// not exist yet while the file's constants are initialised.
bool hasMetricCompatibleSans() { return QFontDatabase::families().contains(kMetricCompatibleSans); }

}  // namespace

// Only the height's up-down is disabled: its arrows, the arrow keys and the
// wheel leave the value alone, while its edit is enabled and drawn as the
// width's is.
void StartupTest::heightSpinnerOnlyShowsItsValue()
{
    EditorHarness e;
    QVERIFY(e.show());
    TForm1& f = e.form;
    // 7 is clear of both limits, 0 and 255, so a step in either direction would change the value
    // instead of being cut off.
    f.udHeight->setValue(7);
    QVERIFY(f.udHeight->isEnabled());
    QVERIFY(f.edHeight->isEnabled());
    QCOMPARE(f.edHeight->palette().color(QPalette::Text),
             f.edWidth->palette().color(QPalette::Text));

    QStyleOptionSpinBox option;
    option.initFrom(f.udHeight);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // The style is asked where the up arrow lies, so the click hits it whatever the style's
    // layout. The same point serves for udWidth further down, as both spinners are 45 x 21.
    const QRect up = f.udHeight->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                         QStyle::SC_SpinBoxUp, f.udHeight);
    EditorHarness::click(f.udHeight, up.center());
    QTest::keyClick(f.udHeight, Qt::Key_Up);
    QTest::keyClick(f.udHeight, Qt::Key_PageUp);
    // An angle of 120 is one notch of a common mouse wheel, and its positive sign would step the
    // value up.
    QWheelEvent wheel(QPointF(5, 5), f.udHeight->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.udHeight, &wheel);
    // With nothing blocked and a step of 1, the click, Up, Page Up (ten steps) and the wheel would
    // have taken 7 to 8, 9, 19 and 20.
    QCOMPARE(f.udHeight->value(), 7);

    // The width's arrows do step.
    EditorHarness::click(f.udWidth, up.center());
    QTest::keyClick(f.udWidth, Qt::Key_Up);
    // From 0, one step for the click and one for the key. This also proves that the click point
    // used on the height's spinner really hits an arrow.
    QCOMPARE(f.udWidth->value(), 2);
}

// Tab goes through the controls in their tab order, the height's edit among them.
void StartupTest::tabOrder()
{
    EditorHarness e;
    QVERIFY(e.show());
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no target.
    e.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.form));
    TForm1& f = e.form;
    f.Edit1->setFocus();
    waitUntil([&] { return QApplication::focusWidget() == f.Edit1; });
    QCOMPARE(QApplication::focusWidget(), f.Edit1);
    QList<QWidget*> order{QApplication::focusWidget()};
    // Edit1 is already in the list, so seven Tabs complete the eight stops.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget());
    }
    // A spin box takes the focus for its edit.
    const QList<QWidget*> expected{f.Edit1,   f.udWidth, f.udHeight, f.ColorBox1,
                                   f.Button2, f.Edit3,   f.Button3,  f.ValueListEditor1};
    QCOMPARE(order, expected);
}

void StartupTest::substituteFonts()
{
    EditorHarness e;
    TForm1& f = e.form;
    // The expected family depends on the machine: DejaVu Sans stands in where Liberation Sans is
    // not installed.
    const QString sans =
        hasMetricCompatibleSans() ? kMetricCompatibleSans : QStringLiteral("DejaVu Sans");
    // For Arial, Trebuchet MS, Verdana and the window's MS Sans Serif, as drawn.
    for (QWidget* control :
         std::initializer_list<QWidget*>{f.Label4, f.Label11, f.Edit1, f.Button2}) {
        // QFontInfo reports the font that was actually found, whereas QFont would only repeat the
        // family asked for.
        QCOMPARE(QFontInfo(control->font()).family(), sans);
    }
}

// The sizes of the control table were made for Arial: with a font of its
// widths every caption is whole and clear of its neighbours.
void StartupTest::captionsDoNotRunIntoOtherControls()
{
    if (!hasMetricCompatibleSans()) {
        QSKIP("Liberation Sans is not installed; the fallback font is wider than Arial");
    }
    EditorHarness e;
    QVERIFY(e.show());
    // Direct children only: a spin box's inner edit lies in its parent's coordinates, and
    // comparing its geometry with a label's would be meaningless.
    const QList<QWidget*> controls =
        e.form.ClientArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* label :
         e.form.ClientArea->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The room the text needs, not the label's own box, which may be larger. Label9 shows how
        // tight it gets: at x 647 and 34 wide it ends at pixel 680, and udWidth starts at 681, so
        // one more pixel of text would fail.
        const QRect text(label->pos(), label->sizeHint());
        QVERIFY2(label->geometry().contains(text), qPrintable(label->objectName()));
        for (QWidget* other : controls) {
            if (other == label) {
                continue;
            }
            QVERIFY2(!text.intersects(other->geometry()),
                     qPrintable(label->objectName() + " runs into " + other->objectName()));
        }
    }
}

void StartupTest::clientAreaSizeAndPlace()
{
    EditorHarness e;
    QVERIFY(e.show());
    QCOMPARE(e.form.ClientArea->size(), QSize(977, 686));
    // This is the client area's corner on the screen; the window's own top lies higher by the
    // height of the menu bar. With a bar of 23 pixels that puts the window at y 177.
    QCOMPARE(e.form.ClientArea->mapToGlobal(QPoint(0, 0)), QPoint(274, 200));
    QCOMPARE(e.form.centralWidget()->y(), e.form.menuBar()->height());
}

void StartupTest::resizingKeepsControlsInPlace()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.form.resize(1200, 900);
    // A resize may take effect only after events have been handled. The comparison that follows is
    // what fails the test if the size never arrives.
    waitUntil([&] { return e.form.size() == QSize(1200, 900); });
    QCOMPARE(e.form.size(), QSize(1200, 900));
    QCOMPARE(e.form.PaintBox->geometry(), QRect(24, 160, 257, 321));
    QCOMPARE(e.form.ValueListEditor1->geometry(), QRect(834, 8, 135, 561));
    e.form.resize(600, 400);
    waitUntil([&] { return e.form.size() == QSize(600, 400); });
    QCOMPARE(e.form.size(), QSize(600, 400));
    // This box reaches to x 640, past the 600 pixels of the window, and must still be neither
    // moved nor shrunk.
    QCOMPARE(e.form.PaintBox_editchar->geometry(), QRect(320, 8, 321, 474));
}

void StartupTest::menu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("File1") << "File1"
                           << "&File";
    QTest::newRow("OpenFF1") << "OpenFF1"
                             << "Open Charset File .FF...";
    QTest::newRow("SaveAndCompress1") << "SaveAndCompress1"
                                      << "Save And Compress";
    QTest::newRow("Exit1") << "Exit1"
                           << "E&xit";
    QTest::newRow("Help1") << "Help1"
                           << "&Help";
    QTest::newRow("About1") << "About1"
                            << "&About...";
}

void StartupTest::menu()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    EditorHarness e;
    QAction* action = nullptr;
    // File1 and Help1 are menus, whose caption sits on their menuAction(); the other names belong
    // to plain actions. Searching for a QMenu first and then for a QAction lets one table serve
    // both.
    if (auto* menu = e.form.findChild<QMenu*>(name)) {
        action = menu->menuAction();
    } else {
        action = e.form.findChild<QAction*>(name);
    }
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), caption);
    QVERIFY(action->isEnabled());
    // Alt letters only: no other shortcut keys.
    QVERIFY(action->shortcuts().isEmpty());
}

void StartupTest::menuStructure()
{
    EditorHarness e;
    TForm1& f = e.form;
    QCOMPARE(f.MainMenu1, f.menuBar());
    // Comparing whole lists fixes the order too, and an additional entry fails. The parentheses
    // around the braced list keep its comma from splitting the macro's arguments.
    QCOMPARE(f.MainMenu1->actions(),
             (QList<QAction*>{f.File1->menuAction(), f.Help1->menuAction()}));
    QCOMPARE(f.File1->actions(), (QList<QAction*>{f.OpenFF1, f.SaveAndCompress1, f.N5, f.Exit1}));
    QVERIFY(f.N5->isSeparator());
    QCOMPARE(f.Help1->actions(), QList<QAction*>{f.About1});
}

void StartupTest::colourBox()
{
    EditorHarness e;
    QComboBox* box = e.form.ColorBox1;
    QCOMPARE(box->count(), 4);
    // QComboBox makes the first item added to an empty box current by itself, so -1 holds only if
    // the selection is cleared after filling.
    QCOMPARE(box->currentIndex(), -1);
    const QStringList texts{"clBlack", "clAqua", "clGradientActiveCaption", "clHotLight"};
    for (int i = 0; i < box->count(); ++i) {
        QCOMPARE(box->itemText(i), texts[i]);
        QCOMPARE(box->itemData(i).toUInt(),
                 quillfax::kPaletteColourValues[static_cast<std::size_t>(i)]);
        // The swatch shows the colour the item stands for.
        const QImage swatch = box->itemIcon(i).pixmap(12, 12).toImage();
        // The middle of the 12 x 12 swatch, away from any border. pixel() includes the alpha
        // value, so both sides must agree in that as well.
        QCOMPARE(swatch.pixel(6, 6), paletteColour(i));
        const QModelIndex index = box->model()->index(i, 0);
        QCOMPARE(box->itemDelegate()->sizeHint(QStyleOptionViewItem(), index).height(), 16);
    }

    // Filling it again adds nothing.
    e.form.FillColorBox();
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->currentIndex(), -1);
}

void StartupTest::paletteColours_data()
{
    QTest::addColumn<uint>("colourValue");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("black") << 0x00000000u << QColor(0, 0, 0);
    // Read from the high end, the bytes are 00, blue FF, green FF and red 00, which makes red 0,
    // green 255 and blue 255.
    QTest::newRow("aqua") << 0x00FFFF00u << QColor(0, 255, 255);
    QTest::newRow("silver") << 0x00C0C0C0u << QColor(192, 192, 192);
    QTest::newRow("red is the low byte") << 0x000000FFu << QColor(255, 0, 0);
    QTest::newRow("blue is the third byte") << 0x00FF0000u << QColor(0, 0, 255);
    // With FF in the top byte the low byte is the number of a system colour, not red: 1B is 27.
    // The expected colour is fixed, so the desktop's theme must not influence it.
    QTest::newRow("system 27") << 0xFF00001Bu << QColor(185, 209, 234);
    QTest::newRow("system 26") << 0xFF00001Au << QColor(0, 102, 204);
}

void StartupTest::paletteColours()
{
    QFETCH(uint, colourValue);
    QFETCH(QColor, colour);
    // QColor built from a QRgb ignores the alpha value, so only red, green and blue are compared
    // here.
    QCOMPARE(QColor(rgbOfColourValue(colourValue)), colour);
}

void StartupTest::paletteColoursAreDistinct()
{
    const auto colours = paletteRgb();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Starting at i + 1 compares each pair once and no colour with itself. Distinct colours
        // are what lets a pixel's colour tell which palette entry it came from.
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            QVERIFY2(colours[i] != colours[j],
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }
}

void StartupTest::aboutShowsTheNameAndChangesNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.form.About1->trigger();
    // The whole transcript is compared, so a second dialog would fail as well as a wrong text.
    QCOMPARE(e.dialogs.transcript(), QStringList{"Message: Quillfax"});
    QVERIFY(e.form.isVisible());
    QCOMPARE(e.form.selectedGlyph(), -1);
    QCOMPARE(e.form.font().glyphCount, 0);
}

void StartupTest::exitWithNothingChangedClosesWithoutAsking()
{
    EditorHarness e;
    QVERIFY(e.show());
    // A loaded font makes this more than closing an empty window: opening a file must not itself
    // count as a change.
    e.open(quillfax::test::makeFont(4, {3, 3}));
    e.form.Exit1->trigger();
    // The form belongs to the harness and outlives its closing, so it can still be asked whether
    // it is visible.
    QVERIFY(!e.form.isVisible());
    QVERIFY(e.dialogs.shown.empty());
}

// Supplies main() with the application object and runs the private slots. The .moc file is
// included below because a Q_OBJECT class defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
