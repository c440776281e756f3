// The EditChar box: the magnified glyph on its grid, painting pixels, the X,Y
// readout, and how fast both boxes draw.

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/EditorHarness.h"

using quillfax::Ttipofont1;
using quillfax::test::makeFont;

namespace {

// Glyph 0 is `width` x `height` of background with one pixel of value 1 in
// column 2, row 3; glyph 1 is absent; glyph 2 is a plain 3-wide glyph.
Ttipofont1 onePixelFont(int width, int height)
{
    // The width must be at least 3 and the height at least 4, or the pixel set below would lie
    // outside the glyph.
    Ttipofont1 font = makeFont(height, {width, 0, 3});
    quillfax::TLetter& letter = font.letters[0];
    // makeFont fills glyphs with a pattern, which has to go before the single pixel is set.
    std::fill(letter.pixels.begin(), letter.pixels.end(), std::uint8_t{0});
    // Pixels lie row by row: with width 8 this is 3 * 8 + 2 = 26.
    letter.pixels[quillfax::pixelIndex(width, 2, 3)] = 1;
    return font;
}

}  // namespace

// The box is 321 x 474 pixels, and a cell is that size divided by the glyph's columns and rows,
// rounded down. Dividing a mouse position by the cell size gives the column and row. Cells of 4
// pixels or more get a grid line on their first column or row, decided for each direction by
// itself. Tests compare three things: the font's pixels, the picture on the screen and the labels.
class EditCharTest : public QObject {
    Q_OBJECT

private slots:
    void grid_data();
    void grid();
    void everyCellShowsItsPixel_data();
    void everyCellShowsItsPixel();
    void clickOnOnePixelCellsPaintsThatPixel();
    void cellInteriorShowsThePixelColour();
    void readout_data();
    void readout();
    void clickPaintsThePixelInBothBoxes_data();
    void clickPaintsThePixelInBothBoxes();
    void clickBeyondTheGlyphChangesNothing();
    void clickWithNoColourChosenPaintsNothing();
    void dragPaintsNoFurtherPixels();
    void paintingBlackErases();
    void noGlyphSelected();
    void absentOrEmptyGlyphSelected();
    void boxesRepaintFarBelowOneFrame();
};

void EditCharTest::grid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("lastVertical");    // x of the last line inside the box; -1: none
    QTest::addColumn<int>("lastHorizontal");  // y of the last line inside the box; -1: none

    // 321 / 8 = 40 and 474 / 10 = 47; the last multiples inside the box are 320 and 470.
    QTest::newRow("8 x 10: cells 40 x 47") << 8 << 10 << QSize(40, 47) << 320 << 470;
    // 321 / 7 = 45, and 7 * 45 = 315 is the last line; the next one would be at 360, outside the
    // box.
    QTest::newRow("7 wide: no line in the last 5 columns")
        << 7 << 10 << QSize(45, 47) << 315 << 470;
    // The only multiple of the cell size inside the box is 0, so the lines run along the left and
    // top edges alone.
    QTest::newRow("1 x 1: one cell fills the box") << 1 << 1 << QSize(321, 474) << 0 << 0;
    // The smallest cells with lines: 321 / 80 and 474 / 118 both round down to 4.
    QTest::newRow("80 x 118: cells of 4 keep their lines")
        << 80 << 118 << QSize(4, 4) << 320 << 472;
    // One column and one row more than the row above brings both divisions down to 3, just under
    // the limit.
    QTest::newRow("81 x 119: cells of 3 have none") << 81 << 119 << QSize(3, 3) << -1 << -1;
    // Cells 3 wide and 47 high: one direction loses its lines while the other keeps them.
    QTest::newRow("100 wide: no vertical lines") << 100 << 10 << QSize(3, 47) << -1 << 470;
    QTest::newRow("255 high: no horizontal lines") << 8 << 255 << QSize(40, 1) << 320 << -1;
    QTest::newRow("255 x 255: one-pixel cells, no lines") << 255 << 255 << QSize(1, 1) << -1 << -1;
}

void EditCharTest::grid()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, cell);
    QFETCH(int, lastVertical);
    QFETCH(int, lastHorizontal);

    EditorHarness e;
    QVERIFY(e.show());
    Ttipofont1 font = makeFont(height, {width});
    // The pattern from makeFont would put colours between the lines; blanked, the picture can hold
    // silver and black only.
    std::fill(font.letters[0].pixels.begin(), font.letters[0].pixels.end(), std::uint8_t{0});
    e.open(font);
    e.pick(0);
    QCOMPARE(e.form.cellSize(), (quillfax::CellSize{cell.width(), cell.height()}));

    const QImage image = e.form.PaintBox_editchar->grab().toImage();
    // Of a glyph all background only the grid shows: silver exactly on its
    // lines, which cells of fewer than 4 pixels across or down do not have.
    const bool vertical = cell.width() >= 4;
    const bool horizontal = cell.height() >= 4;
    int lastSilverX = -1;
    int lastSilverY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The test has no limit at the glyph's edge: lines go on at every multiple of the cell
            // size to the border of the box.
            const bool onVertical = vertical && x % cell.width() == 0;
            const bool onHorizontal = horizontal && y % cell.height() == 0;
            const QRgb expected = onVertical || onHorizontal ? kSilverRgb : kBlackRgb;
            if (image.pixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
            // The pixel has just been found silver, so these maxima are lines really drawn, to be
            // held against the table afterwards.
            if (onVertical) {
                lastSilverX = std::max(lastSilverX, x);
            }
            if (onHorizontal) {
                lastSilverY = std::max(lastSilverY, y);
            }
        }
    }
    QCOMPARE(lastSilverX, lastVertical);
    QCOMPARE(lastSilverY, lastHorizontal);
}

void EditCharTest::everyCellShowsItsPixel_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("255 wide: cells 1 x 47") << 255 << 10;
    QTest::newRow("255 high: cells 40 x 1") << 8 << 255;
    QTest::newRow("255 x 255: cells 1 x 1") << 255 << 255;
    // 321 / 160 and 474 / 237 both give 2.
    QTest::newRow("160 x 237: cells 2 x 2") << 160 << 237;
    QTest::newRow("81 x 119: cells 3 x 3") << 81 << 119;
    QTest::newRow("80 x 118: cells 4 x 4, inside the lines") << 80 << 118;
}

// Each cell's pixels in its own colour, black for the background; a cell
// with lines shows its colour between them, one without from its first
// column or row.
void EditCharTest::everyCellShowsItsPixel()
{
    QFETCH(int, width);
    QFETCH(int, height);

    EditorHarness e;
    QVERIFY(e.show());
    // The pattern is kept here, so that neighbouring cells can differ and a shifted cell shows up.
    e.open(makeFont(height, {width}));
    e.pick(0);
    const quillfax::CellSize cell = e.form.cellSize();
    // Leaves out the grid line, which takes a cell's first column or row where there is one.
    const int left = cell.width >= 4 ? 1 : 0;
    const int top = cell.height >= 4 ? 1 : 0;
    const quillfax::TLetter& letter = e.glyph(0);
    const QImage image = e.form.PaintBox_editchar->grab().toImage();
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Value 0 is the background and is expected as black directly, not looked up in the
            // palette.
            const int v = letter.pixels[quillfax::pixelIndex(width, c, r)];
            const QRgb expected = v == 0 ? kBlackRgb : paletteColour(v);
            // With cells of 4, column 2 covers x 8 to 11; its line is at 8, so 9 to 11 must show
            // the colour.
            for (int y = r * cell.height + top; y < (r + 1) * cell.height; ++y) {
                for (int x = c * cell.width + left; x < (c + 1) * cell.width; ++x) {
                    if (image.pixel(x, y) != expected) {
                        QFAIL(qPrintable(QStringLiteral("cell %1,%2 at %3,%4 of value %5")
                                             .arg(c)
                                             .arg(r)
                                             .arg(x)
                                             .arg(y)
                                             .arg(v)));
                    }
                }
            }
        }
    }
}

// Where the grid has no lines a click still paints the cell under the
// pointer, and that cell then shows the colour.
void EditCharTest::clickOnOnePixelCellsPaintsThatPixel()
{
    EditorHarness e;
    QVERIFY(e.show());
    // Cells are one pixel each way, so a position in the box is also the column and row in the
    // glyph.
    Ttipofont1 font = makeFont(255, {255});
    std::fill(font.letters[0].pixels.begin(), font.letters[0].pixels.end(), std::uint8_t{0});
    e.open(font);
    e.pick(0);
    e.chooseColour(3);
    e.clickEditChar(200, 100);
    QCOMPARE(int(e.glyph(0).pixels[quillfax::pixelIndex(255, 200, 100)]), 3);
    QCOMPARE(e.editCharShows(200, 100), paletteColour(3));
    // The neighbours stay black: the click neither spreads nor lands one cell off.
    QCOMPARE(e.editCharShows(199, 100), kBlackRgb);
    QCOMPARE(e.editCharShows(200, 101), kBlackRgb);
    e.moveOverEditChar(200, 100);
    QCOMPARE(e.form.Label2->text(), QStringLiteral("200,100"));
}

void EditCharTest::cellInteriorShowsThePixelColour()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    const QImage image = e.form.PaintBox_editchar->grab().toImage();
    // Column 2, row 3 of 40 x 47 cells: x 81..119 and y 142..187 are aqua.
    for (int y = 142; y <= 187; ++y) {
        for (int x = 81; x <= 119; ++x) {
            QVERIFY2(image.pixel(x, y) == paletteColour(1),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // Its grid lines stay silver and its neighbours black.
    QCOMPARE(image.pixel(80, 150), kSilverRgb);
    QCOMPARE(image.pixel(120, 150), kSilverRgb);
    // 141 is 3 * 47 and 188 is 4 * 47, the lines above and below the cell.
    QCOMPARE(image.pixel(100, 141), kSilverRgb);
    QCOMPARE(image.pixel(100, 188), kSilverRgb);
    QCOMPARE(image.pixel(121, 150), kBlackRgb);
    QCOMPARE(image.pixel(100, 189), kBlackRgb);
    QCOMPARE(e.form.Label1->text(), QStringLiteral("0"));
}

void EditCharTest::readout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("shown");
    // 85 / 40 = 2 and 150 / 47 = 3.
    QTest::newRow("column 2, row 3") << 8 << QPoint(85, 150) << "2,3";
    // 472 / 47 = 10 although the rows end at 9: the readout follows the grid and is not limited to
    // the glyph.
    QTest::newRow("below the last row of the glyph") << 8 << QPoint(100, 472) << "2,10";
    QTest::newRow("first pixel") << 8 << QPoint(0, 0) << "0,0";
    // A line belongs to the cell that it opens, so x 40 is already column 1.
    QTest::newRow("on a grid line") << 8 << QPoint(40, 47) << "1,1";
    // 100 columns give cells 3 wide, and 305 / 3 = 101.
    QTest::newRow("grid beyond a 100-wide glyph") << 100 << QPoint(305, 5) << "101,0";
    QTest::newRow("last pixel of the box") << 100 << QPoint(320, 473) << "106,10";
}

void EditCharTest::readout()
{
    QFETCH(int, width);
    QFETCH(QPoint, at);
    QFETCH(QString, shown);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(width, 10));
    e.pick(0);
    // The label keeps its first text until the pointer moves over the box; picking a glyph does
    // not change it.
    QCOMPARE(e.form.Label2->text(), QStringLiteral("X,Y"));
    e.moveOverEditChar(at.x(), at.y());
    QCOMPARE(e.form.Label2->text(), shown);
    // Moving never paints.
    QVERIFY(!e.form.isModified());
    QCOMPARE(e.glyph(0).pixels, onePixelFont(width, 10).letters[0].pixels);
}

void EditCharTest::clickPaintsThePixelInBothBoxes_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("button");
    // Each row takes another button along with another colour, as all three buttons paint.
    QTest::newRow("aqua, left button") << 1 << int(Qt::LeftButton);
    QTest::newRow("colour 2, right button") << 2 << int(Qt::RightButton);
    QTest::newRow("colour 3, middle button") << 3 << int(Qt::MiddleButton);
}

void EditCharTest::clickPaintsThePixelInBothBoxes()
{
    QFETCH(int, colour);
    QFETCH(int, button);
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    e.chooseColour(colour);
    // Column 3, row 5.
    e.clickEditChar(3 * 40 + 20, 5 * 47 + 3, static_cast<Qt::MouseButton>(button));

    QCOMPARE(int(e.glyph(0).pixels[5 * 8 + 3]), colour);
    QVERIFY(e.form.isModified());
    // Looks 17 pixels below the click, to show that the whole cell took the colour and not just
    // the spot clicked.
    QCOMPARE(e.form.PaintBox_editchar->grab().toImage().pixel(3 * 40 + 20, 5 * 47 + 20),
             paletteColour(colour));
    // The charset box was drawn again and shows it at glyph 0's cell.
    QCOMPARE(e.charsetShows(3, 5), paletteColour(colour));
    QCOMPARE(e.form.PaintBox->grab().toImage().pixel(3, 5), paletteColour(colour));
    // The glyph's other pixels are as they were.
    quillfax::PooledBuffer expected = onePixelFont(8, 10).letters[0].pixels;
    // Only this one byte may differ from a freshly made font.
    expected[5 * 8 + 3] = static_cast<std::uint8_t>(colour);
    QCOMPARE(e.glyph(0).pixels, expected);
}

void EditCharTest::clickBeyondTheGlyphChangesNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    e.chooseColour(1);
    // Row 10 would be index 10 * 8 + 2 = 82, past the glyph's 80 pixels, so such a click has to be
    // refused before any write.
    e.clickEditChar(100, 472);  // row 10 of a 10-row glyph
    QCOMPARE(e.glyph(0).pixels, onePixelFont(8, 10).letters[0].pixels);
    QVERIFY(!e.form.isModified());

    e.open(onePixelFont(100, 10));
    e.pick(0);
    // Column 101 of row 0 would be index 101, which is really column 1 of row 1. A check of the
    // index alone would let this through and paint the wrong pixel.
    e.clickEditChar(305, 5);  // the grid right of a 100-wide glyph
    QCOMPARE(e.glyph(0).pixels, onePixelFont(100, 10).letters[0].pixels);
    QVERIFY(!e.form.isModified());
}

void EditCharTest::clickWithNoColourChosenPaintsNothing()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    // The state the test rests on: an index of -1 means that no colour is chosen, which differs
    // from choosing colour 0.
    QCOMPARE(e.form.ColorBox1->currentIndex(), -1);
    // The first click is on the pixel of value 1 and the second on background; neither may change.
    e.clickEditChar(85, 150);
    e.clickEditChar(5, 5);
    QCOMPARE(e.glyph(0).pixels, onePixelFont(8, 10).letters[0].pixels);
    QVERIFY(!e.form.isModified());
    QCOMPARE(e.editCharShows(100, 150), paletteColour(1));
    QVERIFY(e.dialogs.shown.empty());
}

void EditCharTest::dragPaintsNoFurtherPixels()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    e.chooseColour(3);
    // Sends the press alone, without a release, so that the moves after it count as a drag.
    EditorHarness::send(e.form.PaintBox_editchar, QEvent::MouseButtonPress, QPoint(5, 5),
                        Qt::LeftButton, Qt::LeftButton);
    e.moveOverEditChar(45, 5, Qt::LeftButton);
    e.moveOverEditChar(85, 5, Qt::LeftButton);
    quillfax::PooledBuffer expected = onePixelFont(8, 10).letters[0].pixels;
    // Only the pixel under the press is painted, at column 0, row 0.
    expected[0] = 3;
    QCOMPARE(e.glyph(0).pixels, expected);
    // The readout still follows the pointer during the drag: 85 / 40 = 2.
    QCOMPARE(e.form.Label2->text(), QStringLiteral("2,0"));
}

void EditCharTest::paintingBlackErases()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    QCOMPARE(e.charsetShows(2, 3), paletteColour(1));
    // Colour 0 is the background value, so choosing it turns painting into erasing.
    e.chooseColour(0);
    e.clickEditChar(85, 150);
    // Index 26 is column 2, row 3 of a glyph 8 wide.
    QCOMPARE(int(e.glyph(0).pixels[26]), 0);
    QCOMPARE(e.editCharShows(100, 160), kBlackRgb);
    QCOMPARE(e.charsetShows(2, 3), kBlackRgb);
}

void EditCharTest::noGlyphSelected()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    // With a colour chosen, the missing selection is the only thing that can stop the click from
    // painting.
    e.chooseColour(1);
    e.form.PaintBox_editchar->repaintNow();
    QVERIFY(allPixels(e.form.PaintBox_editchar->image(), kBlackRgb));
    QCOMPARE(e.form.Label1->text(), QStringLiteral("-1"));
    // Without a glyph there is no cell size to divide the position by, so the readout must stay as
    // it was.
    e.moveOverEditChar(85, 150);
    e.clickEditChar(85, 150);
    QCOMPARE(e.form.Label2->text(), QStringLiteral("X,Y"));
    QVERIFY(!e.form.isModified());
}

void EditCharTest::absentOrEmptyGlyphSelected()
{
    EditorHarness e;
    QVERIFY(e.show());
    e.open(onePixelFont(8, 10));
    e.pick(0);
    // Gives the readout a known value, so that a later change by mistake would show.
    e.moveOverEditChar(85, 150);
    QCOMPARE(e.form.Label2->text(), QStringLiteral("2,3"));
    e.chooseColour(2);

    // Glyph 1 is absent: a black box with its index; moves and clicks do nothing.
    e.pick(1);
    QVERIFY(allPixels(e.form.PaintBox_editchar->image(), kBlackRgb));
    QCOMPARE(e.form.Label1->text(), QStringLiteral("1"));
    e.moveOverEditChar(5, 5);
    e.clickEditChar(5, 5);
    QCOMPARE(e.form.Label2->text(), QStringLiteral("2,3"));
    // Still equal to an empty letter: the click must not create pixels in a glyph that does not
    // exist.
    QVERIFY(e.glyph(1) == quillfax::TLetter{});

    // Glyph 2 narrowed to width 0 is present but has no cells: the same.
    e.pick(2);
    // The new width takes effect with Button2Click. The glyph then counts as present but holds no
    // pixels, so testing for presence alone is not enough before painting or dividing by its
    // width.
    e.form.udWidth->setValue(0);
    e.form.Button2Click();
    QVERIFY(e.glyph(2).present == 1);
    QVERIFY(allPixels(e.form.PaintBox_editchar->image(), kBlackRgb));
    QCOMPARE(e.form.Label1->text(), QStringLiteral("2"));
    e.moveOverEditChar(45, 5);
    e.clickEditChar(45, 5);
    QCOMPARE(e.form.Label2->text(), QStringLiteral("2,3"));
    QVERIFY(e.glyph(2).pixels.empty());
}

void EditCharTest::boxesRepaintFarBelowOneFrame()
{
    EditorHarness e;
    QVERIFY(e.show());
    // The largest glyphs there are: 255 x 255, as many as an FF file can address.
    Ttipofont1 font = makeFont(255, {255, 255, 255, 255});
    e.open(font);
    e.pick(0);
    // Confirms the costly case: one-pixel cells, 255 * 255 = 65025 of them to draw.
    QCOMPARE(e.form.cellSize(), (quillfax::CellSize{1, 1}));

    constexpr int kRounds = 40;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        e.form.PaintBox_editchar->repaintNow();
        e.form.PaintBox->repaintNow();
    }
    // Nanoseconds become milliseconds, shared out over 80 repaints: 40 rounds of two boxes each.
    // Averaging evens out single slow repaints.
    const double perRepaintMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / (2 * kRounds);
    qInfo("one box repaint of a 255 x 255 glyph: %.3f ms", perRepaintMs);
    // One frame at 60 Hz is 16.7 ms; an optimised build needs well under 1 ms.
    // The bound leaves room for debug and sanitizer builds on a busy machine.
    QVERIFY2(perRepaintMs < 8.0, qPrintable(QString::number(perRepaintMs)));
}

QTEST_MAIN(EditCharTest)
#include "editchar_test.moc"
