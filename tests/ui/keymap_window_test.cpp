// The key map in the window: at every Open the list editor shows the key map
// of the font's folder or its parent, written back last at every save, and
// its edits count as unsaved changes.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "charcodes/KeyMap.h"
#include "tests/ui/EditorHarness.h"
#include "tests/ui/ListEditorHelpers.h"
#include "tests/ui/WaitUntil.h"
#include "ui/ValueListEditor.h"

using quillfax::KeyMapRow;
using quillfax::Ttipofont1;
using quillfax::test::fontFileBytes;
using quillfax::test::FsStep;
using Kind = TScriptedDialogs::Kind;
using Answer = TDialogs::SaveAnswer;
using Bytes = std::vector<std::uint8_t>;

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(FsStep)

namespace {

const Bytes kTwoEntries = {0x02, 'a', 'b', 'c', 'd'};

// The fonts live in "fonts"; its parent is the harness's folder.
const std::string kFonts = "fonts";

std::string fontPath(const EditorHarness& e, const std::string& name = "a.FF")
{
    return e.makeFolder(kFonts) + "/" + name;
}

// Writes `font` into the fonts folder and opens it through the dialog.
std::string openFont(EditorHarness& e, const Ttipofont1& font, const std::string& name = "a.FF")
{
    const std::string path = fontPath(e, name);
    quillfax::test::writeFontFile(path, font);
    e.openPath(path);
    return path;
}

// What the list editor shows, row by row: as many rows as the view knows of,
// which the key map can outgrow when it is changed without a refresh.
Rows shownRows(const TValueListEditor& view)
{
    Rows rows;
    const QAbstractItemModel& model = *view.model();
    for (int r = 0; r < view.verticalHeader()->count(); ++r) {
        const auto cell = [&](int column) {
            return model.data(model.index(r, column)).toString().toStdString();
        };
        rows.push_back({cell(TValueListEditor::kKeyColumn), cell(TValueListEditor::kValueColumn)});
    }
    return rows;
}

// The map and the screen agree, and hold `expected`.
void checkRows(const TForm1& form, const Rows& expected)
{
    QCOMPARE(form.ValueListEditor1->keyMap().rows(), expected);
    QCOMPARE(shownRows(*form.ValueListEditor1), expected);
}

// Types `text` into a cell of the list editor; Return stores it unless the
// cell is to stay open.
void typeInCell(TValueListEditor* view, int row, int column, const QString& text, bool store = true)
{
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, column));
    typeKeys(view, text);
    if (store) {
        pressKey(view, Qt::Key_Return);
    }
}

// Types the rows in as a user does, adding each row below the last with Down.
void typeRows(TValueListEditor* view, const Rows& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        if (i > 0) {
            view->setCurrentIndex(view->model()->index(row - 1, 0));
            QTest::keyClick(view, Qt::Key_Down);
        }
        if (!rows[i].key.empty()) {
            typeInCell(view, row, TValueListEditor::kKeyColumn,
                       QString::fromStdString(rows[i].key));
        }
        if (!rows[i].value.empty()) {
            typeInCell(view, row, TValueListEditor::kValueColumn,
                       QString::fromStdString(rows[i].value));
        }
    }
}

// The first font as A/FONT.FF and the second as B/OTHER.FF, each folder with
// the key-map file given (none for no bytes); returns the two font names.
std::pair<std::string, std::string> twoFolders(EditorHarness& e, const Bytes& inA, const Bytes& inB)
{
    const std::pair<std::string, std::string> fonts{e.makeFolder("A") + "/FONT.FF",
                                                    e.makeFolder("B") + "/OTHER.FF"};
    for (const auto& [folder, keyMap] : {std::pair{"A", inA}, std::pair{"B", inB}}) {
        if (!keyMap.empty()) {
            e.dir.write(std::string(folder) + "/movrel.txt", keyMap);
        }
    }
    quillfax::test::writeFontFile(fonts.first, firstFont());
    quillfax::test::writeFontFile(fonts.second, secondFont());
    return fonts;
}

bool touchesKeyMap(const quillfax::test::FsCall& call)
{
    return QString::fromStdString(call.path).endsWith(QLatin1String("movrel.txt"));
}

std::vector<std::string> entriesOf(const EditorHarness& e, const std::string& folder)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(e.dir.file(folder)))
                                   .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        names.push_back(name.toStdString());
    }
    return names;
}

// Sets the process's current directory for one test and puts it back after.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) : before_(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(path));
    }
    ~CurrentDirectory() { QDir::setCurrent(before_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    QString before_;
};

}  // namespace

class KeyMapWindowTest : public QObject {
    Q_OBJECT

private slots:
    void openLoadsTheKeyMapOfTheFontsFolder_data();
    void openLoadsTheKeyMapOfTheFontsFolder();
    void reopeningAFontOfTheSameFolderShowsItsKeyMapOnce();
    void fontsOfTwoFoldersKeepTheirOwnKeyMaps_data();
    void fontsOfTwoFoldersKeepTheirOwnKeyMaps();
    void editedKeyMapIsSavedToItsOwnFolderBeforeTheNextOpen_data();
    void editedKeyMapIsSavedToItsOwnFolderBeforeTheNextOpen();
    void failedLoadStillShowsTheNewFontAndTheRowsBefore_data();
    void failedLoadStillShowsTheNewFontAndTheRowsBefore();
    void saveWritesTheKeyMapLast_data();
    void saveWritesTheKeyMapLast();
    void refusedKeyMapIsReportedAfterTheFontIsWritten_data();
    void refusedKeyMapIsReportedAfterTheFontIsWritten();
    void failingSaves_data();
    void failingSaves();
    void keyMapEditsAndTheSaveQuestion_data();
    void keyMapEditsAndTheSaveQuestion();
    void exitAfterTheKeyMapFailed_data();
    void exitAfterTheKeyMapFailed();
    void refusedCellEditIsReportedAndTheCommandGoesOn_data();
    void refusedCellEditIsReportedAndTheCommandGoesOn();
    void titlesStayReadableInBothColumns();
    void tabLeavesTheListForTheNextControl_data();
    void tabLeavesTheListForTheNextControl();
};

void KeyMapWindowTest::openLoadsTheKeyMapOfTheFontsFolder_data()
{
    QTest::addColumn<Bytes>("inFontsFolder");  // empty: no file there
    QTest::addColumn<Bytes>("inParent");
    QTest::addColumn<Rows>("expected");

    QTest::newRow("in the font's folder") << kTwoEntries << Bytes{} << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("in its parent folder") << Bytes{} << kTwoEntries << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("in both: the font's folder wins")
        << Bytes{0x01, 'x', 'y'} << kTwoEntries << Rows{{"x", "y"}};
    QTest::newRow("nowhere") << Bytes{} << Bytes{} << kStart;
}

void KeyMapWindowTest::openLoadsTheKeyMapOfTheFontsFolder()
{
    QFETCH(Bytes, inFontsFolder);
    QFETCH(Bytes, inParent);
    QFETCH(Rows, expected);

    EditorHarness e;
    QVERIFY(e.show());
    const std::string path = fontPath(e);
    if (!inFontsFolder.empty()) {
        e.dir.write(kFonts + "/movrel.txt", inFontsFolder);
    }
    if (!inParent.empty()) {
        e.dir.write("movrel.txt", inParent);
    }

    // A key map in the process's current directory is no business of the font's.
    quillfax::test::TempDir elsewhere;
    elsewhere.write("movrel.txt", Bytes{0x01, 'z', 'z'});
    const CurrentDirectory cwd(elsewhere.path());
    quillfax::test::writeFontFile(path, firstFont());
    e.openPath(path);

    QCOMPARE(e.dialogs.shownOf(Kind::Open).size(), e.dialogs.shown.size());
    QVERIFY(e.form.font() == firstFont());
    QCOMPARE(e.form.workingDirectory(), e.dir.file(kFonts));
    QCOMPARE(QDir::currentPath(), QString::fromStdString(elsewhere.path()));
    checkRows(e.form, expected);
    QVERIFY(!e.form.isModified());
}

// Open replaces the rows with the folder's key map: a font of the same folder
// opened again shows that key map once, and without an error.
void KeyMapWindowTest::reopeningAFontOfTheSameFolderShowsItsKeyMapOnce()
{
    EditorHarness e;
    QVERIFY(e.show());
    fontPath(e);
    e.dir.write(kFonts + "/movrel.txt", kTwoEntries);
    openFont(e, firstFont());
    openFont(e, secondFont(), "b.FF");
    openFont(e, firstFont());

    QCOMPARE(e.dialogs.shownOf(Kind::Open).size(), e.dialogs.shown.size());
    QVERIFY(e.form.font() == firstFont());
    checkRows(e.form, (Rows{{"a", "b"}, {"c", "d"}}));
    QVERIFY(!e.form.isModified());
}

void KeyMapWindowTest::fontsOfTwoFoldersKeepTheirOwnKeyMaps_data()
{
    QTest::addColumn<Bytes>("inB");  // empty: no key-map file there
    QTest::addColumn<Rows>("shown");
    QTest::addColumn<Bytes>("savedInB");

    QTest::newRow("the same key with another value")
        << Bytes{0x01, 'a', 'y'} << Rows{{"a", "y"}} << Bytes{0x01, 'a', 'y'};
    QTest::newRow("other keys") << kTwoEntries << Rows{{"a", "b"}, {"c", "d"}} << kTwoEntries;
    QTest::newRow("no key map in B") << Bytes{} << kStart << Bytes{0x00};
}

// A/FONT.FF with a -> x, then B/OTHER.FF: the list shows B's key map alone,
// and the save writes B's rows into B's file and leaves A's file alone.
void KeyMapWindowTest::fontsOfTwoFoldersKeepTheirOwnKeyMaps()
{
    QFETCH(Bytes, inB);
    QFETCH(Rows, shown);
    QFETCH(Bytes, savedInB);

    EditorHarness e;
    QVERIFY(e.show());
    const Bytes inA = {0x01, 'a', 'x'};
    const auto [a, b] = twoFolders(e, inA, inB);
    e.openPath(a);
    checkRows(e.form, (Rows{{"a", "x"}}));
    e.openPath(b);

    QCOMPARE(e.dialogs.shownOf(Kind::Open).size(), e.dialogs.shown.size());
    QVERIFY(e.form.font() == secondFont());
    checkRows(e.form, shown);
    QVERIFY(!e.form.isModified());

    e.dialogs.clear();
    e.form.SaveAndCompress1->trigger();
    QVERIFY(e.dialogs.shown.empty());
    QCOMPARE(e.dir.read("B/movrel.txt"), savedInB);
    QCOMPARE(e.dir.read("A/movrel.txt"), inA);
    QVERIFY(!e.dir.exists("movrel.txt"));
}

// The key-map edits of the first folder are what the save question before
// the second Open is about: Yes keeps them in the first folder's file.
void KeyMapWindowTest::editedKeyMapIsSavedToItsOwnFolderBeforeTheNextOpen_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<Bytes>("inA");
    QTest::newRow("Yes") << int(Answer::Yes) << Bytes{0x02, 'a', 'x', 'q', 'r'};
    QTest::newRow("No") << int(Answer::No) << Bytes{0x01, 'a', 'x'};
}

void KeyMapWindowTest::editedKeyMapIsSavedToItsOwnFolderBeforeTheNextOpen()
{
    QFETCH(int, answer);
    QFETCH(Bytes, inA);

    EditorHarness e;
    QVERIFY(e.show());
    const auto [a, b] = twoFolders(e, Bytes{0x01, 'a', 'x'}, Bytes{0x01, 'a', 'y'});
    e.openPath(a);
    typeRows(e.form.ValueListEditor1, {{"a", "x"}, {"q", "r"}});
    QVERIFY(e.form.isModified());

    e.dialogs.clear();
    e.dialogs.saveAnswers.push_back(static_cast<Answer>(answer));
    e.openPath(b);

    QCOMPARE(e.dialogs.shownOf(Kind::SaveQuestion).size(), std::size_t{1});
    QCOMPARE(e.dir.read("A/movrel.txt"), inA);
    QCOMPARE(e.dir.read("B/movrel.txt"), (Bytes{0x01, 'a', 'y'}));
    checkRows(e.form, (Rows{{"a", "y"}}));
    QVERIFY(!e.form.isModified());
}

void KeyMapWindowTest::failedLoadStillShowsTheNewFontAndTheRowsBefore_data()
{
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("error");  // "%1": the second folder's key-map file
    QTest::addColumn<Rows>("expected");

    // The first folder's row a -> b goes; the rows read before the error show.
    QTest::newRow("a key twice with different values")
        << Bytes{0x03, 'c', 'd', 'a', 'x', 'c', 'e'} << false
        << "A key with the name of \"c\" already exists." << Rows{{"c", "d"}, {"a", "x"}};
    QTest::newRow("a count above its entries")
        << Bytes{0x03, 'c', 'd', 'e', 'f'} << false
        << "Stream read error: the key-map file \"%1\" holds 5 bytes, too few for its count of 3 "
           "entries, which needs 7."
        << Rows{{"c", "d"}, {"e", "f"}};
    QTest::newRow("an empty file")
        << Bytes{} << false << "Stream read error: the key-map file \"%1\" is empty." << kStart;
    QTest::newRow("an equals sign as key")
        << Bytes{0x02, 'c', 'd', '=', 'x'} << false << "Key may not contain equals sign (\"=\")"
        << Rows{{"c", "d"}};
    QTest::newRow("a file that cannot be read")
        << kTwoEntries << true
        << "Cannot open file \"%1\". " + QString::fromLatin1(quillfax::test::kInjectedReason) + "."
        << kStart;
}

// The charset box shows the font now in the model even when the key
// map fails after it, and the rows added before the error show too.
void KeyMapWindowTest::failedLoadStillShowsTheNewFontAndTheRowsBefore()
{
    QFETCH(Bytes, file);
    QFETCH(bool, unreadable);
    QFETCH(QString, error);
    QFETCH(Rows, expected);

    EditorHarness e;
    QVERIFY(e.show());
    e.dir.write("movrel.txt", Bytes{0x01, 'a', 'b'});  // the parent of both folders
    openFont(e, firstFont());
    checkRows(e.form, (Rows{{"a", "b"}}));
    const QImage firstCharset = e.form.PaintBox->image();

    const std::string second = e.makeFolder("second");
    e.dir.write("second/movrel.txt", file);
    const std::string path = second + "/b.FF";
    quillfax::test::writeFontFile(path, secondFont());
    if (unreadable) {
        e.fs.failAt(FsStep::Read, 4);  // font, key map, font, key map
    }
    e.dialogs.clear();
    e.openPath(path);

    const QString keyMapFile =
        QString::fromStdString((std::filesystem::path(second) / "movrel.txt").string());
    QCOMPARE(e.dialogs.transcript(),
             (QStringList{"Open: " + QString::fromStdString(fontPath(e)),
                          "Error: " + (error.contains("%1") ? error.arg(keyMapFile) : error)}));
    QVERIFY(e.form.font() == secondFont());
    QCOMPARE(e.form.currentFileName(), path);
    QCOMPARE(e.form.workingDirectory(), second);
    checkRows(e.form, expected);

    EditorHarness expectedWindow;
    expectedWindow.open(secondFont());
    const QImage wanted = expectedWindow.form.PaintBox->image();
    QCOMPARE(e.form.PaintBox->image(), wanted);
    // And on screen: a pixel where the two fonts differ.
    QPoint differs(-1, -1);
    for (int y = 0; y < wanted.height() && differs.x() < 0; ++y) {
        for (int x = 0; x < wanted.width() && differs.x() < 0; ++x) {
            if (wanted.pixel(x, y) != firstCharset.pixel(x, y)) {
                differs = QPoint(x, y);
            }
        }
    }
    QVERIFY(differs.x() >= 0);
    QCOMPARE(e.form.PaintBox->grab().toImage().pixel(differs), wanted.pixel(differs));
}

void KeyMapWindowTest::saveWritesTheKeyMapLast_data()
{
    QTest::addColumn<QString>("existing");  // "" (none), "fonts" or "parent"
    QTest::addColumn<Bytes>("before");      // its content, written after the Open
    QTest::addColumn<Bytes>("after");

    const Bytes eleven = {0x05, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    QTest::newRow("no key-map file: created in the font's folder") << "" << Bytes{} << kTwoEntries;
    QTest::newRow("in the font's folder") << "fonts" << Bytes{0x01, 'x', 'y'} << kTwoEntries;
    QTest::newRow("only in the parent folder: written back there")
        << "parent" << Bytes{0x01, 'x', 'y'} << kTwoEntries;
    QTest::newRow("a longer file is replaced whole") << "fonts" << eleven << kTwoEntries;
}

void KeyMapWindowTest::saveWritesTheKeyMapLast()
{
    QFETCH(QString, existing);
    QFETCH(Bytes, before);
    QFETCH(Bytes, after);

    EditorHarness e;
    QVERIFY(e.show());
    const std::string font = openFont(e, firstFont());
    const std::string keyMapName = existing == "parent" ? "movrel.txt" : kFonts + "/movrel.txt";
    if (!existing.isEmpty()) {
        e.dir.write(keyMapName, before);
    }
    typeRows(e.form.ValueListEditor1, {{"a", "b"}, {"c", "d"}, {"", ""}});
    checkRows(e.form, (Rows{{"a", "b"}, {"c", "d"}, {"", ""}}));
    QVERIFY(e.form.isModified());

    e.dialogs.clear();
    e.fs.clearCalls();
    e.form.SaveAndCompress1->trigger();

    QVERIFY(e.dialogs.shown.empty());
    QVERIFY(!e.form.isModified());
    QCOMPARE(e.dir.read(kFonts + "/a.FF"), fontFileBytes(firstFont()));
    QCOMPARE(e.dir.read(keyMapName), after);
    const std::vector<std::string> fontsFolder =
        existing == "parent" ? std::vector<std::string>{"a.FF", "a.FF.bak"}
                             : std::vector<std::string>{"a.FF", "a.FF.bak", "movrel.txt"};
    QCOMPARE(entriesOf(e, kFonts), fontsFolder);

    // The key map comes after the font file is in place, and is the last
    // thing written: renamed into place, its folder synced.
    const auto& calls = e.fs.calls();
    const auto fontInPlace = std::find_if(calls.begin(), calls.end(), [&](const auto& call) {
        return call.step == FsStep::Replace && call.target == font;
    });
    QVERIFY(fontInPlace != calls.end());
    QVERIFY(std::none_of(calls.begin(), fontInPlace, touchesKeyMap));
    QVERIFY(touchesKeyMap(calls.back()));
    QCOMPARE(calls.back().step, FsStep::SyncFolder);
}

void KeyMapWindowTest::refusedKeyMapIsReportedAfterTheFontIsWritten_data()
{
    QTest::addColumn<Bytes>("existing");  // empty: no key-map file
    QTest::newRow("no key-map file") << Bytes{};
    QTest::newRow("a key-map file") << kTwoEntries;
}

// A row with a key and no value cannot be written so that it reads
// back; the save says so once the font file is written and leaves the key map
// file as it was.
void KeyMapWindowTest::refusedKeyMapIsReportedAfterTheFontIsWritten()
{
    QFETCH(Bytes, existing);
    EditorHarness e;
    QVERIFY(e.show());
    openFont(e, firstFont());
    if (!existing.empty()) {
        e.dir.write(kFonts + "/movrel.txt", existing);
    }
    typeRows(e.form.ValueListEditor1, {{"a", ""}});

    e.dialogs.clear();
    e.form.SaveAndCompress1Click();

    QCOMPARE(e.dialogs.transcript(),
             QStringList{"Error: The key map was not saved: the key \"a\" has no key to display."});
    QCOMPARE(e.dir.read(kFonts + "/a.FF"), fontFileBytes(firstFont()));
    if (existing.empty()) {
        QVERIFY(!e.dir.exists(kFonts + "/movrel.txt"));
    } else {
        QCOMPARE(e.dir.read(kFonts + "/movrel.txt"), existing);
    }
    QVERIFY(!e.dir.exists("movrel.txt"));
    QVERIFY(e.form.isModified());
}

void KeyMapWindowTest::failingSaves_data()
{
    QTest::addColumn<FsStep>("step");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("fontWritten");
    QTest::addColumn<QString>("error");  // the start of the message

    // One temporary file, write and commit for the font file, then the same for the key map.
    QTest::newRow("font: temporary file cannot be created")
        << FsStep::CreateNew << 1 << false << "Cannot create file";
    QTest::newRow("font: disk full") << FsStep::Write << 1 << false << "Stream write error";
    // The backup's rename first, then the font's.
    QTest::newRow("font: cannot be put in place")
        << FsStep::Replace << 2 << false << "Cannot create file";
    QTest::newRow("key map: cannot be created")
        << FsStep::CreateNew << 2 << true << "Cannot create file";
    QTest::newRow("key map: disk full") << FsStep::Write << 2 << true << "Stream write error";
}

void KeyMapWindowTest::failingSaves()
{
    QFETCH(FsStep, step);
    QFETCH(int, nth);
    QFETCH(bool, fontWritten);
    QFETCH(QString, error);

    EditorHarness e;
    QVERIFY(e.show());
    openFont(e, firstFont());
    e.pick(1);
    e.chooseColour(3);
    e.clickEditChar(1, 1);
    typeRows(e.form.ValueListEditor1, {{"a", "b"}});
    const Bytes original = e.dir.read(kFonts + "/a.FF");

    e.dialogs.clear();
    e.fs.clearCalls();
    e.fs.failAt(step, nth);
    e.form.SaveAndCompress1Click();

    const auto shown = e.dialogs.shown;
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(shown[0].kind, Kind::Error);
    QVERIFY2(shown[0].text.startsWith(error), qPrintable(shown[0].text));
    QCOMPARE(e.dir.read(kFonts + "/a.FF") == original, !fontWritten);
    if (!fontWritten) {
        const auto& calls = e.fs.calls();
        QVERIFY(std::none_of(calls.begin(), calls.end(), touchesKeyMap));
        QVERIFY(!e.dir.exists(kFonts + "/movrel.txt"));
    }
    // Either way something is not on disk yet.
    QVERIFY(e.form.isModified());
}

void KeyMapWindowTest::keyMapEditsAndTheSaveQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asked");

    QTest::newRow("a stored edit") << "stored" << true;
    QTest::newRow("an edit still open in its cell") << "open cell" << true;
    QTest::newRow("rows that the Open loaded") << "loaded" << false;
    QTest::newRow("an edit while no font is open") << "no font" << false;
}

void KeyMapWindowTest::keyMapEditsAndTheSaveQuestion()
{
    QFETCH(QString, how);
    QFETCH(bool, asked);

    EditorHarness e;
    QVERIFY(e.show());
    TValueListEditor* view = e.form.ValueListEditor1;
    if (how == "loaded") {
        e.dir.write("movrel.txt", Bytes{0x01, 'a', 'b'});
    }
    if (how != "no font") {
        openFont(e, firstFont());
    }
    if (how == "stored" || how == "no font") {
        typeRows(view, {{"a", "b"}});
    } else if (how == "open cell") {
        typeInCell(view, 0, TValueListEditor::kKeyColumn, QStringLiteral("a"));
        typeInCell(view, 0, TValueListEditor::kValueColumn, QStringLiteral("b"), false);
    }
    e.dialogs.clear();
    e.dialogs.saveAnswers.push_back(Answer::Yes);
    e.form.Exit1->trigger();

    QCOMPARE(e.dialogs.shownOf(Kind::SaveQuestion).size(), std::size_t{asked ? 1u : 0u});
    QVERIFY(!e.form.isVisible());
    if (asked) {
        // Only the key map is unsaved: it is what the question names and all that Yes writes.
        QCOMPARE(e.dialogs.transcript(),
                 QStringList{"SaveQuestion: Save changes to \"movrel.txt\" before closing?"});
        QCOMPARE(e.dir.read(kFonts + "/movrel.txt"), (Bytes{0x01, 'a', 'b'}));
        QCOMPARE(entriesOf(e, kFonts), (std::vector<std::string>{"a.FF", "movrel.txt"}));
    } else {
        QVERIFY(e.dialogs.shown.empty());
        QVERIFY(!e.dir.exists(kFonts + "/movrel.txt"));
    }
}

void KeyMapWindowTest::exitAfterTheKeyMapFailed_data()
{
    QTest::addColumn<bool>("keyMapEdited");
    QTest::addColumn<QString>(
        "answer");  // "yes", "yes, fails again", "no", "cancel"; none: not asked
    QTest::addColumn<bool>("closes");

    QTest::newRow("key map edited, Yes") << true << "yes" << true;
    QTest::newRow("key map edited, Yes, the key map fails again")
        << true << "yes, fails again" << false;
    QTest::newRow("key map edited, No") << true << "no" << true;
    QTest::newRow("key map edited, Cancel") << true << "cancel" << false;
    QTest::newRow("only the font edited") << false << "" << true;
}

// A save that wrote the font and then failed on the key map leaves only the
// key map unsaved: Exit asks about it alone and never writes the font again.
void KeyMapWindowTest::exitAfterTheKeyMapFailed()
{
    QFETCH(bool, keyMapEdited);
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    EditorHarness e;
    QVERIFY(e.show());
    const std::string font = openFont(e, firstFont());
    e.pick(1);
    e.chooseColour(3);
    e.clickEditChar(1, 1);
    if (keyMapEdited) {
        typeRows(e.form.ValueListEditor1, {{"a", "b"}});
    }
    const Bytes original = e.dir.read(kFonts + "/a.FF");
    Ttipofont1 painted = firstFont();
    painted.letters[1].pixels[0] = 3;
    e.dialogs.clear();
    e.fs.clearCalls();
    e.fs.failAt(FsStep::CreateNew, 2);  // the font's temporary file, then the key map's
    e.form.SaveAndCompress1Click();
    QCOMPARE(e.dialogs.shownOf(Kind::Error).size(), std::size_t{1});
    QCOMPARE(e.dir.read(kFonts + "/a.FF"), fontFileBytes(painted));
    QCOMPARE(e.dir.read(kFonts + "/a.FF.bak"), original);
    QCOMPARE(e.form.isModified(), keyMapEdited);

    e.dialogs.clear();
    e.fs.clearCalls();
    if (answer.startsWith("yes")) {
        e.dialogs.saveAnswers.push_back(Answer::Yes);
    } else if (answer == "no") {
        e.dialogs.saveAnswers.push_back(Answer::No);
    } else if (answer == "cancel") {
        e.dialogs.saveAnswers.push_back(Answer::Cancel);
    }
    if (answer == "yes, fails again") {
        e.fs.failAt(FsStep::CreateNew, 1);
    }
    e.form.Exit1->trigger();

    QStringList expected;
    if (!answer.isEmpty()) {
        expected.append("SaveQuestion: Save changes to \"movrel.txt\" before closing?");
    }
    const QStringList shown = e.dialogs.transcript();
    QCOMPARE(shown.mid(0, 1), expected);
    QCOMPARE(shown.size(), expected.size() + (answer == "yes, fails again" ? 1 : 0));
    QCOMPARE(e.dialogs.unanswered, 0);
    QCOMPARE(!e.form.isVisible(), closes);
    QCOMPARE(e.form.isModified(), keyMapEdited && answer != "yes");

    // The font file and its backup stay as the save left them.
    const auto& calls = e.fs.calls();
    QVERIFY(std::none_of(calls.begin(), calls.end(), [&](const quillfax::test::FsCall& call) {
        return call.path == font || call.target == font;
    }));
    QCOMPARE(e.dir.read(kFonts + "/a.FF"), fontFileBytes(painted));
    QCOMPARE(e.dir.read(kFonts + "/a.FF.bak"), original);
    QCOMPARE(e.dir.exists(kFonts + "/movrel.txt"), answer == "yes");
    if (answer == "yes") {
        QCOMPARE(e.dir.read(kFonts + "/movrel.txt"), (Bytes{0x01, 'a', 'b'}));
    }
}

void KeyMapWindowTest::refusedCellEditIsReportedAndTheCommandGoesOn_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("transcript");  // after the refusal's report
    QTest::addColumn<Rows>("rows");

    const QString refused = QStringLiteral("Error: A key with the name of \"a\" already exists.");
    QTest::newRow("Save And Compress")
        << "save" << QStringList{refused} << Rows{{"a", "b"}, {"", ""}};
    QTest::newRow("Exit") << "exit"
                          << QStringList{refused,
                                         "SaveQuestion: Save changes to \"a.FF\" before closing?"}
                          << Rows{{"a", "b"}, {"", ""}};
    QTest::newRow("the close button")
        << "close" << QStringList{refused, "SaveQuestion: Save changes to \"a.FF\" before closing?"}
        << Rows{{"a", "b"}, {"", ""}};
    QTest::newRow("Open") << "open"
                          << QStringList{refused, "Open: %1",
                                         "SaveQuestion: Save changes to \"a.FF\" before opening "
                                         "another font?"}
                          << Rows{{"a", "b"}, {"", ""}};
}

// A duplicate key typed but not yet stored is refused when the command
// stores it: the refusal is reported, the cell keeps what it held, and the
// command goes on with the rows as they stand.
void KeyMapWindowTest::refusedCellEditIsReportedAndTheCommandGoesOn()
{
    QFETCH(QString, command);
    QFETCH(QStringList, transcript);
    QFETCH(Rows, rows);

    EditorHarness e;
    QVERIFY(e.show());
    const std::string font = openFont(e, firstFont());
    e.pick(1);
    e.chooseColour(3);
    e.clickEditChar(1, 1);
    typeRows(e.form.ValueListEditor1, {{"a", "b"}, {"", ""}});
    typeInCell(e.form.ValueListEditor1, 1, TValueListEditor::kKeyColumn, QStringLiteral("a"),
               false);
    QVERIFY(openCellEditor(e.form.ValueListEditor1) != nullptr);
    Ttipofont1 painted = firstFont();
    painted.letters[1].pixels[0] = 3;
    e.dialogs.clear();

    if (command == "save") {
        e.form.SaveAndCompress1->trigger();
    } else if (command == "exit" || command == "close") {
        e.dialogs.saveAnswers.push_back(Answer::Yes);
        if (command == "exit") {
            e.form.Exit1->trigger();
        } else {
            e.form.close();
        }
    } else {
        e.dialogs.answerOpen(font);
        e.dialogs.saveAnswers.push_back(Answer::Yes);
        e.form.OpenFF1->trigger();
    }
    QCoreApplication::processEvents();

    QCOMPARE(e.dialogs.transcript(),
             transcript.replaceInStrings("%1", QString::fromStdString(font)));
    // Each went on to save the font and the key map as they stand.
    QCOMPARE(e.dir.read(kFonts + "/a.FF"), fontFileBytes(painted));
    QCOMPARE(e.dir.read(kFonts + "/movrel.txt"), (Bytes{0x01, 'a', 'b'}));
    QVERIFY(!e.form.isModified());
    QCOMPARE(e.form.isVisible(), command == "save" || command == "open");
    QVERIFY(openCellEditor(e.form.ValueListEditor1) == nullptr);
    checkRows(e.form, command == "open" ? Rows{{"a", "b"}} : rows);
}

// The titles look the same wherever the cursor is (a highlighted title would
// be drawn bold, and "Key to display" then loses its first and last letter),
// and each fits its column in the window's font.
void KeyMapWindowTest::titlesStayReadableInBothColumns()
{
    EditorHarness e;
    QVERIFY(e.show());
    TValueListEditor* view = e.form.ValueListEditor1;
    QHeaderView* header = view->horizontalHeader();
    std::vector<QImage> drawn;
    for (const int column : {TValueListEditor::kKeyColumn, TValueListEditor::kValueColumn}) {
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, column));
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
        drawn.push_back(header->grab().toImage());
    }
    QCOMPARE(drawn[0], drawn[1]);

    for (int section = 0; section < header->count(); ++section) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = section;
        option.text = view->model()->headerData(section, Qt::Horizontal).toString();
        option.fontMetrics = QFontMetrics(header->font());
        const QSize needed =
            header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        QVERIFY2(needed.width() <= header->sectionSize(section), qPrintable(option.text));
    }
}

void KeyMapWindowTest::tabLeavesTheListForTheNextControl_data()
{
    QTest::addColumn<QString>("typed");  // left open in the key cell of row 1; none: no editor
    QTest::addColumn<bool>("forward");   // Tab, else Shift+Tab
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<int>("errors");

    const Rows abEmpty = {{"a", "b"}, {"", ""}};
    QTest::newRow("Tab") << "" << true << abEmpty << 0;
    QTest::newRow("Shift+Tab") << "" << false << abEmpty << 0;
    QTest::newRow("Tab with a key being typed") << "x" << true << Rows{{"a", "b"}, {"x", ""}} << 0;
    QTest::newRow("Shift+Tab with a key being typed")
        << "x" << false << Rows{{"a", "b"}, {"x", ""}} << 0;
    QTest::newRow("Tab with a duplicate key being typed") << "a" << true << abEmpty << 1;
}

// The list editor is last in the tab order: Tab goes round to the first
// control, Shift+Tab back to the control before it.
void KeyMapWindowTest::tabLeavesTheListForTheNextControl()
{
    QFETCH(QString, typed);
    QFETCH(bool, forward);
    QFETCH(Rows, expected);
    QFETCH(int, errors);

    EditorHarness e;
    QVERIFY(e.show());
    e.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.form));
    openFont(e, firstFont());
    TValueListEditor* view = e.form.ValueListEditor1;
    typeRows(view, {{"a", "b"}, {"", ""}});
    e.form.setModified(false);
    e.dialogs.clear();
    typeInCell(view, 1, TValueListEditor::kKeyColumn, typed, false);
    waitUntil([&] { return view->hasFocus() || openCellEditor(view) != nullptr; });
    QVERIFY(view->hasFocus() || openCellEditor(view) != nullptr);

    if (forward) {
        pressKey(view, Qt::Key_Tab);
    } else {
        pressKey(view, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCoreApplication::processEvents();

    QWidget* const next = forward ? static_cast<QWidget*>(e.form.Edit1) : e.form.Button3;
    QCOMPARE(QApplication::focusWidget(), next);
    QVERIFY(openCellEditor(view) == nullptr);
    checkRows(e.form, expected);
    // A stored edit is an unsaved change.
    QCOMPARE(e.form.isModified(), expected.back().key == "x");
    QCOMPARE(e.dialogs.shownOf(Kind::Error).size(), static_cast<std::size_t>(errors));

    // Tab from the control before comes back into the list.
    e.form.Button3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e.form.Button3, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
}

QTEST_MAIN(KeyMapWindowTest)
#include "keymap_window_test.moc"
