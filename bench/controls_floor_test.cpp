// The start-up floor holds the editor's controls: the same classes, names,
// geometry, fonts, texts, settings, menu and tab order as the editor's
// window, so that its start-up cost stays that of the editor's controls,
// and none of the editor's logic, so that it stays a floor.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTest>
#include <QValidator>

#include <utility>

#include "tests/ui/EditorHarness.h"
#include "ui/MainWindowControls.h"
#include "ui/PaintBox.h"
#include "ui/ValueListEditor.h"
#include "ui/WidgetBuilding.h"

namespace {

// The pixel size reads -1 for a font whose size was set in points, so such fonts all show as
// "-1px" and differ here only by family and bold. A bold 11-pixel Sans gives "Sans 11px bold".
QString describeFont(const QFont& font)
{
    return QStringLiteral("%1 %2px%3")
        .arg(font.family())
        .arg(font.pixelSize())
        .arg(font.bold() ? QStringLiteral(" bold") : QString());
}

// Position first, then size: a rectangle at 8,16 that is 100 wide and 20 high gives "8,16 100x20".
QString describeRect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Appends one line for the menu and one for each action in its order, so a moved item shows up as
// a difference. A submenu would appear only as an item; its own entries are not followed.
void describeMenu(const QMenu* menu, QStringList& out)
{
    out << QStringLiteral("menu %1 \"%2\"").arg(menu->objectName(), menu->title());
    for (const QAction* action : menu->actions()) {
        out << QStringLiteral("  item %1 \"%2\"%3")
                   .arg(action->objectName(), action->text(),
                        action->isSeparator() ? QStringLiteral(" separator") : QString());
    }
}

// Picks the settings to compare by the control's class. A control of another class, such as a
// paint box, gives an empty string and is compared by the other columns of its line alone.
QString describeSettings(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return QStringLiteral("\"%1\" align %2")
            .arg(label->text())
            .arg(static_cast<int>(label->alignment()));
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        // typeid on the dereferenced pointer names the validator's dynamic class, so a subclass
        // does not pass for its base. The null test has to come first, because an edit may have no
        // validator.
        const QValidator* validator = edit->validator();
        return QStringLiteral("\"%1\" max %2 validator %3")
            .arg(edit->text())
            .arg(edit->maxLength())
            .arg(validator != nullptr ? QString::fromLatin1(typeid(*validator).name())
                                      : QStringLiteral("none"));
    }
    if (const auto* spinner = qobject_cast<const QSpinBox*>(control)) {
        return QStringLiteral("\"%1\" %2..%3 step %4 wrap %5 type %6")
            .arg(spinner->text())
            .arg(spinner->minimum())
            .arg(spinner->maximum())
            .arg(spinner->singleStep())
            .arg(spinner->wrapping())
            .arg(QString::fromLatin1(typeid(*spinner).name()));
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return QStringLiteral("\"%1\"").arg(button->text());
    }
    if (const auto* box = qobject_cast<const QComboBox*>(control)) {
        // The height is asked of the delegate with an invalid index, so it needs no items. The
        // item count is left out on purpose: the editor's colour box is filled and the floor's is
        // empty.
        const QSize itemSize = box->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex());
        return QStringLiteral("icons %1x%2 item height %3")
            .arg(box->iconSize().width())
            .arg(box->iconSize().height())
            .arg(itemSize.height());
    }
    return {};
}

// Everything about the window that costs at start-up and can be compared.
QStringList describe(QMainWindow& window)
{
    // The lines have a fixed order (window, menus, client area, controls, tab order), because the
    // caller compares two descriptions index by index.
    QStringList out;
    out << QStringLiteral("window %1 \"%2\" %3 %4")
               .arg(window.objectName(), window.windowTitle(), describeFont(window.font()),
                    describeRect(window.geometry()));
    // Each entry of the menu bar has to carry a menu, since describeMenu reads it without a null
    // check.
    for (const QAction* action : window.menuBar()->actions()) {
        describeMenu(action->menu(), out);
    }
    QWidget* client = window.findChild<QWidget*>(QStringLiteral("ClientArea"));
    out << QStringLiteral("client %1").arg(client->objectName());
    // Direct children only, so the edits inside the spinners are not listed as controls. They come
    // in the order of the child list, so the same controls created in another order also count as
    // a difference.
    for (const QWidget* control :
         client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(QString::fromLatin1(typeid(*control).name()), control->objectName(),
                        describeRect(control->geometry()), describeFont(control->font()),
                        control->isEnabled() ? QStringLiteral("enabled")
                                             : QStringLiteral("disabled"),
                        describeSettings(control));
    }
    QWidget* first = client->findChild<QWidget*>(QStringLiteral("Edit1"));
    QStringList tabOrder;
    // Walks the focus chain, which is a ring, once round from Edit1. Edit1 must itself take Tab
    // focus and lie directly in the client area, or the walk would never meet its start again. If
    // it is not found, the tab order stays empty.
    for (QWidget* w = first; w != nullptr;) {
        tabOrder << w->objectName();
        do {
            // Steps over what Tab does not reach and over widgets nested deeper or outside the
            // client area. StrongFocus contains the TabFocus bit and is kept; ClickFocus does not
            // and is skipped.
            w = w->nextInFocusChain();
        } while ((w->focusPolicy() & Qt::TabFocus) == 0 || w->parentWidget() != client);
        if (w == first) {
            break;
        }
    }
    out << QStringLiteral("tab order %1").arg(tabOrder.join(QLatin1Char(' ')));
    return out;
}

}  // namespace

class ControlsFloorTest : public QObject {
    Q_OBJECT

private slots:
    void holdsTheEditorsControls();
    // Qt Test runs a slot with the suffix _data first, to fill the table, and then calls the slot
    // of the same name once for each row.
    void hasNoneOfTheEditorsLogic_data();
    void hasNoneOfTheEditorsLogic();
    void editorKeepsTheBuiltControls();
};

void ControlsFloorTest::holdsTheEditorsControls()
{
    EditorHarness editor;
    QMainWindow floor;
    buildMainWindowControls(floor);
    // The editor's start writes the selection into Label1; the floor has no start.
    setLabelText(floor.findChild<QLabel*>(QStringLiteral("Label1")), editor.form.Label1->text());

    const QStringList expected = describe(editor.form);
    const QStringList actual = describe(floor);
    // The sizes are compared first: a failed QCOMPARE leaves the function, so the loop below
    // cannot index past the end of the shorter list. Comparing line by line then reports the first
    // control that differs instead of two whole lists.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i], expected[i]);
    }
    // Every control of the window is there: 23 beside the menu bar and the client area.
    QCOMPARE(floor.findChild<QWidget*>(QStringLiteral("ClientArea"))
                 ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                 .size(),
             23);
    // Nor does the floor run the editor's start, which fills the colour box.
    QVERIFY(editor.form.ColorBox1->count() > 0);
    QCOMPARE(floor.findChild<QComboBox*>(QStringLiteral("ColorBox1"))->count(), 0);
}

namespace {

enum class THandler { Paint, MouseDown, MouseMove };

// True when the box has something assigned to the given event. The box must not be null, so a name
// looked up by the caller has to exist in the window.
bool hasHandler(const TPaintBox* box, THandler handler)
{
    switch (handler) {
    case THandler::Paint: return static_cast<bool>(box->OnPaint);
    case THandler::MouseDown: return static_cast<bool>(box->OnMouseDown);
    case THandler::MouseMove: return static_cast<bool>(box->OnMouseMove);
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return false;
}

}  // namespace

void ControlsFloorTest::hasNoneOfTheEditorsLogic_data()
{
    // Column names and types must match the QFETCH lines of the test. Each row pairs the object
    // name of a paint box with one event, and the row's name appears in a failure message.
    QTest::addColumn<QString>("box");
    QTest::addColumn<THandler>("handler");
    QTest::newRow("charset paint") << QStringLiteral("PaintBox") << THandler::Paint;
    QTest::newRow("charset press") << QStringLiteral("PaintBox") << THandler::MouseDown;
    QTest::newRow("editchar paint") << QStringLiteral("PaintBox_editchar") << THandler::Paint;
    QTest::newRow("editchar press") << QStringLiteral("PaintBox_editchar") << THandler::MouseDown;
    QTest::newRow("editchar move") << QStringLiteral("PaintBox_editchar") << THandler::MouseMove;
}

void ControlsFloorTest::hasNoneOfTheEditorsLogic()
{
    QFETCH(QString, box);
    QFETCH(THandler, handler);
    EditorHarness editor;
    QMainWindow floor;
    buildMainWindowControls(floor);

    // The editor is checked as well, so that the floor's missing handler means something: if the
    // editor stopped using a handler, the row would fail here rather than pass for nothing.
    QVERIFY(hasHandler(editor.form.findChild<TPaintBox*>(box), handler));
    QVERIFY(!hasHandler(floor.findChild<TPaintBox*>(box), handler));
}

// The editor's members are the controls built for it, each under its own name.
void ControlsFloorTest::editorKeepsTheBuiltControls()
{
    EditorHarness editor;
    TForm1& f = editor.form;
    // Widgets, menus and actions share one table through their common base QObject. A control
    // added to the window is covered only once it has a row here.
    const std::pair<const char*, QObject*> members[] = {
        {"PaintBox", f.PaintBox},
        {"PaintBox_editchar", f.PaintBox_editchar},
        {"Label1", f.Label1},
        {"Label2", f.Label2},
        {"Label3", f.Label3},
        {"Label4", f.Label4},
        {"Label5", f.Label5},
        {"Label6", f.Label6},
        {"Label7", f.Label7},
        {"Label8", f.Label8},
        {"Label9", f.Label9},
        {"Label10", f.Label10},
        {"Label11", f.Label11},
        {"Label12", f.Label12},
        {"Label13", f.Label13},
        {"Edit1", f.Edit1},
        {"udWidth", f.udWidth},
        {"udHeight", f.udHeight},
        {"ColorBox1", f.ColorBox1},
        {"Button2", f.Button2},
        {"Edit3", f.Edit3},
        {"Button3", f.Button3},
        {"ValueListEditor1", f.ValueListEditor1},
        {"MainMenu1", f.MainMenu1},
        {"File1", f.File1},
        {"OpenFF1", f.OpenFF1},
        {"SaveAndCompress1", f.SaveAndCompress1},
        {"N5", f.N5},
        {"Exit1", f.Exit1},
        {"Help1", f.Help1},
        {"About1", f.About1},
    };
    for (const auto& [name, member] : members) {
        const QString expected = QString::fromLatin1(name);
        // Must precede the name check, which dereferences the member; on failure it reports which
        // one is null.
        QVERIFY2(member != nullptr, name);
        QCOMPARE(member->objectName(), expected);
        // The lookup by name must lead back to the same object. This fails if the member lies
        // outside the form's object tree, or if another object of that name is found first.
        QCOMPARE(f.findChild<QObject*>(expected), member);
    }
    // The spinners' edits are the edits inside them.
    QCOMPARE(f.edWidth, f.udWidth->findChild<QLineEdit*>());
    QCOMPARE(f.edHeight, f.udHeight->findChild<QLineEdit*>());
}

QTEST_MAIN(ControlsFloorTest)
#include "controls_floor_test.moc"
