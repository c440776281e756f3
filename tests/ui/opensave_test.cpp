// Open and Save And Compress through answered dialogs on real files, and the
// faults they mend: a file that is no container, a failed Open, unsaved
// changes, a font another program saved meanwhile, and a save with no font open.

#include <QCloseEvent>
#include <QDir>
#include <QTest>

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "font/Ff.h"
#include "pack/Madspack.h"
#include "tests/support/TempDir.h"
#include "tests/ui/EditorHarness.h"
#include "ui/ValueListEditor.h"

using quillfax::Ttipofont1;
using quillfax::test::fontFileBytes;
using quillfax::test::FsStep;
using Kind = TScriptedDialogs::Kind;
using Answer = TDialogs::SaveAnswer;

// FsStep travels through a column of the table in failedSaveKeepsTheFontFile_data. QTest stores
// table cells by meta type, so the type has to be declared here, outside any namespace, before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(FsStep)

namespace {

// The state a failed command must leave exactly as it was.
struct Snapshot {
    Ttipofont1 font;
    std::optional<quillfax::ByteBuffer> unpacked;
    std::string fileName;
    std::string folder;
    int selected;
    bool modified;
    // QImage shares its pixels until one side writes. A later repaint of the box therefore leaves
    // the picture kept here as it was, and comparing two images compares their content.
    QImage charset;
    QImage editChar;

    explicit Snapshot(const TForm1& f)
        : font(f.font()),
          unpacked(f.unpackedData()),
          fileName(f.currentFileName()),
          folder(f.workingDirectory()),
          selected(f.selectedGlyph()),
          modified(f.isModified()),
          charset(f.PaintBox->image()),
          editChar(f.PaintBox_editchar->image())
    {
    }
    // The defaulted comparison goes through the fields one by one. A field added to the struct is
    // compared automatically, but it must also be filled in the constructor.
    bool operator==(const Snapshot&) const = default;
};

// Opens the first font, picks glyph 1 and paints its top-left pixel with colour 3.
std::string openAndPaint(EditorHarness& e)
{
    // Leaves the form modified with one unsaved edit and no dialog on record, which the callers
    // rely on when they compare the whole transcript. The click at (1, 1) falls in the top-left
    // cell, pixel 0 of the glyph. The returned path is that of font.FF in the harness folder.
    const std::string path = e.open(firstFont());
    e.pick(1);
    e.chooseColour(3);
    e.clickEditChar(1, 1);
    return path;
}

// The model openAndPaint is expected to leave, built without the editor. The two must be changed
// together: same glyph, same pixel, same colour. The pixel starts with the value 1, as
// whatCountsAsAChange checks, so 3 is a real change.
Ttipofont1 firstFontPainted()
{
    Ttipofont1 font = firstFont();
    font.letters[1].pixels[0] = 3;
    return font;
}

// Every regular file of the folder with its bytes, and the other names.
std::map<std::string, std::vector<std::uint8_t>> folderContent(const quillfax::test::TempDir& dir)
{
    // The map orders by name, so two listings compare equal whatever order the folder returned
    // them in.
    std::map<std::string, std::vector<std::uint8_t>> content;
    for (const std::string& name : dir.entries()) {
        // A folder gets an empty vector, so its name still takes part in the comparison. By its
        // entry alone it cannot be told from a file of zero bytes.
        content[name] = std::filesystem::is_regular_file(dir.file(name))
                            ? dir.read(name)
                            : std::vector<std::uint8_t>{};
    }
    return content;
}

// Takes the bare file name as the question shows it, not the path. The tests compare the complete
// text, so any change of wording in the editor has to be repeated here.
QString changedOnDiskQuestion(const QString& name)
{
    return "\"" + name + "\" was changed by another program since it was opened. Save over it? " +
           "Its present content becomes \"" + name + ".bak\".";
}

}  // namespace

// QTest runs the private slots one after another and calls a slot once for each row that the slot
// of the same name ending in _data adds. Each test builds its own EditorHarness, so no editor
// state passes from one test or row to the next.
class OpenSaveTest : public QObject {
    Q_OBJECT

private slots:
    void openReadsTheFontAndRepaintsTheCharsetBox();
    void openShowsTheSelectedGlyphOfTheNewFont_data();
    void openShowsTheSelectedGlyphOfTheNewFont();
    void openOffersTheLastNameAndSetsTheFilter();
    void cancelledOpenChangesNothing();
    void saveWritesTheModelWithABackup();
    void failedBackupRenameIsANoticeAndTheSaveGoesOn();
    void failedSaveKeepsTheFontFile_data();
    void failedSaveKeepsTheFontFile();
    void notAContainerIsANoticeAndTheEditorGoesOn();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void unsavedChanges_data();
    void unsavedChanges();
    void whatCountsAsAChange_data();
    void whatCountsAsAChange();
    void fontChangedOnDisk_data();
    void fontChangedOnDisk();
    void exitWithTheFontChangedOnDisk();
    void aSaveWhileTheQuestionIsOpenIsAskedAbout();
    void saveWithNoFontOpen();
};

// With no glyph selected a second Open draws only the charset box anew.
void OpenSaveTest::openReadsTheFontAndRepaintsTheCharsetBox()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(firstFont());
    // The 9 is set by hand and belongs to no glyph. With nothing selected, an Open has no glyph to
    // take a width from, so the spinner has to show 9 at the end as well.
    e.form.udWidth->setValue(9);
    const Snapshot before(e.form);
    const QString labels = e.form.Label1->text() + e.form.Label6->text() + e.form.Label3->text();

    // A folder with a blank and a non-ASCII letter in its name.
    const std::string folder = e.makeFolder("zweite Schrift ü");
    const std::string path = folder + "/b.FF";
    quillfax::test::writeFontFile(path, secondFont());
    e.openPath(path);

    // The dialog came up with the name of the first font, the one open at that moment, although
    // the answer was a file in another folder.
    QCOMPARE(e.dialogs.transcript(),
             QStringList{"Open: " + QString::fromStdString(e.dir.file("font.FF"))});
    QVERIFY(e.form.font() == secondFont());
    QCOMPARE(*e.form.unpackedData(), quillfax::encodeFf(secondFont()));
    QCOMPARE(e.form.currentFileName(), path);
    QCOMPARE(e.form.workingDirectory(), folder);
    QVERIFY(!e.form.isModified());
    QCOMPARE(e.form.selectedGlyph(), -1);
    // A second editor that has opened only the second font supplies the reference picture.
    // Anything the first font left behind in the charset box would make the images differ.
    EditorHarness expected;
    expected.open(secondFont());
    QCOMPARE(e.form.PaintBox->image(), expected.form.PaintBox->image());
    QCOMPARE(e.form.PaintBox_editchar->image(), before.editChar);
    QCOMPARE(e.form.udWidth->value(), 9);
    QCOMPARE(e.form.Label1->text() + e.form.Label6->text() + e.form.Label3->text(), labels);
}

void OpenSaveTest::openShowsTheSelectedGlyphOfTheNewFont_data()
{
    QTest::addColumn<int>("glyph");
    // Glyph 3 is 3 x 6 in the first font and 2 x 9 in the second; glyph 0
    // is 4 x 6 in the first and absent in the second.
    QTest::newRow("a glyph of another size") << 3;
    QTest::newRow("a glyph absent in the new font") << 0;
}

// A second Open with a glyph selected ends as a pick of that glyph in the
// new font: the EditChar box, its cells and the spinners are the new glyph's,
// so a click paints the cell shown and Wider/Tighter keeps the new width.
void OpenSaveTest::openShowsTheSelectedGlyphOfTheNewFont()
{
    QFETCH(int, glyph);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(firstFont());
    e.pick(glyph);
    // Puts a readout into Label2 before the Open. The Open must leave that text alone, which the
    // comparison with readout checks further down.
    e.moveOverEditChar(5, 5);
    const QString readout = e.form.Label2->text();
    const QString codes = e.form.Label6->text() + e.form.Label3->text() + e.form.Label8->text();

    const std::string path = e.makeFolder("second") + "/b.FF";
    quillfax::test::writeFontFile(path, secondFont());
    e.openPath(path);

    // The reference is an editor that opened the second font and then picked the glyph by hand. It
    // has to be shown too, because the grabs below compare the widgets as drawn on screen.
    EditorHarness picked;
    QVERIFY(picked.show());
    picked.open(secondFont());
    picked.pick(glyph);
    QCOMPARE(e.form.selectedGlyph(), glyph);
    QCOMPARE(e.form.PaintBox_editchar->image(), picked.form.PaintBox_editchar->image());
    // image() is the picture the box keeps, while grab() renders the widget itself. Comparing both
    // also catches a box whose picture is right but which draws something else.
    QCOMPARE(e.form.PaintBox_editchar->grab().toImage(),
             picked.form.PaintBox_editchar->grab().toImage());
    QCOMPARE(e.form.PaintBox->image(), picked.form.PaintBox->image());
    const quillfax::TLetter& now = e.glyph(glyph);
    // QCOMPARE wants the same type on both sides, hence the int around the glyph's own width type.
    QCOMPARE(e.form.udWidth->value(), int(now.width));
    QCOMPARE(e.form.udHeight->value(), int(now.height));
    QCOMPARE(e.form.Label1->text(), QString::number(glyph));
    QCOMPARE(e.form.Label6->text() + e.form.Label3->text() + e.form.Label8->text(), codes);
    QCOMPARE(e.form.Label2->text(), readout);
    QVERIFY(!e.form.isModified());

    // Wider/Tighter right away leaves the glyph as it is.
    e.form.Button2->click();
    // Shows that the spinner follows the new glyph. Glyph 3 goes from 3 wide to 2 wide: had the
    // spinner kept 3, the click on Button2 would have widened the new glyph to 3 and marked a
    // change nobody made.
    QVERIFY(e.glyph(glyph) == secondFont().letters[static_cast<std::size_t>(glyph)]);

    // A click paints the cell under the pointer in the grid on screen.
    e.chooseColour(1);
    // One whole cell plus 5 pixels each way lands inside column 1, row 1, counted from 0. The cell
    // size is read after the Open, so the point belongs to the new glyph's grid.
    const QPoint inCell(1 * e.form.cellSize().width + 5, 1 * e.form.cellSize().height + 5);
    e.clickEditChar(inCell.x(), inCell.y());
    Ttipofont1 expected = secondFont();
    quillfax::TLetter& letter = expected.letters[static_cast<std::size_t>(glyph)];
    // Only a present glyph has a cell to paint, and its pixel index is taken with the new width.
    // For the absent glyph 0 the expected font stays as it was, so the comparison at the end
    // proves that the click changed nothing.
    if (letter.present != 0) {
        letter.pixels[quillfax::pixelIndex(letter.width, 1, 1)] = 1;
        QCOMPARE(e.form.PaintBox_editchar->image().pixel(inCell), paletteColour(1));
    }
    QVERIFY(e.form.font() == expected);
}

void OpenSaveTest::openOffersTheLastNameAndSetsTheFilter()
{
    EditorHarness e;
    const std::string path = e.open(firstFont());
    // The answer is queued before the command runs, because the dialog is answered inside
    // trigger() and the call returns only when the Open is over.
    e.dialogs.cancelOpen();
    e.form.OpenFF1->trigger();
    QCOMPARE(e.dialogs.lastOpenSettings.Filter, QStringLiteral("Font files (*.ff)|*.FF"));
    QCOMPARE(e.dialogs.lastOpenSettings.DefaultExt, QStringLiteral("FF"));
    QCOMPARE(e.dialogs.transcript(), QStringList{"Open: " + QString::fromStdString(path)});

    // A name that failed to open is offered again too, to be corrected.
    e.dialogs.clear();
    e.openPath(e.dir.file("missing.FF"));
    e.dialogs.cancelOpen();
    e.form.OpenFF1Click();
    // Two Open dialogs are on record here, the one answered with the missing file and the
    // cancelled one after it. back() takes the later one, whose offered name is the failed one.
    QCOMPARE(e.dialogs.shownOf(Kind::Open).back().text,
             QString::fromStdString(e.dir.file("missing.FF")));
}

void OpenSaveTest::cancelledOpenChangesNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    // The font has unsaved edits, yet the transcript below holds nothing but the Open dialog. The
    // question about saving therefore belongs after a file has been chosen, and a cancelled Open
    // never reaches it.
    openAndPaint(e);
    const Snapshot before(e.form);
    e.dialogs.cancelOpen();
    e.form.OpenFF1Click();
    QCOMPARE(e.dialogs.transcript(),
             QStringList{"Open: " + QString::fromStdString(e.dir.file("font.FF"))});
    QVERIFY(Snapshot(e.form) == before);
}

void OpenSaveTest::saveWritesTheModelWithABackup()
{
    EditorHarness e;
    QVERIFY(e.show());
    openAndPaint(e);
    // Read before the save, since afterwards these bytes are expected only under the backup's
    // name.
    const std::vector<std::uint8_t> original = e.dir.read("font.FF");
    e.form.SaveAndCompress1->trigger();

    QVERIFY(e.dialogs.shown.empty());
    const std::vector<std::uint8_t> firstSave = fontFileBytes(firstFontPainted());
    QCOMPARE(e.dir.read("font.FF"), firstSave);
    QCOMPARE(e.dir.read("font.FF.bak"), original);
    // The save also renews the unpacked data the form holds, so it matches the edited model and no
    // longer what the Open read.
    QCOMPARE(*e.form.unpackedData(), quillfax::encodeFf(firstFontPainted()));
    QVERIFY(e.form.font() == firstFontPainted());
    QVERIFY(!e.form.isModified());

    // The second save backs up what the first one wrote.
    e.clickEditChar(100, 100);
    e.form.SaveAndCompress1Click();
    QCOMPARE(e.dir.read("font.FF.bak"), firstSave);
    // The expected bytes are made from the form's own font, so this holds whichever cell the click
    // at (100, 100) fell in.
    QCOMPARE(e.dir.read("font.FF"), fontFileBytes(e.form.font()));
    // Beside them the key map, which every save writes.
    QCOMPARE(e.dir.entries(), (std::vector<std::string>{"font.FF", "font.FF.bak", "movrel.txt"}));
    QVERIFY(e.dialogs.shown.empty());
}

void OpenSaveTest::failedBackupRenameIsANoticeAndTheSaveGoesOn()
{
    EditorHarness e;
    openAndPaint(e);
    e.fs.failAt(FsStep::Replace, 1);  // the old font cannot become the backup
    e.form.SaveAndCompress1Click();
    const QString name = QString::fromStdString(e.dir.file("font.FF"));
    // The failed backup is reported as a Message, not as an Error, and it is the only dialog. The
    // save then carries on to the end, and the form counts as unmodified.
    QCOMPARE(e.dialogs.transcript(), QStringList{"Message: Error renaming " + name + " in " + name +
                                                 ".bak: " + quillfax::test::kInjectedReason});
    QCOMPARE(e.dir.read("font.FF"), fontFileBytes(firstFontPainted()));
    QVERIFY(!e.form.isModified());
}

void OpenSaveTest::failedSaveKeepsTheFontFile_data()
{
    QTest::addColumn<FsStep>("step");
    // Which call of that step fails, counted from 1. A save reaches Replace twice, so the number
    // tells the backup's rename from the font's.
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("backedUp");  // font.FF.bak holds the font as it still is
    QTest::newRow("temporary file cannot be created") << FsStep::CreateNew << 1 << false;
    QTest::newRow("disk full while writing") << FsStep::Write << 1 << false;
    QTest::newRow("sync fails") << FsStep::Commit << 1 << false;
    // The backup's rename comes first, then the font's.
    QTest::newRow("new font cannot be put in place") << FsStep::Replace << 2 << true;
}

void OpenSaveTest::failedSaveKeepsTheFontFile()
{
    QFETCH(FsStep, step);
    QFETCH(int, nth);
    QFETCH(bool, backedUp);
    EditorHarness e;
    openAndPaint(e);
    const std::vector<std::uint8_t> original = e.dir.read("font.FF");
    e.fs.failAt(step, nth);
    e.form.SaveAndCompress1Click();

    const auto errors = e.dialogs.shownOf(Kind::Error);
    // Exactly one dialog in all, and it is an Error: a failed save is reported once, without an
    // extra notice beside it.
    QCOMPARE(e.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(errors.size(), std::size_t{1});
    QVERIFY(errors[0].text.endsWith(QLatin1Char('.')));
    QCOMPARE(e.dir.read("font.FF"), original);
    if (backedUp) {
        QCOMPARE(e.dir.read("font.FF.bak"), original);
    }
    // The exact listing shows two things: no temporary file stays behind after a failure, and
    // movrel.txt is missing, so the key map is not written when the font itself could not be
    // saved.
    const std::vector<std::string> expected =
        backedUp ? std::vector<std::string>{"font.FF", "font.FF.bak"}
                 : std::vector<std::string>{"font.FF"};
    QCOMPARE(e.dir.entries(), expected);
    // The form must stay modified, otherwise a later Exit or Open would drop the edits without
    // asking.
    QVERIFY(e.form.isModified());
    QVERIFY(e.form.font() == firstFontPainted());
}

void OpenSaveTest::notAContainerIsANoticeAndTheEditorGoesOn()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(firstFont());
    e.pick(3);
    const Snapshot before(e.form);

    const std::string folder = e.makeFolder("elsewhere");
    const std::string plain = folder + "/plain.FF";
    // A complete, valid font file in which a single signature byte is then changed, so the refusal
    // can only come from the signature.
    std::vector<std::uint8_t> bytes = fontFileBytes(secondFont());
    bytes[13] = 0x01;  // the last byte of the signature
    quillfax::test::writeFileBytes(plain, bytes);
    e.openPath(plain);

    QCOMPARE(
        e.dialogs.transcript(),
        (QStringList{"Open: " + QString::fromStdString(e.dir.file("font.FF")),
                     "Message: " + QString::fromStdString(plain) + "is NOT a MADSPACK 2.0 file."}));
    // The failed Open went to another folder. The snapshot includes the file name and the working
    // directory, so it also shows that neither moved there.
    QVERIFY(Snapshot(e.form) == before);
    QVERIFY(e.form.isVisible());

    // The editor goes on: the next Open works.
    e.dialogs.clear();
    const std::string good = folder + "/good.FF";
    quillfax::test::writeFontFile(good, secondFont());
    e.openPath(good);
    // Equal counts mean that every dialog shown was an Open dialog, so the second Open brought no
    // message and no error.
    QCOMPARE(e.dialogs.shownOf(Kind::Open).size(), e.dialogs.shown.size());
    QVERIFY(e.form.font() == secondFont());
    QCOMPARE(e.form.workingDirectory(), folder);
}

void OpenSaveTest::failedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // empty: no such file
    QTest::addColumn<QString>("message");     // a part of the message

    const std::vector<std::uint8_t> good = fontFileBytes(secondFont());
    // Gives the first n bytes, or all of them when there are fewer. The QByteArray makes its own
    // copy, so the row does not depend on the vectors, which are gone once this function returns.
    const auto bytes = [](std::span<const std::uint8_t> v, std::size_t n) {
        return QByteArray(reinterpret_cast<const char*>(v.data()),
                          static_cast<qsizetype>(std::min(n, v.size())));
    };
    // One hundred bytes of FF data in a properly built container. The container itself can be
    // read, so the failure has to come from the FF data inside.
    quillfax::ByteBuffer shortFf = quillfax::buildContainer(quillfax::ByteBuffer(100, 0x01));
    std::vector<std::uint8_t> bigDeclared = good;
    bigDeclared[21] = 0x01;  // declared unpacked size 16 MiB more than there is

    QTest::newRow("no such file") << "missing.FF" << QByteArray() << "missing.FF";
    QTest::newRow("shorter than the header")
        << "short.FF" << bytes(good, 100) << "Stream read error";
    QTest::newRow("compressed stream cut short") << "cut.FF" << bytes(good, good.size() - 20) << "";
    QTest::newRow("FF data shorter than its header")
        << "tiny.FF" << bytes(shortFf, shortFf.size()) << "tiny.FF";
    QTest::newRow("declares more than it holds")
        << "big.FF" << bytes(bigDeclared, bigDeclared.size()) << "big.FF";
}

void OpenSaveTest::failedOpenChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    EditorHarness e;
    QVERIFY(e.show());
    openAndPaint(e);
    const Snapshot before(e.form);
    const std::string folder = e.makeFolder("elsewhere");
    const std::string path = folder + "/" + name.toStdString();
    if (!content.isEmpty()) {
        // The table carries the content as a QByteArray of char, while the writer takes unsigned
        // bytes. The span only views the same memory, which content keeps alive during the call.
        quillfax::test::writeFileBytes(
            path, std::span(reinterpret_cast<const std::uint8_t*>(content.constData()),
                            static_cast<std::size_t>(content.size())));
    }
    // openAndPaint left unsaved edits, so the Open asks about them first. No lets it go on to the
    // broken file, and the snapshot below proves that the edits survive that answer as long as no
    // new font has been loaded.
    e.dialogs.saveAnswers.push_back(Answer::No);
    e.openPath(path);

    // The Open dialog and the question about saving are on record as well, so only the Error
    // dialogs are counted.
    const auto errors = e.dialogs.shownOf(Kind::Error);
    QCOMPARE(errors.size(), std::size_t{1});
    QVERIFY2(errors[0].text.contains(message), qPrintable(errors[0].text));
    QVERIFY(Snapshot(e.form) == before);

    // A save still goes to the font that is open, and nothing is written to the failed name.
    e.dialogs.clear();
    e.form.SaveAndCompress1Click();
    QVERIFY(e.dialogs.shown.empty());
    QCOMPARE(e.dir.read("font.FF"), fontFileBytes(firstFontPainted()));
    // The listing has to hold nothing beyond the file the test put there, so a backup or a key map
    // written beside the failed name would show up.
    const QStringList left = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    QCOMPARE(left, content.isEmpty() ? QStringList() : QStringList{name});
}

void OpenSaveTest::unsavedChanges_data()
{
    QTest::addColumn<QString>("trigger");  // "exit", "close button" or "open"
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("answer");  // "yes", "no", "cancel", "yes, save fails"
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("goesOn");

    // Three triggers with five cases each give 15 rows. All three must treat unsaved changes
    // alike; only the way of starting them and the last words of the question differ.
    for (const char* trigger : {"exit", "close button", "open"}) {
        const auto row = [trigger](const char* name, bool changed, const char* answer, bool asked,
                                   bool saved, bool goesOn) {
            // addRow formats the row's name, for example "exit, Cancel", so the rows of the three
            // triggers stay distinct.
            QTest::addRow("%s, %s", trigger, name)
                << QString::fromLatin1(trigger) << changed << QString::fromLatin1(answer) << asked
                << saved << goesOn;
        };
        row("nothing changed", false, "", false, false, true);
        row("Yes", true, "yes", true, true, true);
        row("No", true, "no", true, false, true);
        row("Cancel", true, "cancel", true, false, false);
        // A Yes whose save fails has to act like Cancel: the command stops, and the edits stay in
        // the open editor.
        row("Yes but the save fails", true, "yes, save fails", true, false, false);
    }
}

void OpenSaveTest::unsavedChanges()
{
    QFETCH(QString, trigger);
    QFETCH(bool, changed);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    QFETCH(bool, goesOn);

    EditorHarness e;
    QVERIFY(e.show());
    if (changed) {
        openAndPaint(e);
    } else {
        e.open(firstFont());
    }
    const std::vector<std::uint8_t> original = e.dir.read("font.FF");
    const std::string second = e.dir.file("second.FF");
    quillfax::test::writeFontFile(second, secondFont());

    if (answer == "yes" || answer == "yes, save fails") {
        e.dialogs.saveAnswers.push_back(Answer::Yes);
    } else if (answer == "no") {
        e.dialogs.saveAnswers.push_back(Answer::No);
    } else if (answer == "cancel") {
        e.dialogs.saveAnswers.push_back(Answer::Cancel);
    }
    if (answer == "yes, save fails") {
        // Creating the temporary file is an early step of the save, so a failure there leaves
        // font.FF with its old bytes, which the comparison with original relies on.
        e.fs.failAt(FsStep::CreateNew);
    }

    bool wentOn = false;
    QString before;
    if (trigger == "exit") {
        e.form.Exit1->trigger();
        wentOn = !e.form.isVisible();
        before = "closing";
    } else if (trigger == "close button") {
        // A QCloseEvent starts out accepted, so the form has to ignore it to stay open. An event
        // sent directly does not hide the window, which is why this branch looks at isAccepted()
        // and not at isVisible().
        QCloseEvent event;
        QApplication::sendEvent(&e.form, &event);
        wentOn = event.isAccepted();
        before = "closing";
    } else {
        e.openPath(second);
        // The loaded model tells whether the Open went through, because the window stays visible
        // either way.
        wentOn = e.form.font() == secondFont();
        before = "opening another font";
    }

    QCOMPARE(e.dialogs.shownOf(Kind::SaveQuestion).size(), std::size_t{asked ? 1u : 0u});
    if (asked) {
        QCOMPARE(e.dialogs.shownOf(Kind::SaveQuestion)[0].text,
                 "Save changes to \"font.FF\" before " + before + "?");
    }
    QCOMPARE(e.dialogs.shownOf(Kind::Error).size(),
             std::size_t{answer == "yes, save fails" ? 1u : 0u});
    QCOMPARE(wentOn, goesOn);
    // For all three triggers this looks at the first font's file: rewritten only after a Yes that
    // worked, otherwise byte for byte as before.
    QCOMPARE(e.dir.read("font.FF"), saved ? fontFileBytes(firstFontPainted()) : original);
    if (!goesOn) {
        QVERIFY(e.form.isModified());
        QVERIFY(e.form.font() == firstFontPainted());
        QCOMPARE(e.form.currentFileName(), e.dir.file("font.FF"));
    }
    QCOMPARE(e.dialogs.unanswered, 0);
}

void OpenSaveTest::whatCountsAsAChange_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changes");
    QTest::newRow("painting a pixel") << "paint" << true;
    QTest::newRow("painting a pixel its own colour") << "paint same" << false;
    QTest::newRow("picking a glyph") << "pick" << false;
    QTest::newRow("typing a character") << "type" << false;
    QTest::newRow("Wider/Tighter") << "width" << true;
    QTest::newRow("Wider/Tighter at the same width") << "same width" << false;
    QTest::newRow("copy, Yes") << "copy yes" << true;
    QTest::newRow("copy, No") << "copy no" << false;
    QTest::newRow("a key-map edit") << "key map" << true;
}

void OpenSaveTest::whatCountsAsAChange()
{
    QFETCH(QString, action);
    QFETCH(bool, changes);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(firstFont());
    e.pick(1);  // 5 wide; its top-left pixel has the value 1
    // The paint rows rest on this value: colour 2 changes the pixel, colour 1 paints it as it
    // already is and must not count.
    QCOMPARE(int(e.glyph(1).pixels[0]), 1);

    if (action == "paint") {
        e.chooseColour(2);
        e.clickEditChar(1, 1);
    } else if (action == "paint same") {
        e.chooseColour(1);
        e.clickEditChar(1, 1);
    } else if (action == "pick") {
        e.pick(4);
    } else if (action == "type") {
        typeText(e.form.Edit1, QStringLiteral("A"));
    } else if (action == "width" || action == "same width") {
        // The glyph is 5 wide, so 2 narrows it, while 5 applies the width it already has and must
        // leave the form unmodified.
        e.form.udWidth->setValue(action == "width" ? 2 : 5);
        e.form.Button2Click();
    } else if (action.startsWith("copy")) {
        e.copyTo(QStringLiteral("A"), action == "copy yes");
    } else if (action == "key map") {
        // Sends the editor's signal without altering any entry. The row thus checks that the form
        // marks itself modified on the signal, not how a key is edited.
        emit e.form.ValueListEditor1->edited();
    }
    QCOMPARE(e.form.isModified(), changes);

    // A save, and an Open, start afresh.
    e.form.SaveAndCompress1Click();
    QVERIFY(!e.form.isModified());
    // Set by hand so that every row reaches the question, whatever its action was. The No then
    // lets the Open go on, and loading the font has to clear the mark.
    e.form.setModified(true);
    e.dialogs.saveAnswers.push_back(Answer::No);
    e.openPath(e.dir.file("font.FF"));
    QVERIFY(!e.form.isModified());
}

void OpenSaveTest::fontChangedOnDisk_data()
{
    QTest::addColumn<QString>("change");  // what happens to the file between the two saves
    QTest::addColumn<bool>("ownSave");    // the window saved the font once before the change
    QTest::addColumn<QString>("answer");  // "yes", "no"; none: not asked
    QTest::addColumn<bool>("saved");

    QTest::newRow("nothing") << "nothing" << false << "" << true;
    QTest::newRow("nothing since the window's own save") << "nothing" << true << "" << true;
    QTest::newRow("nothing since the window's save that failed after taking the name")
        << "nothing" << true << "" << true;
    QTest::newRow("the same bytes saved again") << "same bytes" << false << "" << true;
    QTest::newRow("another font saved, Yes") << "another font" << false << "yes" << true;
    QTest::newRow("another font saved, No") << "another font" << false << "no" << false;
    QTest::newRow("another font saved after the window's own save, No")
        << "another font" << true << "no" << false;
    QTest::newRow("one byte changed") << "one byte" << false << "no" << false;
    QTest::newRow("another window saved it, Yes") << "another window" << false << "yes" << true;
    QTest::newRow("larger than any font file") << "too large" << false << "no" << false;
    QTest::newRow("cannot be read") << "unreadable" << false << "no" << false;
    // With the file gone there is nothing of anybody's to put aside, so the save writes the font
    // without a question.
    QTest::newRow("removed") << "removed" << false << "" << true;
    // Nothing is asked here either, but the save ends in an error and the folder stays in place.
    QTest::newRow("a folder now, which the save refuses") << "folder" << false << "" << false;
}

// A save asks before it puts aside what someone else saved under the name
// since the window read or wrote it; Yes saves as always, No touches nothing
// and keeps the edits.
void OpenSaveTest::fontChangedOnDisk()
{
    QFETCH(QString, change);
    QFETCH(bool, ownSave);
    QFETCH(QString, answer);
    QFETCH(bool, saved);

    EditorHarness e;
    QVERIFY(e.show());
    const std::string path = openAndPaint(e);
    if (ownSave) {
        // The row's name steers the test: the sync failure is set up only when the name contains
        // "failed". Renaming that row without the word would turn it into a repeat of the row
        // before it.
        if (QString(QTest::currentDataTag()).contains("failed")) {
            // The rename is made and its folder sync then fails.
            e.fs.failAt(FsStep::SyncFolder, e.fs.count(FsStep::SyncFolder) + 1);
        }
        e.form.SaveAndCompress1Click();
        // Holds for the failed sync too. The rename had already put the new font in place, so the
        // window must remember those bytes as its own and not ask about them later.
        QCOMPARE(e.dir.read("font.FF"), fontFileBytes(firstFontPainted()));
        e.chooseColour(2);
        e.clickEditChar(1, 1);
        QVERIFY(e.form.isModified());
    }
    // Drops whatever the window's own save reported, so that the counts below cover only the save
    // under test.
    e.dialogs.clear();

    const std::string name = "font.FF";
    if (change == "same bytes") {
        // Writes the file anew with identical content. No question is expected, so what counts is
        // the content and not the fact that somebody wrote the file.
        e.dir.write(name, e.dir.read(name));
    } else if (change == "another font") {
        quillfax::test::writeFontFile(path, secondFont());
    } else if (change == "one byte") {
        std::vector<std::uint8_t> bytes = e.dir.read(name);
        // Flips the lowest bit of the last byte. The size stays the same, so only a comparison of
        // the content can notice the change.
        bytes.back() ^= 1;
        e.dir.write(name, bytes);
    } else if (change == "another window") {
        // A second editor with its own record of the file. It narrows glyph 3 from 3 to 1 and
        // saves, which the first window learns of only when it looks at the disk.
        EditorHarness other;
        other.openPath(path);
        other.pick(3);
        other.form.udWidth->setValue(1);
        other.form.Button2Click();
        other.form.SaveAndCompress1Click();
        QVERIFY(other.dialogs.shownOf(Kind::Error).empty());
    } else if (change == "too large") {
        // One byte above the limit. The file can no longer be a font, but it is still somebody's
        // file, so the save has to ask before putting it aside.
        std::filesystem::resize_file(path, quillfax::kMadspackMaxFileSize + 1);
    } else if (change == "unreadable") {
        // failAt counts calls from the start, and the Open has already read. With two reads so
        // far, the third would fail, which is the next one the save makes.
        e.fs.failAt(FsStep::Read, e.fs.count(FsStep::Read) + 1);
    } else if (change == "removed") {
        std::filesystem::remove(path);
    } else if (change == "folder") {
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
    }
    // Taken after the change and before the save, so it holds the other program's bytes. They are
    // what the backup must contain after a save and what must still be there after a No.
    const auto before = folderContent(e.dir);
    const Ttipofont1 edited = e.form.font();
    if (!answer.isEmpty()) {
        e.dialogs.confirmAnswers.push_back(answer == "yes");
    }
    e.form.SaveAndCompress1->trigger();

    const auto questions = e.dialogs.shownOf(Kind::Confirm);
    QCOMPARE(questions.size(), std::size_t{answer.isEmpty() ? 0u : 1u});
    if (!questions.empty()) {
        QCOMPARE(questions[0].text, changedOnDiskQuestion("font.FF"));
    }
    QCOMPARE(e.dialogs.unanswered, 0);
    // Whatever the answer, the save never loads what is on disk: the model in the editor stays the
    // edited one.
    QVERIFY(e.form.font() == edited);
    QCOMPARE(e.form.isModified(), !saved);
    if (saved) {
        QCOMPARE(e.dir.read(name), fontFileBytes(edited));
        // A removed file leaves nothing to back up. In the other saved rows the backup is what lay
        // on disk just before, including what another program wrote.
        if (change != "removed") {
            QCOMPARE(e.dir.read(name + ".bak"), before.at(name));
        }
        QVERIFY(e.dialogs.shownOf(Kind::Error).empty());

        // What the window wrote is its own: the next save asks nothing.
        e.dialogs.clear();
        e.form.SaveAndCompress1Click();
        QVERIFY(e.dialogs.shown.empty());
    } else {
        // Names and bytes of the whole folder are unchanged, so a refused save leaves neither a
        // backup nor a temporary file.
        QCOMPARE(folderContent(e.dir), before);
        // Among the rows that do not save, an Error belongs only to the one without a question,
        // the folder. A No is the user's own choice and is not reported as a failure.
        QCOMPARE(e.dialogs.shownOf(Kind::Error).size(), std::size_t{answer.isEmpty() ? 1u : 0u});
    }
}

// Exit's Yes goes through the same question; its No keeps the window open
// with its edits, and a later Yes to both saves and closes.
void OpenSaveTest::exitWithTheFontChangedOnDisk()
{
    EditorHarness e;
    QVERIFY(e.show());
    const std::string path = openAndPaint(e);
    quillfax::test::writeFontFile(path, secondFont());
    const std::vector<std::uint8_t> theirs = e.dir.read("font.FF");

    // Two dialogs come one after the other, each with its own queue of answers: Yes to saving the
    // changes, then No to saving over the other program's font.
    e.dialogs.saveAnswers.push_back(Answer::Yes);
    e.dialogs.confirmAnswers.push_back(false);
    e.form.Exit1->trigger();
    QCOMPARE(e.dialogs.transcript(),
             (QStringList{"SaveQuestion: Save changes to \"font.FF\" before closing?",
                          "Confirm: " + changedOnDiskQuestion("font.FF")}));
    QVERIFY(e.form.isVisible());
    QVERIFY(e.form.isModified());
    QVERIFY(e.form.font() == firstFontPainted());
    // No backup, no temporary file and no key map: the No came before anything was written.
    QCOMPARE(e.dir.entries(), std::vector<std::string>{"font.FF"});
    QCOMPARE(e.dir.read("font.FF"), theirs);

    // The first Exit used up its answers, so both dialogs need new ones. The earlier No is not
    // remembered, and the file is asked about again.
    e.dialogs.saveAnswers.push_back(Answer::Yes);
    e.dialogs.confirmAnswers.push_back(true);
    e.form.Exit1->trigger();
    QVERIFY(!e.form.isVisible());
    QCOMPARE(e.dir.read("font.FF"), fontFileBytes(firstFontPainted()));
    QCOMPARE(e.dir.read("font.FF.bak"), theirs);
    QCOMPARE(e.dialogs.unanswered, 0);
}

// What the user agreed to put aside is what becomes the backup: a save by
// another program while the question was open is asked about in its turn.
void OpenSaveTest::aSaveWhileTheQuestionIsOpenIsAskedAbout()
{
    EditorHarness e;
    QVERIFY(e.show());
    const std::string path = openAndPaint(e);
    quillfax::test::writeFontFile(path, secondFont());
    Ttipofont1 third = secondFont();
    // Same number of pixels as before, 2 x 9 = 18, all set to 2, so the third font differs from
    // the second in this glyph only.
    third.letters[3].pixels.assign(third.letters[3].pixels.size(), 2);
    int asked = 0;
    e.dialogs.whileConfirmShown = [&] {
        // Writes only during the first question. Writing every time would put new content on disk
        // after each Yes, and the save would have reason to ask again and again.
        if (++asked == 1) {
            quillfax::test::writeFontFile(path, third);
        }
    };
    const std::vector<std::uint8_t> thirdBytes = fontFileBytes(third);

    e.dialogs.confirmAnswers = {true, true};
    e.form.SaveAndCompress1Click();
    QCOMPARE(e.dialogs.transcript(), (QStringList{"Confirm: " + changedOnDiskQuestion("font.FF"),
                                                  "Confirm: " + changedOnDiskQuestion("font.FF")}));
    QCOMPARE(e.dir.read("font.FF"), fontFileBytes(firstFontPainted()));
    // The backup holds the third font, the one the second Yes was about. The first Yes applied to
    // bytes that had already been replaced by the time the save went on.
    QCOMPARE(e.dir.read("font.FF.bak"), thirdBytes);
    QVERIFY(!e.form.isModified());
}

void OpenSaveTest::saveWithNoFontOpen()
{
    EditorHarness e;
    e.form.SaveAndCompress1Click();
    QCOMPARE(e.dialogs.transcript(),
             QStringList{"Message: No font is open. Open a font file first."});
    // The save is turned down before it touches the disk at all, not after a failed attempt to
    // write.
    QVERIFY(e.fs.calls().empty());

    // Still none after an Open that failed.
    e.dialogs.clear();
    e.openPath(e.dir.file("missing.FF"));
    // The failed Open may have made file calls of its own. They are cleared so that the check
    // below sees only those of the save.
    e.fs.clearCalls();
    e.form.SaveAndCompress1Click();
    // The Open dialog and its error are still on record, so the notice is the last entry and not
    // the only one.
    QCOMPARE(e.dialogs.shown.back().text,
             QStringLiteral("No font is open. Open a font file first."));
    QVERIFY(e.fs.calls().empty());
    QVERIFY(e.dir.entries().empty());

    // Exit asks nothing, as there is nothing a save could keep.
    e.form.setModified(true);
    e.dialogs.clear();
    // close() returns true when the form accepts the close event. The form is marked modified, so
    // it is the absence of an open font that keeps the question away.
    QVERIFY(e.form.close());
    QVERIFY(e.dialogs.shown.empty());
}

// Supplies main() with the application object that widgets need. The class is declared in this
// source file, so the moc output has to be included after it for its slots to be found.
QTEST_MAIN(OpenSaveTest)
#include "opensave_test.moc"
