// The list editor: editing in place, its own keys, its refusals and the way it
// keeps the key map's current row in step with its cursor.

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "charcodes/KeyMap.h"
#include "charcodes/OemCode.h"
#include "tests/support/KeyMapCases.h"
#include "tests/ui/ListEditorHelpers.h"
#include "tests/ui/WaitUntil.h"
#include "ui/ValueListEditor.h"

using quillfax::KeyMapRow;

namespace {

// Rows and current row before, the key pressed, rows and current row after.
void addRowKeyColumns()
{
    // The test data stream their values in this order, and QFETCH finds them by these names. A
    // change here must be carried through rowKeys_data(), rowKeysWhileEditing_data() and both
    // tests that read them.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<int>("expectedCurrent");
}

}  // namespace

// Qt Test runs the private slots as tests and takes the rows for one from the slot of the same
// name with _data added. The plain private methods are helpers and are not run by themselves.
class TestValueListEditor : public QObject {
    Q_OBJECT

private slots:
    // init() and cleanup() run around each data row, not once for a whole test function, so no row
    // sees what an earlier one left in the key map.
    void init();
    void cleanup();

    void startsWithOneEmptyRowUnderTheTitles();
    void gridLinesAreTwoPixelsWide();
    void typingEditsInPlace_data();
    void typingEditsInPlace();
    void refusedEdits_data();
    void refusedEdits();
    void rowKeys_data();
    void rowKeys();
    void rowKeysWhileEditing_data();
    void rowKeysWhileEditing();
    void escapeTakesBackTheRow_data();
    void escapeTakesBackTheRow();
    void loadedPairsGoWhereTheCursorIs();
    void refreshIsNotAnEdit();
    void commitEditStoresAnOpenEdit();
    void tabLeavesTheList_data();
    void tabLeavesTheList();
    void arrowKeysMoveBetweenCells_data();
    void arrowKeysMoveBetweenCells();

private:
    // Rows in the key map and on screen; the first row may be empty only
    // when it is the only one.
    void setRows(const Rows& rows, int currentRow, int currentColumn = 0);
    // Moves the cursor through the view without a key press, so a test can start at a cell without
    // relying on the arrow keys.
    void goTo(int row, int column);
    void type(const QString& text) { typeKeys(editor_.get(), text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        pressKey(editor_.get(), key, modifiers);
    }
    // Asks whether a cell editor is open at this moment; the tests use it to tell typed text still
    // in the cell's editor from text already stored.
    bool editing() const { return openCellEditor(editor_.get()) != nullptr; }

    // The editor between two other controls of a window, with the focus.
    void placeBetweenEdits();

    // After placeBetweenEdits() the editor is also a child of window_, which would delete it too.
    // This pointer must therefore be released before window_.
    std::unique_ptr<TValueListEditor> editor_;
    std::unique_ptr<QWidget> window_;
    // Children of window_, which deletes them. They are set only by placeBetweenEdits(), so only
    // tests that call it can use them.
    QLineEdit* before_ = nullptr;
    QLineEdit* after_ = nullptr;
};

// The editor is shown as a real window because these tests need focus, key events and painting. If
// the wait fails, Qt Test skips the test function for that row.
void TestValueListEditor::init()
{
    editor_ = std::make_unique<TValueListEditor>();
    editor_->resize(135, 561);
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
    editor_->activateWindow();
    editor_->setFocus();
}

void TestValueListEditor::cleanup()
{
    // The order matters: deleting the editor first takes it off the window's list of children, so
    // the window then deletes only the two line edits. The other way round, the editor would be
    // deleted twice.
    editor_.reset();
    window_.reset();
}

// Gives Tab and Shift+Tab somewhere to go: before_ above the editor, after_ below it. The editor
// made by init() is moved into the window, not replaced.
void TestValueListEditor::placeBetweenEdits()
{
    window_ = std::make_unique<QWidget>();
    before_ = new QLineEdit(window_.get());
    editor_->setParent(window_.get());
    editor_->setGeometry(0, 30, 135, 300);
    editor_->show();  // a new parent hides it
    after_ = new QLineEdit(window_.get());
    after_->move(0, 340);
    // Both calls need widgets of the same window, so they come after the editor has its new
    // parent. Together they make the chain before_, editor, after_, whatever order the widgets
    // were made in.
    QWidget::setTabOrder(before_, editor_.get());
    QWidget::setTabOrder(editor_.get(), after_);
    window_->resize(135, 380);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    editor_->setFocus();
    // Focus can arrive after the call that asks for it, so wait first. The comparison after it
    // then fails here, not later in a test, if the focus never came.
    waitUntil([&] { return QApplication::focusWidget() == editor_.get(); });
    QCOMPARE(QApplication::focusWidget(), editor_.get());
}

// Relies on the map starting with one empty row that is current: a pair goes into the current row
// when that is empty, else to the end. So {a, b}, {c, d} gives two rows, not three, while an empty
// first row followed by another pair would be filled by that pair.
void TestValueListEditor::setRows(const Rows& rows, int currentRow, int currentColumn)
{
    quillfax::KeyMap& map = editor_->keyMap();
    for (const KeyMapRow& row : rows) {
        map.addPairAtEnd(row.key, row.value);
    }
    // The map is changed directly here, so the view learns of the new rows only through refresh().
    // That has to come before goTo(), which needs the row to exist in the model.
    map.setCurrentRow(static_cast<std::size_t>(currentRow));
    editor_->refresh();
    goTo(currentRow, currentColumn);
}

void TestValueListEditor::goTo(int row, int column)
{
    editor_->setCurrentIndex(editor_->model()->index(row, column));
}

void TestValueListEditor::startsWithOneEmptyRowUnderTheTitles()
{
    // The map is never without a row: an empty list is one empty row, and the cursor already
    // stands on it.
    QCOMPARE(editor_->keyMap().rows(), kStart);
    QCOMPARE(editor_->model()->rowCount(), 1);
    QCOMPARE(editor_->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Key"));
    QCOMPARE(editor_->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Key to display"));
    QCOMPARE(editor_->columnWidth(0), 55);
    QCOMPARE(editor_->columnWidth(1), 74);
    QVERIFY(editor_->horizontalHeader()->isVisible());
    QVERIFY(!editor_->verticalHeader()->isVisible());
    QCOMPARE(editor_->currentIndex(), editor_->model()->index(0, 0));
}

void TestValueListEditor::gridLinesAreTwoPixelsWide()
{
    setRows({{"a", "b"}, {"c", "d"}}, 0);
    // Only the viewport is grabbed, without the header, so pixel positions have the same origin as
    // visualRect().
    const QImage image = editor_->viewport()->grab().toImage();
    // A cell that is not selected; its text sits at the left.
    const QRect cell = editor_->visualRect(editor_->model()->index(0, 1));
    // Two sampling lines that keep clear of each other's grid line: midY is away from the bottom
    // line, and nearRight is away from both the right line and the text. QRect::right() is the
    // last pixel inside the cell, so with right() at 100 the grid must be at 100 and 99, the
    // inside at 98, and nearRight is 92.
    const int midY = cell.center().y();
    const int nearRight = cell.right() - 8;
    const QRgb grid = image.pixel(cell.right(), midY);
    const QRgb inside = image.pixel(nearRight, midY);
    // Without this, an image of one colour would pass every comparison below.
    QVERIFY(grid != inside);

    QCOMPARE(image.pixel(cell.right() - 1, midY), grid);  // right line, 2 wide
    QCOMPARE(image.pixel(cell.right() - 2, midY), inside);
    QCOMPARE(image.pixel(nearRight, cell.bottom()), grid);  // bottom line, 2 high
    QCOMPARE(image.pixel(nearRight, cell.bottom() - 1), grid);
    QCOMPARE(image.pixel(nearRight, cell.bottom() - 2), inside);
}

void TestValueListEditor::typingEditsInPlace_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Rows>("expected");

    QTest::newRow("key") << 0 << QStringLiteral("a") << Rows{{"a", ""}};
    QTest::newRow("value") << 1 << QStringLiteral("b") << Rows{{"", "b"}};
    // The second character must be dropped, not stored and not put into the next cell.
    QTest::newRow("one character a cell") << 0 << QStringLiteral("ab") << Rows{{"a", ""}};
    // Typed text is Unicode while the map holds one byte in code page 1252: U+00E9 is stored as
    // E9, and the euro sign U+20AC in the next row as 80.
    QTest::newRow("code page 1252 byte") << 0 << QStringLiteral("\u00E9") << Rows{{"\xE9", ""}};
    QTest::newRow("euro sign") << 1 << QStringLiteral("\u20AC") << Rows{{"", "\x80"}};
    // U+0416 has no byte in that code page. The cell stays empty, and this counts neither as an
    // edit nor as an error.
    QTest::newRow("not in code page 1252") << 0 << QStringLiteral("\u0416") << kStart;
    QTest::newRow("equals sign as value") << 1 << QStringLiteral("=") << Rows{{"", "="}};
}

void TestValueListEditor::typingEditsInPlace()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(Rows, expected);

    goTo(0, column);
    // The spies are made after the cursor is placed, so they count only what the typing causes.
    QSignalSpy edited(editor_.get(), &TValueListEditor::edited);
    QSignalSpy errors(editor_.get(), &TValueListEditor::errorRaised);
    type(typed);
    // Typing alone has to open the cell's editor; no other key is pressed first.
    QVERIFY(editing());
    press(Qt::Key_Return);
    QCoreApplication::processEvents();

    QVERIFY(!editing());
    QCOMPARE(editor_->keyMap().rows(), expected);
    // An expected result equal to kStart stands for input that was not taken. Return then closes
    // the editor without an edited signal, since nothing changed.
    QCOMPARE(edited.count(), expected == kStart ? 0 : 1);
    QCOMPARE(errors.count(), 0);
    // The cell shows what the key map holds.
    QCOMPARE(editor_->model()->index(0, column).data().toString(),
             expected == kStart ? QString() : typed.left(1));
}

void TestValueListEditor::refusedEdits_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // The cases come from the shared key map support, so the editor must show the very message
    // given there. Their keys are ANSI bytes and are converted to Unicode before they can be
    // typed.
    for (const quillfax::test::RefusedKeyCase& c : quillfax::test::refusedKeyCases()) {
        QTest::newRow(c.name) << c.rows << QString::fromStdString(quillfax::ansiTextToUtf8(c.key))
                              << QString::fromStdString(c.message);
    }
}

void TestValueListEditor::refusedEdits()
{
    QFETCH(Rows, rows);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // The key is typed into the last row, whose key cell must be empty in every case, because the
    // check at the end expects to find it empty again.
    const int lastRow = static_cast<int>(rows.size()) - 1;
    setRows(rows, lastRow);
    QSignalSpy edited(editor_.get(), &TValueListEditor::edited);
    QStringList reported;
    bool editorOpenWhenReported = false;
    // Whether the editor is open is noted inside the handler, since by the time the test looks, it
    // would be closed either way.
    connect(editor_.get(), &TValueListEditor::errorRaised, this, [&](const QString& m) {
        reported << m;
        editorOpenWhenReported = editing();
    });

    type(typed);
    press(Qt::Key_Return);
    // The report may come after the key press has been handled, so the test waits for it instead
    // of checking at once.
    waitUntil([&] { return reported.size() == 1; });
    QCOMPARE(reported.size(), 1);

    QCOMPARE(reported.first(), message);
    // A modal report must not find an editor that would commit again on losing focus.
    QVERIFY(!editorOpenWhenReported);
    // A refusal leaves no trace: the map, the shown cell and the edited count are all as they were
    // before the typing.
    QCOMPARE(editor_->keyMap().rows(), rows);
    QCOMPARE(editor_->model()->index(lastRow, 0).data().toString(), QString());
    QCOMPARE(edited.count(), 0);
}

void TestValueListEditor::rowKeys_data()
{
    addRowKeyColumns();

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    using quillfax::test::RowCommand;

    // The key map's row commands, through the keys that give them.
    for (const quillfax::test::RowCommandCase& c : quillfax::test::rowCommandCases()) {
        const int current = static_cast<int>(c.current);
        const int expectedCurrent = static_cast<int>(c.expectedCurrent);
        switch (c.command) {
        case RowCommand::InsertAboveCurrent:
            QTest::newRow(c.name) << c.rows << current << Qt::Key_Insert << none << c.expected
                                  << expectedCurrent;
            break;
        case RowCommand::AddBelowLast:
            // Down adds only on the last row; elsewhere it moves (below).
            if (c.current + 1 == c.rows.size()) {
                QTest::newRow(c.name)
                    << c.rows << current << Qt::Key_Down << none << c.expected << expectedCurrent;
            }
            break;
        case RowCommand::DeleteCurrent:
            QTest::newRow(c.name) << c.rows << current << Qt::Key_Delete << ctrl << c.expected
                                  << expectedCurrent;
            break;
        }
    }

    // Keys of the editor alone.
    const Rows ab = {{"a", "b"}};
    const Rows abCd = {{"a", "b"}, {"c", "d"}};
    const Rows abCdEf = {{"a", "b"}, {"c", "d"}, {"e", "f"}};
    QTest::newRow("Down on an earlier row moves") << abCd << 0 << Qt::Key_Down << none << abCd << 1;
    // Only Ctrl+Delete removes a row; the plain key must leave even a filled one alone.
    QTest::newRow("Delete alone keeps the row") << ab << 0 << Qt::Key_Delete << none << ab << 0;
    QTest::newRow("Ctrl+Up goes to the first row")
        << abCdEf << 2 << Qt::Key_Up << ctrl << abCdEf << 0;
    QTest::newRow("Ctrl+Down goes to the last row")
        << abCdEf << 0 << Qt::Key_Down << ctrl << abCdEf << 2;
}

void TestValueListEditor::rowKeys()
{
    QFETCH(Rows, rows);
    QFETCH(int, current);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Rows, expected);
    QFETCH(int, expectedCurrent);

    // The cursor starts in the second column so that the check below can show that row keys keep
    // the column. In the first column a reset to 0 would go unseen.
    setRows(rows, current, 1);
    QSignalSpy edited(editor_.get(), &TValueListEditor::edited);
    press(key, modifiers);

    QCOMPARE(editor_->keyMap().rows(), expected);
    QCOMPARE(editor_->model()->rowCount(), static_cast<int>(expected.size()));
    // The map's current row and the view's cursor are held separately, so each is compared; a row
    // command must move both.
    QCOMPARE(static_cast<int>(editor_->keyMap().currentRow()), expectedCurrent);
    QCOMPARE(editor_->currentIndex().row(), expectedCurrent);
    QCOMPARE(editor_->currentIndex().column(), 1);
    // The signal must come exactly when the rows changed. Ctrl+Up, for instance, moves the cursor
    // but expects the same rows, so it must send none.
    QCOMPARE(edited.isEmpty(), expected == rows);
}

void TestValueListEditor::rowKeysWhileEditing_data()
{
    addRowKeyColumns();

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

    // The key "x" is typed into the current row's key cell and not yet stored.
    QTest::newRow("Down stores the key, then adds a row")
        << kStart << 0 << Qt::Key_Down << none << Rows{{"x", ""}, {"", ""}} << 1;
    // The "x" is stored in row 0 first; the new row then goes in above and pushes it to row 1. The
    // cursor stays at 0, now on the empty row.
    QTest::newRow("Insert stores the key, then adds a row")
        << kStart << 0 << Qt::Key_Insert << none << Rows{{"", ""}, {"x", ""}} << 0;
    QTest::newRow("Ctrl+Up stores the key") << Rows{{"a", "b"}, {"", ""}} << 1 << Qt::Key_Up << ctrl
                                            << Rows{{"a", "b"}, {"x", ""}} << 0;
    // The exception among these keys: the typing is not stored, because its row goes away. Row 1
    // was the last, so the cursor falls back to row 0.
    QTest::newRow("Ctrl+Delete drops the row and the typing")
        << Rows{{"a", "b"}, {"c", "d"}} << 1 << Qt::Key_Delete << ctrl << Rows{{"a", "b"}} << 0;
}

void TestValueListEditor::rowKeysWhileEditing()
{
    QFETCH(Rows, rows);
    QFETCH(int, current);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Rows, expected);
    QFETCH(int, expectedCurrent);

    setRows(rows, current, 0);
    type(QStringLiteral("x"));
    // Makes sure the text is still unstored when the row key arrives; otherwise this would only
    // repeat rowKeys().
    QVERIFY(editing());
    press(key, modifiers);
    QCoreApplication::processEvents();

    QVERIFY(!editing());
    QCOMPARE(editor_->keyMap().rows(), expected);
    QCOMPARE(static_cast<int>(editor_->keyMap().currentRow()), expectedCurrent);
    QCOMPARE(editor_->currentIndex().row(), expectedCurrent);
}

void TestValueListEditor::escapeTakesBackTheRow_data()
{
    QTest::addColumn<bool>("valueStillInEditor");

    QTest::newRow("after both cells were stored") << false;
    QTest::newRow("while the value is being typed") << true;
}

// Escape works on the whole row, not just the open cell: one press must undo the stored key "c" as
// well as the value, whether "d" is stored or still being typed.
void TestValueListEditor::escapeTakesBackTheRow()
{
    QFETCH(bool, valueStillInEditor);

    setRows({{"a", "b"}, {"", ""}}, 1);
    type(QStringLiteral("c"));
    press(Qt::Key_Return);
    // Moving to the value cell stays within row 1, so the content to go back to is still the empty
    // row found on arrival.
    goTo(1, 1);
    type(QStringLiteral("d"));
    if (!valueStillInEditor) {
        press(Qt::Key_Return);
    }
    // Made after the earlier edits, so the single signal expected below is the one for Escape. It
    // is due in both cases, since the stored "c" is taken back in each.
    QSignalSpy edited(editor_.get(), &TValueListEditor::edited);

    press(Qt::Key_Escape);
    QCoreApplication::processEvents();

    QVERIFY(!editing());
    QCOMPARE(editor_->keyMap().rows(), (Rows{{"a", "b"}, {"", ""}}));
    QCOMPARE(edited.count(), 1);

    // The row as the cursor found it is kept: leaving and coming back to a
    // row makes its present content the one Escape goes back to.
    goTo(0, 0);
    type(QStringLiteral("z"));
    press(Qt::Key_Return);
    // Leaving row 0 settles the "z". On return the row to go back to is {z, b}, so Escape must not
    // bring back the "a".
    goTo(1, 0);
    goTo(0, 0);
    press(Qt::Key_Escape);
    QCOMPARE(editor_->keyMap().rows(), (Rows{{"z", "b"}, {"", ""}}));
}

void TestValueListEditor::loadedPairsGoWhereTheCursorIs()
{
    setRows({{"a", "b"}, {"c", "d"}}, 1);
    // Insert leaves {a, b}, an empty row and {c, d}, with the cursor on row 1. Down and Up then go
    // to 2 and back to 1, which checks that the map's current row follows plain cursor moves.
    press(Qt::Key_Insert);  // an empty row between them
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    QCOMPARE(editor_->keyMap().currentRow(), 1u);

    // As a load adds its pairs: into the cursor's row when that is empty.
    editor_->keyMap().addPairAtEnd("x", "y");
    // Row 1 now holds {x, y} and is no longer empty, so this pair goes to the end as row 3.
    editor_->keyMap().addPairAtEnd("z", "w");
    editor_->refresh();
    QCOMPARE(editor_->keyMap().rows(), (Rows{{"a", "b"}, {"x", "y"}, {"c", "d"}, {"z", "w"}}));
    QCOMPARE(editor_->model()->rowCount(), 4);
    QCOMPARE(editor_->model()->index(3, 1).data().toString(), QStringLiteral("w"));
}

// The edited signal is for changes made by the user, so pairs put into the map by code and shown
// with refresh() must not send it.
void TestValueListEditor::refreshIsNotAnEdit()
{
    QSignalSpy edited(editor_.get(), &TValueListEditor::edited);
    editor_->keyMap().addPairAtEnd("a", "b");
    editor_->keyMap().addPairAtEnd("c", "d");
    editor_->refresh();

    QCOMPARE(edited.count(), 0);
    // Two rows, not three: the first pair fills the empty row the map starts with.
    QCOMPARE(editor_->model()->rowCount(), 2);
    QCOMPARE(editor_->model()->index(1, 0).data().toString(), QStringLiteral("c"));
    // The cursor has to survive the refresh on a valid cell, or the next key would have no row to
    // act on.
    QCOMPARE(editor_->currentIndex().row(), 0);
    QVERIFY(editor_->currentIndex().isValid());
}

void TestValueListEditor::commitEditStoresAnOpenEdit()
{
    // With nothing to store, the answer is true, so a caller can treat false as a refusal alone.
    QVERIFY(editor_->commitEdit());  // nothing open

    setRows({{"a", "b"}, {"", ""}}, 1);
    goTo(1, 1);
    type(QStringLiteral("v"));
    QVERIFY(editor_->commitEdit());
    QVERIFY(!editing());
    QCOMPARE(editor_->keyMap().row(1).value, std::string("v"));

    QSignalSpy errors(editor_.get(), &TValueListEditor::errorRaised);
    goTo(1, 0);
    // Row 0 already has the key "a", so this one is refused as a duplicate. The result is false,
    // but the editor closes all the same and the cell goes back to empty.
    type(QStringLiteral("a"));
    QVERIFY(!editor_->commitEdit());
    QVERIFY(!editing());
    QCOMPARE(editor_->keyMap().row(1).key, std::string());
    QCOMPARE(editor_->model()->index(1, 0).data().toString(), QString());
    // Reported before commitEdit returns, so that a command can go on after
    // it, and only once.
    QCOMPARE(errors.count(), 1);
    // Lets the event loop run for a while, so that a second report queued for later would be
    // counted.
    QTest::qWait(20);
    QCOMPARE(errors.count(), 1);
}

void TestValueListEditor::tabLeavesTheList_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QPoint>("cell");    // column, row
    QTest::addColumn<QString>("typed");  // left open in the cell; none: no editor open
    QTest::addColumn<bool>("forward");   // Tab, else Shift+Tab
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<int>("reports");

    const Rows abCd = {{"a", "b"}, {"c", "d"}};
    const Rows abEmpty = {{"a", "b"}, {"", ""}};
    // The first and last cells are both tried in both directions, because Tab must leave the list
    // from wherever the cursor is and not step to the next cell.
    QTest::newRow("Tab on the first cell") << abCd << QPoint(0, 0) << "" << true << abCd << 0;
    QTest::newRow("Tab on the last cell") << abCd << QPoint(1, 1) << "" << true << abCd << 0;
    QTest::newRow("Shift+Tab on the first cell")
        << abCd << QPoint(0, 0) << "" << false << abCd << 0;
    QTest::newRow("Shift+Tab on the last cell") << abCd << QPoint(1, 1) << "" << false << abCd << 0;
    QTest::newRow("Tab stores a key being typed")
        << abEmpty << QPoint(0, 1) << "x" << true << Rows{{"a", "b"}, {"x", ""}} << 0;
    QTest::newRow("Shift+Tab stores a value being typed")
        << abEmpty << QPoint(1, 1) << "y" << false << Rows{{"a", "b"}, {"", "y"}} << 0;
    QTest::newRow("Tab on the last cell stores it")
        << abCd << QPoint(1, 1) << "z" << true << Rows{{"a", "b"}, {"c", "z"}} << 0;
    // Row 0 has the key "a" already. The refusal gives one report and drops the text, but does not
    // hold the focus in the list.
    QTest::newRow("Tab after a duplicate key: refused, and the focus moves")
        << abEmpty << QPoint(0, 1) << "a" << true << abEmpty << 1;
}

void TestValueListEditor::tabLeavesTheList()
{
    QFETCH(Rows, rows);
    QFETCH(QPoint, cell);
    QFETCH(QString, typed);
    QFETCH(bool, forward);
    QFETCH(Rows, expected);
    QFETCH(int, reports);

    placeBetweenEdits();
    // The points hold column and row as x and y, while setRows() takes the row first, hence the
    // swap.
    setRows(rows, cell.y(), cell.x());
    QSignalSpy errors(editor_.get(), &TValueListEditor::errorRaised);
    if (!typed.isEmpty()) {
        type(typed);
        QVERIFY(editing());
    }
    // As the desktop sends them: Shift+Tab is Backtab with Shift held.
    if (forward) {
        press(Qt::Key_Tab);
    } else {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCoreApplication::processEvents();

    // Leaving must do everything in one key press: move the focus, close any open editor and store
    // or refuse its text.
    QCOMPARE(QApplication::focusWidget(), forward ? after_ : before_);
    QVERIFY(!editing());
    QCOMPARE(editor_->keyMap().rows(), expected);
    QCOMPARE(errors.count(), reports);
    // The cursor stays where it was for the way back.
    QCOMPARE(editor_->currentIndex(), editor_->model()->index(cell.y(), cell.x()));
}

void TestValueListEditor::arrowKeysMoveBetweenCells_data()
{
    QTest::addColumn<QPoint>("from");  // column, row
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("Right") << QPoint(0, 0) << Qt::Key_Right << QPoint(1, 0);
    QTest::newRow("Left") << QPoint(1, 1) << Qt::Key_Left << QPoint(0, 1);
    // Row 0 is not the last of the two rows, so Down moves here and does not add a row.
    QTest::newRow("Down") << QPoint(1, 0) << Qt::Key_Down << QPoint(1, 1);
    QTest::newRow("Up") << QPoint(0, 1) << Qt::Key_Up << QPoint(0, 0);
}

void TestValueListEditor::arrowKeysMoveBetweenCells()
{
    QFETCH(QPoint, from);
    QFETCH(Qt::Key, key);
    QFETCH(QPoint, to);

    // The neighbours are there so that an arrow key that left the list would be seen: the focus
    // would be on one of them at the end.
    placeBetweenEdits();
    setRows({{"a", "b"}, {"c", "d"}}, from.y(), from.x());
    press(key);
    QCOMPARE(editor_->currentIndex(), editor_->model()->index(to.y(), to.x()));
    QCOMPARE(QApplication::focusWidget(), editor_.get());
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestValueListEditor)
#include "valuelisteditor_test.moc"
