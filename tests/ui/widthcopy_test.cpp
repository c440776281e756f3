// Wider/Tighter and Copy, driven through the window's buttons.

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "font/Ff.h"
#include "tests/ui/EditorHarness.h"

using quillfax::TLetter;
using quillfax::Ttipofont1;
using quillfax::test::glyphRows;
using quillfax::test::letterFromRows;
using quillfax::test::makeFont;

namespace {

// Checks changing a glyph's width and copying one glyph over another, in memory, on screen and in
// the saved file. Each test builds its own harness, shows the window and opens a small generated
// font, so no state passes between tests. A test then picks a glyph, sets the width spinner or a
// target character, triggers the button's action and compares the form's font with the expected
// one. Order matters: the pick sets the spinner to the glyph's width, so a test sets its own width
// after the pick. Glyph indexes are one below the character code.
constexpr int kA = 64;  // the glyph of "A" (code 65)
constexpr int kB = 65;
constexpr int kC = 66;

// Replaces the glyph in one slot. The font holds a width both in its own list and in the letter,
// and both must agree, so the list entry is taken from the letter just built. The index must be an
// existing slot, as nothing here checks it.
void setGlyph(Ttipofont1& font, int index, const std::vector<std::string>& rows)
{
    const auto slot = static_cast<std::size_t>(index);
    font.letters[slot] = letterFromRows(rows);
    font.widths[slot] = font.letters[slot].width;
}

// Height 2: glyph 0 and "A" have the rows 123 / 010, "B" is 4 wide, "C" is absent.
Ttipofont1 smallFont()
{
    // The list covers indexes 0 to 65, so "C" at 66 lies just past its end. The widths set here
    // match the rows given below, for example 4 for "3300".
    std::vector<int> widths(kB + 1, 0);
    widths[0] = 3;
    widths[kA] = 3;
    widths[kB] = 4;
    Ttipofont1 font = makeFont(2, widths);
    setGlyph(font, 0, {"123", "010"});
    setGlyph(font, kA, {"123", "010"});
    setGlyph(font, kB, {"3300", "0220"});
    return font;
}

// Turns the pixels into one string per row, so that a failed comparison can print the rows. A
// glyph of width 0 and height 2 gives two empty strings, not an empty list, so its height still
// shows.
QStringList rowsOf(const TLetter& letter)
{
    QStringList rows;
    for (const std::string& row : glyphRows(letter)) {
        rows.append(QString::fromStdString(row));
    }
    return rows;
}

}  // namespace

class WidthCopyTest : public QObject {
    Q_OBJECT

private slots:
    void widerTighter_data();
    void widerTighter();
    void wideGlyphKeepsItsWidth();
    void widerTighterAtTheSameWidthRedrawsBothBoxes();
    void widerTighterDoesNothingForAnAbsentGlyph();
    void widerTighterUsesTheSpinnerAfterATypedSelection();
    void widthZeroIsSavedAsAnAbsentGlyph();
    void emptiedSlotWidenedGetsTheFontHeight();
    void copyWithYes();
    void copyWithNo();
    void copyTargetIsTheFirstCharacterAsACharacter();
    void copyIntoItsOwnSlot();
    void copyDoesNothing_data();
    void copyDoesNothing();
    void copiesDoNotShareTheirPixels();
    void copyThatMakesTheFontTooLargeIsReported();
};

void WidthCopyTest::widerTighter_data()
{
    // The glyph under test starts as 123 / 010, 3 wide. Columns added on the right are background,
    // and columns cut off are lost: going to 0 and back to 2 gives 00 / 00, not 12 / 01.
    QTest::addColumn<QList<int>>("widths");  // spinner positions, one click each
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("wider") << QList<int>{5} << QStringList{"12300", "01000"};
    QTest::newRow("narrower") << QList<int>{2} << QStringList{"12", "01"};
    QTest::newRow("wider, then narrower") << QList<int>{5, 2} << QStringList{"12", "01"};
    QTest::newRow("equal") << QList<int>{3} << QStringList{"123", "010"};
    QTest::newRow("to 0") << QList<int>{0} << QStringList{"", ""};
    QTest::newRow("from 0 back to 2") << QList<int>{0, 2} << QStringList{"00", "00"};
}

void WidthCopyTest::widerTighter()
{
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, rows);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(0);
    for (const int width : widths) {
        // Setting the spinner alone does not resize the glyph; the click applies the value. With
        // {5, 2} the glyph is really widened to 5 before it is cut to 2.
        e.form.udWidth->setValue(width);
        QTest::mouseClick(e.form.Button2, Qt::LeftButton);
    }
    const TLetter& letter = e.glyph(0);
    const int width = widths.back();
    QCOMPARE(int(letter.present), 1);
    QCOMPARE(int(letter.width), width);
    QCOMPARE(int(e.form.font().widths[0]), width);
    QCOMPARE(int(letter.height), 2);
    QCOMPARE(letter.pixels.size(), static_cast<std::size_t>(2 * width));
    QCOMPARE(rowsOf(letter), rows);
    // The only row that ends at the starting width 3 is the one that never leaves it, so the last
    // width is enough to tell whether the font counts as modified.
    QCOMPARE(e.form.isModified(), width != 3);
    // Nothing else in the font changed.
    Ttipofont1 expected = smallFont();
    // Glyph 0 has been checked above, so its actual value goes into the expected font and the
    // comparison is about the other slots.
    expected.letters[0] = letter;
    expected.widths[0] = letter.width;
    QVERIFY(e.form.font() == expected);
}

// The format holds glyphs up to 255 wide: the spinner shows a 120-wide glyph
// as it is, Wider/Tighter keeps all its columns, and so does the save.
void WidthCopyTest::wideGlyphKeepsItsWidth()
{
    EditorHarness e;
    QVERIFY(e.show());
    const Ttipofont1 wide = makeFont(200, {3, 120});
    e.open(wide);
    e.pick(1);
    QCOMPARE(e.form.udWidth->value(), 120);
    QCOMPARE(e.form.edWidth->text(), QStringLiteral("120"));
    QCOMPARE(e.form.udHeight->value(), 200);
    QCOMPARE(e.form.edHeight->text(), QStringLiteral("200"));

    // The spinner still holds 120, the glyph's own width, so the click must leave the font equal
    // and unmodified.
    e.form.Button2->click();
    QVERIFY(e.form.font() == wide);
    QVERIFY(!e.form.isModified());
    e.form.SaveAndCompress1Click();
    QVERIFY(e.dialogs.shown.empty());
    QCOMPARE(e.dir.read("font.FF"), quillfax::test::fontFileBytes(wide));

    // Any width the format holds can be typed, and 255 is the most.
    for (const auto& [typed, width] : {std::pair{"150", 150}, std::pair{"255", 255}}) {
        // The old number is selected first so that the typed digits replace it; otherwise they
        // would be inserted into the text already there.
        e.form.udWidth->setFocus();
        e.form.edWidth->selectAll();
        QTest::keyClicks(e.form.edWidth, QString::fromLatin1(typed));
        QCOMPARE(e.form.udWidth->value(), width);
        e.form.Button2->click();
        QCOMPARE(int(e.glyph(1).width), width);
        QCOMPARE(int(e.form.font().widths[1]), width);
        // The height stays 200, so 150 columns need 30,000 pixels and 255 need 51,000.
        QCOMPARE(e.glyph(1).pixels.size(), std::size_t(width) * 200u);
    }
    // One step up from 255 must leave the spinner at its maximum.
    QTest::keyClick(e.form.edWidth, Qt::Key_Up);
    QCOMPARE(e.form.udWidth->value(), 255);
    // The first 120 columns are the glyph's, the rest background.
    const TLetter& widened = e.glyph(1);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 255; ++x) {
            // Each buffer is indexed with its own glyph's width, 120 for the old one and 255 for
            // the new one, because the place of a pixel depends on the row length. The glyph
            // reached 255 by way of 150, so the added columns come from two separate widenings.
            const std::uint8_t want =
                x < 120 ? wide.letters[1].pixels[quillfax::pixelIndex(120, x, y)] : 0;
            QCOMPARE(widened.pixels[quillfax::pixelIndex(255, x, y)], want);
        }
    }
    e.form.SaveAndCompress1Click();
    QCOMPARE(e.dir.read("font.FF"), quillfax::test::fontFileBytes(e.form.font()));
}

void WidthCopyTest::widerTighterAtTheSameWidthRedrawsBothBoxes()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(kB);
    // A copy into glyph 1 does not show until the charset box is drawn again.
    e.copyTo(QString(QChar(2)));
    const quillfax::Point cell1 = quillfax::charsetCellOrigin(1, 257, 4, 2);
    // Still black here: the copy has changed the font but not the picture. "B" has colour 3 in its
    // top left pixel, which is what the same point must show after the redraw.
    QCOMPARE(e.charsetShows(cell1.x, cell1.y), kBlackRgb);

    QCOMPARE(e.form.udWidth->value(), 4);
    // The width is already 4, so the redraw is the only effect to be seen.
    e.form.Button2Click();
    QCOMPARE(e.charsetShows(cell1.x, cell1.y), paletteColour(3));
    // This is the glyph index of "B", not its character code 66.
    QCOMPARE(e.form.Label1->text(), QStringLiteral("65"));
}

void WidthCopyTest::widerTighterDoesNothingForAnAbsentGlyph()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.form.udWidth->setValue(5);
    e.form.Button2Click();  // nothing selected
    e.pick(kC);
    // Set again because picking a glyph can change the spinner, and the click must be tried with a
    // width other than 0.
    e.form.udWidth->setValue(5);
    e.form.Button2Click();
    QVERIFY(e.form.font() == smallFont());
    QVERIFY(!e.form.isModified());
}

void WidthCopyTest::widerTighterUsesTheSpinnerAfterATypedSelection()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(kB);
    QCOMPARE(e.form.udWidth->value(), 4);
    // Typing into this field selects "A" but leaves the spinner at the 4 of "B", unlike a pick.
    // The click therefore widens "A" from 3 to 4, and 123 becomes 1230.
    QTest::keyClicks(e.form.Edit1, QStringLiteral("A"));
    QCOMPARE(e.form.selectedGlyph(), kA);
    QCOMPARE(e.form.udWidth->value(), 4);
    e.form.Button2Click();
    QCOMPARE(rowsOf(e.glyph(kA)), (QStringList{"1230", "0100"}));
}

void WidthCopyTest::widthZeroIsSavedAsAnAbsentGlyph()
{
    EditorHarness e;
    QVERIFY(e.show());
    const std::string path = e.open(smallFont());
    e.pick(kA);
    e.form.udWidth->setValue(0);
    e.form.Button2Click();
    // In memory a glyph narrowed to 0 is still present. That difference does not survive the file:
    // after saving and opening again the slot is absent.
    QCOMPARE(int(e.glyph(kA).present), 1);
    e.form.SaveAndCompress1Click();
    e.openPath(path);
    QVERIFY(e.dialogs.shownOf(TScriptedDialogs::Kind::Error).empty());
    QCOMPARE(int(e.glyph(kA).present), 0);
    QCOMPARE(int(e.glyph(kA).width), 0);
}

void WidthCopyTest::emptiedSlotWidenedGetsTheFontHeight()
{
    EditorHarness e;
    QVERIFY(e.show());
    const std::string path = e.open(smallFont());
    // Copying the absent "C" over "A" leaves "A" present with no rows.
    e.pick(kC);
    e.copyTo(QStringLiteral("A"));
    QCOMPARE(e.dialogs.transcript(), QStringList{"Confirm: Replace A char with C char?"});
    QCOMPARE(int(e.glyph(kA).present), 1);
    QCOMPARE(int(e.glyph(kA).height), 0);

    e.pick(kA);
    // The pick shows the emptied slot's own size, 0 by 0. Its height cannot serve for the new
    // pixels, so widening has to take the font's height, 2.
    QCOMPARE(e.form.udWidth->value(), 0);
    QCOMPARE(e.form.udHeight->value(), 0);
    e.form.udWidth->setValue(4);
    e.form.Button2Click();
    QCOMPARE(int(e.glyph(kA).width), 4);
    QCOMPARE(int(e.glyph(kA).height), 2);
    QCOMPARE(rowsOf(e.glyph(kA)), (QStringList{"0000", "0000"}));
    // It is now a glyph like any other: drawn, painted, saved and read back.
    QCOMPARE(e.form.cellSize(), (quillfax::CellSize{80, 237}));
    e.chooseColour(2);
    // With cells of 80 by 237, x 250 falls in column 3 (240 to 319) and y 300 in row 1 (237 to
    // 473), so the last pixel of the second row gets colour 2.
    e.clickEditChar(250, 300);
    QCOMPARE(rowsOf(e.glyph(kA)), (QStringList{"0000", "0002"}));
    e.form.SaveAndCompress1Click();
    e.openPath(path);
    // The list has no error in it, so both the save and the reading back went through without a
    // message.
    QCOMPARE(e.dialogs.transcript(), QStringList({"Confirm: Replace A char with C char?",
                                                  "Open: " + QString::fromStdString(path)}));
    QCOMPARE(rowsOf(e.glyph(kA)), (QStringList{"0000", "0002"}));
}

void WidthCopyTest::copyWithYes()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(kB);
    // Copies of both pictures are kept from before the click, to show afterwards that the copy
    // itself draws nothing.
    const QImage charsetBefore = e.form.PaintBox->image();
    const QImage editBefore = e.form.PaintBox_editchar->image();
    e.form.Edit3->setText(QStringLiteral("A"));
    // The answer must be queued before the click, because the question is asked while the click is
    // being handled.
    e.dialogs.confirmAnswers.push_back(true);
    QTest::mouseClick(e.form.Button3, Qt::LeftButton);

    QCOMPARE(e.dialogs.transcript(), QStringList{"Confirm: Replace A char with B char?"});
    QVERIFY(e.glyph(kA) == smallFont().letters[kB]);
    QCOMPARE(int(e.form.font().widths[kA]), 4);
    QVERIFY(e.glyph(kB) == smallFont().letters[kB]);
    QCOMPARE(e.form.selectedGlyph(), kB);
    // A confirmed copy also encodes the font again at once, without waiting for a save.
    QCOMPARE(*e.form.unpackedData(), quillfax::encodeFf(e.form.font()));
    QVERIFY(e.form.isModified());
    // Nothing is drawn again; the charset box shows the copy at its next paint.
    QCOMPARE(e.form.PaintBox->image(), charsetBefore);
    QCOMPARE(e.form.PaintBox_editchar->image(), editBefore);
    const quillfax::Point cellA = quillfax::charsetCellOrigin(kA, 257, 4, 2);
    // Grabbing the widget makes it paint, and this is the next paint at which the copy appears.
    QCOMPARE(e.form.PaintBox->grab().toImage().pixel(cellA.x, cellA.y), paletteColour(3));
}

void WidthCopyTest::copyWithNo()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    const quillfax::ByteBuffer unpacked = *e.form.unpackedData();
    e.pick(kB);
    // The second argument is the answer to the question. After a No, the font, the unpacked data
    // and the modified flag must all be as they were.
    e.copyTo(QStringLiteral("A"), false);
    QCOMPARE(e.dialogs.transcript(), QStringList{"Confirm: Replace A char with B char?"});
    QVERIFY(e.form.font() == smallFont());
    QCOMPARE(*e.form.unpackedData(), unpacked);
    QVERIFY(!e.form.isModified());
}

void WidthCopyTest::copyTargetIsTheFirstCharacterAsACharacter()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(kB);
    e.copyTo(QStringLiteral("65"));
    // "6" is code 54: glyph 53.
    QCOMPARE(e.dialogs.transcript(), QStringList{"Confirm: Replace 6 char with B char?"});
    QVERIFY(e.glyph(53) == smallFont().letters[kB]);
    QVERIFY(e.glyph(kA) == smallFont().letters[kA]);
}

void WidthCopyTest::copyIntoItsOwnSlot()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(kA);
    e.copyTo(QStringLiteral("A"));
    QCOMPARE(e.dialogs.transcript(), QStringList{"Confirm: Replace A char with A char?"});
    QVERIFY(e.form.font() == smallFont());
    QCOMPARE(*e.form.unpackedData(), quillfax::encodeFf(smallFont()));
    // The question is asked even when source and target are the same slot, but a Yes then changes
    // nothing and the font does not count as modified.
    QVERIFY(!e.form.isModified());
}

void WidthCopyTest::copyDoesNothing_data()
{
    QTest::addColumn<int>("pick");  // -1: no glyph picked
    QTest::addColumn<QString>("target");
    // "A" would be a valid target, so only the missing selection can stop this copy.
    QTest::newRow("no glyph selected") << -1 << "A";
    QTest::newRow("empty target") << kB << "";
    // Code 1 gives index 0, and code 0 in the next row would give -1.
    QTest::newRow("glyph 0 is never a target") << kB << QString(QChar(1));
    QTest::newRow("code 0") << kB << QString(QChar(0));
    // é is OEM 130: glyph 129, past the 128 glyphs.
    QTest::newRow("OEM code above 128") << kB << QStringLiteral("é");
}

void WidthCopyTest::copyDoesNothing()
{
    QFETCH(int, pick);
    QFETCH(QString, target);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    const quillfax::ByteBuffer unpacked = *e.form.unpackedData();
    if (pick >= 0) {
        e.pick(pick);
    }
    e.copyTo(target);
    // No question may appear either: these cases are turned down before the user is asked.
    QVERIFY(e.dialogs.shown.empty());
    QVERIFY(e.form.font() == smallFont());
    QCOMPARE(*e.form.unpackedData(), unpacked);
}

void WidthCopyTest::copiesDoNotShareTheirPixels()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(smallFont());
    e.pick(kB);
    e.copyTo(QStringLiteral("A"));
    // The colour is chosen once and stays in force when another glyph is picked, so both clicks
    // below paint with 1.
    e.chooseColour(1);

    e.pick(kA);
    // A click in the top left cell turns the first 3 of the copy into 1. The source is edited
    // afterwards too, so that sharing would show in either direction.
    e.clickEditChar(5, 5);
    QCOMPARE(rowsOf(e.glyph(kA)), (QStringList{"1300", "0220"}));
    QCOMPARE(rowsOf(e.glyph(kB)), (QStringList{"3300", "0220"}));
    e.pick(kB);
    // The point is near the right edge of column 3, in row 1, so 0220 becomes 0221.
    e.clickEditChar(318, 400);
    QCOMPARE(rowsOf(e.glyph(kB)), (QStringList{"3300", "0221"}));
    QCOMPARE(rowsOf(e.glyph(kA)), (QStringList{"1300", "0220"}));
}

void WidthCopyTest::copyThatMakesTheFontTooLargeIsReported()
{
    EditorHarness e;
    QVERIFY(e.show());
    // Four glyphs of 255 x 255 fit; a fifth would begin past offset 65,535.
    const Ttipofont1 font = makeFont(255, {255, 255, 255, 255});
    const std::string path = e.open(font);
    QVERIFY(e.dialogs.shown.empty());
    // The unpacked data and the file are kept from before the copy, to compare with after each
    // refusal.
    const quillfax::ByteBuffer unpacked = *e.form.unpackedData();
    const std::vector<std::uint8_t> file = e.dir.read("font.FF");

    e.pick(0);
    // "A" is absent in this font, so the copy adds a fifth glyph of full size.
    e.copyTo(QStringLiteral("A"));
    const auto errors = e.dialogs.shownOf(TScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), std::size_t{1});
    QVERIFY(!errors[0].text.isEmpty());
    // The copy stays in the model; the unpacked data is the last good encoding.
    QVERIFY(e.glyph(kA) == font.letters[0]);
    QCOMPARE(*e.form.unpackedData(), unpacked);
    QVERIFY(e.form.isModified());

    // Save refuses it the same way and writes nothing.
    e.dialogs.clear();
    e.form.SaveAndCompress1Click();
    QCOMPARE(e.dialogs.shownOf(TScriptedDialogs::Kind::Error).size(), std::size_t{1});
    QCOMPARE(e.dir.read("font.FF"), file);
    // The directory must hold nothing but the old file, so a refused save leaves no partial or
    // temporary file behind.
    QCOMPARE(e.dir.entries(), std::vector<std::string>{"font.FF"});
    QVERIFY(e.form.isModified());
    Q_UNUSED(path);
}

// Supplies the main function that creates the application and runs the test slots. The moc output
// is included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(WidthCopyTest)
#include "widthcopy_test.moc"
