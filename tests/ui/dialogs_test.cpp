// The real dialogs of TQtDialogs, answered from a timer while they are modal,
// and the two text rules behind them.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include "tests/support/TempDir.h"
#include "tests/ui/WaitUntil.h"
#include "ui/Dialogs.h"

namespace {

// Runs `answer` on the first modal widget of type T once it is up. `answer`
// closes it; should a failed check return early, it is closed here instead.
template <typename T>
void whenModal(std::function<void(T*)> answer, bool* ran)
{
    // The dialog call that follows blocks in its own event loop, so this function must return
    // first and the timer must outlive it. Callers therefore arm it before they open the dialog.
    // `answer` is copied into the lambda, but `ran` and what `answer` captures by reference stay
    // the caller's and must live until the dialog has closed.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ran] {
        // The cast gives null both when nothing is modal yet and when the modal widget is of
        // another type; either way the next tick, 10 ms later, looks again.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopped before answering, because `answer` may handle events itself, as waitUntil does,
        // and another tick would then answer the same dialog twice. The deletion is put off since
        // this code runs inside the timer's own signal. `ran` records that the dialog came up, not
        // that the checks in `answer` passed.
        timer->stop();
        timer->deleteLater();
        *ran = true;
        // A failed QVERIFY or QCOMPARE returns from `answer` alone and leaves the dialog open,
        // which would keep the test blocked in it. The QPointer turns null if the dialog was
        // destroyed in the meantime.
        QPointer<T> guard(dialog);
        answer(dialog);
        if (guard && guard->isVisible()) {
            // The cast reaches the public QDialog::done, which QFileDialog redeclares as
            // protected; the call is virtual, so the override still runs.
            static_cast<QDialog*>(guard.data())->done(QDialog::Rejected);
        }
    });
    timer->start();
}

// The names the file dialog lists at this moment, sorted so that a comparison does not depend on
// the view's order. Without a view or model the list is empty, which a caller sees as a mismatch.
QStringList listedNames(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (view == nullptr || view->model() == nullptr) {
        return names;
    }
    // Rows are counted below the view's root, the folder on show; the model's top level would be a
    // different set of entries.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        names.append(view->model()->index(row, 0, root).data().toString());
    }
    names.sort();
    return names;
}

}  // namespace

// Each test arms whenModal, makes the blocking call on TQtDialogs, then checks `ran` beside the
// result, so a dialog that never appeared cannot pass for an answered one. A slot ending in _data
// fills the table for the slot of the same name without it.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void errorReportText_data();
    void errorReportText();
    void nameFilters_data();
    void nameFilters();
    void openDialogSettingsAndTypedNameGetsTheExtension();
    void openDialogListsBothCasesAndOffersTheLastName();
    void messageBoxes_data();
    void messageBoxes();
    void plainMessagesAreCentredOnTheScreen();
    void confirmAnswers();
    void saveQuestionAnswers_data();
    void saveQuestionAnswers();
};

// The row names compare the last character's code with that of the full stop, 0x2E: a stop is
// added only after a character above it. The hyphen (0x2D) and the slash (0x2F) are its direct
// neighbours and pin the boundary from both sides.
void DialogsTest::errorReportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a letter gets a full stop") << "Stream read error"
                                               << "Stream read error.";
    QTest::newRow("a full stop stays single") << "Done."
                                              << "Done.";
    QTest::newRow("a closing quote is below it") << "Cannot open file \"a\""
                                                 << "Cannot open file \"a\"";
    QTest::newRow("a bracket is below it") << "(x)"
                                           << "(x)";
    QTest::newRow("a hyphen is below it") << "x-"
                                          << "x-";
    QTest::newRow("a slash is above it") << "in /tmp/"
                                         << "in /tmp/.";
    QTest::newRow("a digit is above it") << "offset 65536"
                                         << "offset 65536.";
    // The letter is U+00FC, so the comparison has to work on characters; as a signed byte it would
    // count as below the full stop.
    QTest::newRow("a non-ASCII letter is above it") << "Schrift ü"
                                                    << "Schrift ü.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void DialogsTest::errorReportText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TDialogs::errorReportText(message), shown);
}

// A filter is a chain of description|patterns pairs, and each pair becomes one Qt entry with its
// patterns in brackets after the description.
void DialogsTest::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    // The dialog matches without regard to case, so a description that shows
    // its patterns in another case reads as it is written.
    QTest::newRow("the font filter")
        << "Font files (*.ff)|*.FF" << QStringList{"Font files (*.ff)"};
    // Four parts make two entries. The semicolon becomes a space and *.Log keeps its case; the
    // second description already shows *.*, so nothing is added to it.
    QTest::newRow("several patterns and entries")
        << "Texts|*.txt;*.Log|All files (*.*)|*.*"
        << QStringList{"Texts (*.txt *.Log)", "All files (*.*)"};
    // Qt takes the patterns from the last brackets of an entry, so without the added (*.FF) the
    // dialog would list *.fnt files instead.
    QTest::newRow("a description showing other patterns gets its own")
        << "Fonts (*.fnt)|*.FF" << QStringList{"Fonts (*.fnt) (*.FF)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void DialogsTest::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(qtNameFilters(filter), qt);
}

void DialogsTest::openDialogSettingsAndTypedNameGetsTheExtension()
{
    quillfax::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    TQtDialogs dialogs;
    TOpenDialog settings{QStringLiteral("Font files (*.ff)|*.FF"), QStringLiteral("FF"), {}};

    bool ran = false;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            // Only Qt's own dialog has child widgets; with a native one the findChild lookups
            // below would find nothing.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            // The name need not exist.
            QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
            QCOMPARE(dialog->nameFilters(), QStringList{"Font files (*.ff)"});
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types != nullptr);
            QCOMPARE(types->currentText(), QStringLiteral("Font files (*.ff)"));
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("FF"));
            QVERIFY(dialog->isSizeGripEnabled());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            // The full path makes the result independent of the folder the dialog starts in. The
            // name has no extension, so the accepted name must end in the default suffix: "new
            // font" becomes "new font.FF".
            name->setText(folder + QStringLiteral("/new font"));
            QTest::keyClick(name, Qt::Key_Return);
        },
        &ran);
    const bool chosen = dialogs.executeOpen(nullptr, settings);
    QVERIFY(ran);
    QVERIFY(chosen);
    QCOMPARE(settings.FileName, folder + QStringLiteral("/new font.FF"));
}

void DialogsTest::openDialogListsBothCasesAndOffersTheLastName()
{
    quillfax::test::TempDir dir;
    // Two names differ in the case of the extension and must both be listed; c.txt has another
    // extension, and d.ffx shows that the pattern must match to the end of the name.
    for (const char* name : {"a.ff", "b.FF", "c.txt", "d.ffx"}) {
        dir.write(name, std::string_view("x"));
    }
    const QString folder = QString::fromStdString(dir.path());
    TQtDialogs dialogs;
    // The remembered name is a full path, which the dialog has to split: its folder becomes the
    // directory shown, its last part the text of the name field.
    TOpenDialog settings{QStringLiteral("Font files (*.ff)|*.FF"), QStringLiteral("FF"),
                         folder + QStringLiteral("/b.FF")};

    bool ran = false;
    whenModal<QFileDialog>(
        [&](QFileDialog* dialog) {
            QCOMPARE(dialog->directory().absolutePath(), folder);
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                     QStringLiteral("b.FF"));
            // The folder's contents arrive while events are handled, so the list may still be
            // empty or partial when the dialog comes up. The comparison after the wait reports the
            // names actually found.
            waitUntil([&] { return listedNames(dialog) == QStringList{"a.ff", "b.FF"}; });
            QCOMPARE(listedNames(dialog), (QStringList{"a.ff", "b.FF"}));
            dialog->reject();
        },
        &ran);
    QVERIFY(!dialogs.executeOpen(nullptr, settings));
    QVERIFY(ran);
    // Cancelled: the remembered name stays.
    QCOMPARE(settings.FileName, folder + QStringLiteral("/b.FF"));
}

void DialogsTest::messageBoxes_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("icon");
    // The markup must appear as typed, not as bold text. The text also ends in a character above
    // the full stop, so the missing stop shows that plain messages do not go through
    // errorReportText.
    QTest::newRow("plain message") << false << "Quillfax <b>x</b>"
                                   << "Quillfax <b>x</b>" << int(QMessageBox::NoIcon);
    QTest::newRow("error report") << true << "Stream write error"
                                  << "Stream write error." << int(QMessageBox::Critical);
}

void DialogsTest::messageBoxes()
{
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, icon);
    TQtDialogs dialogs;
    bool ran = false;
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Quillfax"));
            QCOMPARE(box->text(), shown);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(int(box->icon()), icon);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
            box->button(QMessageBox::Ok)->click();
        },
        &ran);
    if (error) {
        dialogs.showError(nullptr, text);
    } else {
        dialogs.showMessage(nullptr, text);
    }
    QVERIFY(ran);
}

// A plain message stands in the middle of the screen, not over the window
// that shows it; the other boxes stay over their window.
void DialogsTest::plainMessagesAreCentredOnTheScreen()
{
    QWidget window;
    window.setGeometry(10, 10, 200, 150);
    window.show();
    // The frame's position is dependable only once the window is on screen, so the centres are
    // taken after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    const QPoint windowCentre = window.frameGeometry().center();
    // Were the two centres close together, the loop below could not tell which one a box was
    // placed on. On an 800 x 600 screen with a frameless window they are (399,299) and (109,84), a
    // distance of 290 + 215 = 505.
    QVERIFY((screenCentre - windowCentre).manhattanLength() > 100);

    TQtDialogs dialogs;
    for (const bool plain : {true, false}) {
        QPoint centre;
        bool ran = false;
        whenModal<QMessageBox>(
            [&](QMessageBox* box) {
                // Measured before the click, while the box is still up where it was placed.
                centre = box->frameGeometry().center();
                box->button(QMessageBox::Ok)->click();
            },
            &ran);
        if (plain) {
            dialogs.showMessage(&window, QStringLiteral("Quillfax"));
        } else {
            dialogs.showError(&window, QStringLiteral("Stream read error"));
        }
        QVERIFY(ran);
        const QPoint wanted = plain ? screenCentre : windowCentre;
        // The distance is the sum of both axes, which leaves room for rounding when sizes are
        // halved: one pixel off each way passes, two and one does not.
        QVERIFY2((centre - wanted).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2, wanted %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(wanted.x())
                                .arg(wanted.y())));
    }
}

void DialogsTest::confirmAnswers()
{
    TQtDialogs dialogs;
    // Both answers are tried, since a confirm that returned a constant would pass with either one
    // alone.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        bool ran = false;
        whenModal<QMessageBox>(
            [&](QMessageBox* box) {
                QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
                QCOMPARE(box->icon(), QMessageBox::Question);
                QCOMPARE(box->text(), QStringLiteral("Replace A char with B char?"));
                QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                box->button(button)->click();
            },
            &ran);
        const bool yes = dialogs.confirm(nullptr, QStringLiteral("Replace A char with B char?"));
        QVERIFY(ran);
        QCOMPARE(yes, button == QMessageBox::Yes);
    }
}

// Buttons and answers travel as int so that the table can also hold -1, which is no button but
// stands for pressing Escape.
void DialogsTest::saveQuestionAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(TDialogs::SaveAnswer::Yes);
    QTest::newRow("No") << int(QMessageBox::No) << int(TDialogs::SaveAnswer::No);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << int(TDialogs::SaveAnswer::Cancel);
    // Closing the box without choosing must count as Cancel, never as No, which would mean going
    // on without saving.
    QTest::newRow("Escape") << -1 << int(TDialogs::SaveAnswer::Cancel);
}

void DialogsTest::saveQuestionAnswers()
{
    QFETCH(int, button);
    QFETCH(int, answer);
    TQtDialogs dialogs;
    bool ran = false;
    whenModal<QMessageBox>(
        [&](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Quillfax"));
            QCOMPARE(box->standardButtons(),
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (button < 0) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(static_cast<QMessageBox::StandardButton>(button))->click();
            }
        },
        &ran);
    const TDialogs::SaveAnswer got = dialogs.askSaveChanges(nullptr, QStringLiteral("Save?"));
    QVERIFY(ran);
    QCOMPARE(int(got), answer);
}

// QTEST_MAIN creates the QApplication that widgets need and runs the slots. The .moc include after
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
