// The charset box: every glyph in its cell, and picking a glyph with a click.

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <vector>

#include "tests/ui/EditorHarness.h"
#include "tests/ui/ReferenceDrawing.h"

using quillfax::Ttipofont1;
using quillfax::test::makeFont;
using quillfax::test::makeUniformFont;
using quillfax::test::referenceCharset;

// Lets a whole font travel as a column of test data; without it addColumn and QFETCH would not
// compile for this type.
Q_DECLARE_METATYPE(Ttipofont1)

namespace {

// Height 10, max width 8: 28 cells a row. Glyph 70 is absent.
Ttipofont1 tenByEight()
{
    // The list is indexed by glyph. Glyph 64 is narrower than the maximum, so a test can tell a
    // glyph's own width from the width of its cell.
    std::vector<int> widths(128, 8);
    widths[64] = 5;
    widths[70] = 0;
    return makeFont(10, widths);
}

}  // namespace

// Each test drives a fresh editor through EditorHarness. With tenByEight the cells lie 9 pixels
// apart across and 11 down, one more than the glyph each way, in a box 257 wide. A click at (x, y)
// therefore means glyph (y / 11) * 28 + x / 9, if there is such a glyph.
class CharsetTest : public QObject {
    Q_OBJECT

private slots:
    void drawsEveryGlyphInItsCell_data();
    void drawsEveryGlyphInItsCell();
    void pick_data();
    void pick();
    void pickSetsSpinnersLabelsAndTheEditCharBox();
    void pickOfAnAbsentGlyph();
    void beforeAnyFontTheBoxIsBlackAndClicksDoNothing();
    void aWidenedGlyphCoversTheNextCell();
};

void CharsetTest::drawsEveryGlyphInItsCell_data()
{
    QTest::addColumn<Ttipofont1>("font");
    QTest::newRow("height 10, max width 8") << tenByEight();
    QTest::newRow("30 x 30, rows cut off at the bottom") << makeUniformFont(30, 30);
    QTest::newRow("absent glyphs stay black") << quillfax::test::twoGlyphFont();
    // The widest glyph is 255, so a cell takes 256 of the box's 257 columns and a second one does
    // not fit.
    QTest::newRow("one cell a row") << makeFont(40, {200, 0, 90, 255});
    QTest::newRow("max width 0") << makeFont(3, {});
}

void CharsetTest::drawsEveryGlyphInItsCell()
{
    QFETCH(Ttipofont1, font);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(font);
    // No dialog means that the font was opened without complaint, so a difference below is one of
    // drawing.
    QVERIFY(e.dialogs.shown.empty());
    const QImage expected = referenceCharset(font, e.form.PaintBox->size());
    QCOMPARE(e.form.PaintBox->image(), expected);
    // The grab goes through the widget's own painting, while image() is the picture it holds. The
    // formats must agree because QImage counts a different format as a difference.
    QCOMPARE(e.form.PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

void CharsetTest::pick_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("selected");  // -1: nothing selected

    // 20 / 9 is column 2 and 12 / 11 is row 1, so the glyph is 1 * 28 + 2 = 30.
    QTest::newRow("glyph 30") << QPoint(20, 12) << 30;
    // The cell of glyph 30 spans x 18 to 26 and y 11 to 21; its last column and row are the gap,
    // which still belongs to it.
    QTest::newRow("gap column and gap row of glyph 30") << QPoint(26, 21) << 30;
    QTest::newRow("top-left pixel of glyph 30") << QPoint(18, 11) << 30;
    QTest::newRow("first cell") << QPoint(0, 0) << 0;
    QTest::newRow("last pixel of the first row of cells") << QPoint(251, 10) << 27;
    // 254 / 9 is 28, one more than the last column, and the column is added to the row's start
    // without a limit.
    QTest::newRow("right of the 28th cell: first glyph of the next row") << QPoint(254, 0) << 28;
    // Column 22 of row 4 would be glyph 134, beyond the last one, 127.
    QTest::newRow("past the last glyph") << QPoint(200, 50) << -1;
    QTest::newRow("below every cell") << QPoint(10, 300) << -1;
}

void CharsetTest::pick()
{
    QFETCH(QPoint, at);
    QFETCH(int, selected);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(tenByEight());
    e.clickCharset(at.x(), at.y());
    QCOMPARE(e.form.selectedGlyph(), selected);
    if (selected < 0) {
        QCOMPARE(e.form.udWidth->value(), 0);
        QCOMPARE(e.form.Label1->text(), QStringLiteral("-1"));
    }
}

void CharsetTest::pickSetsSpinnersLabelsAndTheEditCharBox()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(tenByEight());
    e.pick(64);
    QCOMPARE(e.form.selectedGlyph(), 64);
    // The spinner takes the glyph's own width, not the font's maximum of 8.
    QCOMPARE(e.form.udWidth->value(), 5);
    QCOMPARE(e.form.edWidth->text(), QStringLiteral("5"));
    QCOMPARE(e.form.udHeight->value(), 10);
    QCOMPARE(e.form.edHeight->text(), QStringLiteral("10"));
    QCOMPARE(e.form.Label1->text(), QStringLiteral("64"));
    // The code is the index plus one; for an ASCII character both code labels agree.
    QCOMPARE(e.form.Label6->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label8->text(), QStringLiteral("A"));
    // The EditChar box was drawn for the glyph: its grid starts at the corner.
    QCOMPARE(e.editCharShows(0, 0), kSilverRgb);
    // The box of 321 x 474 divided by 5 columns and 10 rows, rounded down.
    QCOMPARE(e.form.cellSize(), (quillfax::CellSize{64, 47}));
    // The selection is not marked in the charset box.
    QCOMPARE(e.form.PaintBox->image(), referenceCharset(e.form.font(), e.form.PaintBox->size()));
}

void CharsetTest::pickOfAnAbsentGlyph()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(tenByEight());
    // Leaves codes and a symbol in the labels, so that the checks below can see them kept.
    e.pick(64);
    // 70 is row 2, column 14, so its cell starts at (126, 22) and the click lands at (129, 26),
    // inside it.
    const quillfax::Point cell70 = quillfax::charsetCellOrigin(70, 257, 8, 10);
    e.clickCharset(cell70.x + 3, cell70.y + 4);
    QCOMPARE(e.form.selectedGlyph(), 70);
    QCOMPARE(e.form.udWidth->value(), 0);
    // An absent glyph reads as height 0 although the font's height is 10.
    QCOMPARE(e.form.udHeight->value(), 0);
    QCOMPARE(e.form.Label1->text(), QStringLiteral("70"));
    // No glyph drawn, so the code labels keep the last glyph's codes.
    QCOMPARE(e.form.Label6->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label3->text(), QStringLiteral("65"));
    QCOMPARE(e.form.Label8->text(), QStringLiteral("A"));
    QVERIFY(allPixels(e.form.PaintBox_editchar->image(), kBlackRgb));
}

void CharsetTest::beforeAnyFontTheBoxIsBlackAndClicksDoNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.clickCharset(0, 0);
    e.clickCharset(100, 100);
    QCOMPARE(e.form.selectedGlyph(), -1);
    QCOMPARE(e.form.Label1->text(), QStringLiteral("-1"));
    QVERIFY(allPixels(e.form.PaintBox->grab().toImage(), kBlackRgb));
    QVERIFY(e.dialogs.shown.empty());
}

void CharsetTest::aWidenedGlyphCoversTheNextCell()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(tenByEight());
    e.pick(0);
    // The spinner only holds the wanted width; Button2Click applies it to the glyph.
    e.form.udWidth->setValue(12);
    e.form.Button2Click();
    // Column 11 of glyph 0 lies in glyph 1's cell, at a pixel where glyph 1 is background.
    QCOMPARE(quillfax::test::patternPixel(1, 2, 1), 0);
    e.chooseColour(1);
    // Asked for after the widening, because 12 columns give cells of 321 / 12 = 26. The click at
    // (287, 48) is one pixel past the grid lines of column 11, row 1.
    const quillfax::CellSize cell = e.form.cellSize();
    e.clickEditChar(11 * cell.width + 1, 1 * cell.height + 1);
    QCOMPARE(e.charsetShows(11, 1), paletteColour(1));
    // The maximum stays 8 although a glyph is now 12 wide, so the cells keep their places and
    // glyph 0 reaches into the next one.
    QCOMPARE(e.form.font().maxWidth, 8);

    // A click there picks glyph 1, whose cell it is.
    e.clickCharset(11, 1);
    QCOMPARE(e.form.selectedGlyph(), 1);
}

QTEST_MAIN(CharsetTest)
#include "charset_test.moc"
