// The paint box and its canvas: exclusive rectangle and line ends, clipping,
// synchronous repaints and mouse forwarding.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <stdexcept>
#include <vector>

#include "ui/PaintBox.h"

namespace {

// Compares what the canvas leaves on a small image with pictures written as rows of text, and
// drives a paint box with repaints and mouse events. The tests that compare pictures go through
// drawn(), which fills a fresh image, lets the test draw on it through a canvas and turns the
// result into text. The box tests install callbacks as the box's handlers and count or record the
// calls. Each test builds its own image or box, so none depends on another.
constexpr QRgb kOff = 0xFF000000u;
constexpr QRgb kOn = 0xFFFFFFFFu;

// The image as rows of '#' (drawn) and '.' (not drawn).
QStringList picture(const QImage& image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            // The whole pixel is compared, alpha included, so a shape in a wrong colour reads as
            // not drawn.
            row += image.pixel(x, y) == kOn ? QLatin1Char('#') : QLatin1Char('.');
        }
        rows.append(row);
    }
    return rows;
}

// What `draw` leaves on a 5 x 4 image that nothing was drawn on.
template <typename Draw>
QStringList drawn(Draw draw)
{
    QImage image(5, 4, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without this fill, spots that nothing drew on could read
    // as drawn.
    image.fill(kOff);
    TCanvas canvas(image);
    draw(canvas);
    return picture(image);
}

}  // namespace

class PaintBoxTest : public QObject {
    Q_OBJECT

private slots:
    void fillRect_data();
    void fillRect();
    void line_data();
    void line();
    void diagonalLineIsRefused();
    void setPixelOutsideIsIgnored();
    void repaintNowRunsThePaintHandlerOnceEvenWhileHidden();
    void mouseIsForwarded();
};

void PaintBoxTest::fillRect_data()
{
    QTest::addColumn<QRect>("edges");  // left, top, right, bottom as x, y, width, height
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("right column and bottom row not filled")
        << QRect(1, 1, 3, 3) << QStringList{".....", ".##..", ".##..", "....."};
    QTest::newRow("empty when right == left")
        << QRect(2, 0, 2, 4) << QStringList{".....", ".....", ".....", "....."};
    // Left -3 to right 9 and top 2 to bottom 7 leave columns 0 to 4 of rows 2 and 3.
    QTest::newRow("clipped to the image")
        << QRect(-3, 2, 9, 7) << QStringList{".....", ".....", "#####", "#####"};
    QTest::newRow("inverted is empty")
        << QRect(3, 3, 1, 1) << QStringList{".....", ".....", ".....", "....."};
}

void PaintBoxTest::fillRect()
{
    QFETCH(QRect, edges);
    QFETCH(QStringList, expected);
    const QStringList shown = drawn([&](TCanvas& canvas) {
        // The last two numbers are edges, not sizes: QRect(1, 1, 3, 3) fills columns 1 and 2 of
        // rows 1 and 2. QRect only carries them, so its own right() would be wrong here.
        canvas.fillRect(edges.x(), edges.y(), edges.width(), edges.height(), kOn);
    });
    QCOMPARE(shown, expected);
}

void PaintBoxTest::line_data()
{
    QTest::addColumn<QLine>("points");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("horizontal, end excluded")
        << QLine(0, 1, 3, 1) << QStringList{".....", "###..", ".....", "....."};
    // The excluded end depends on the direction: from 3 to 0 the columns drawn are 3, 2 and 1.
    QTest::newRow("horizontal, right to left")
        << QLine(3, 1, 0, 1) << QStringList{".....", ".###.", ".....", "....."};
    QTest::newRow("vertical, end excluded")
        << QLine(2, 0, 2, 3) << QStringList{"..#..", "..#..", "..#..", "....."};
    QTest::newRow("vertical, past the bottom")
        << QLine(4, 1, 4, 9) << QStringList{".....", "....#", "....#", "....#"};
    // The line covers columns -2 to 1, of which 0 and 1 lie on the image.
    QTest::newRow("starting outside")
        << QLine(-2, 0, 2, 0) << QStringList{"##...", ".....", ".....", "....."};
    QTest::newRow("a point draws nothing")
        << QLine(1, 1, 1, 1) << QStringList{".....", ".....", ".....", "....."};
}

void PaintBoxTest::line()
{
    QFETCH(QLine, points);
    QFETCH(QStringList, expected);
    const QStringList shown = drawn([&](TCanvas& canvas) {
        canvas.line(points.x1(), points.y1(), points.x2(), points.y2(), kOn);
    });
    QCOMPARE(shown, expected);
}

void PaintBoxTest::diagonalLineIsRefused()
{
    QImage image(5, 4, QImage::Format_RGB32);
    TCanvas canvas(image);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, canvas.line(0, 0, 3, 3, kOn));
}

void PaintBoxTest::setPixelOutsideIsIgnored()
{
    const QStringList shown = drawn([](TCanvas& canvas) {
        for (const QPoint p : {QPoint(-1, 0), QPoint(5, 0), QPoint(0, -1), QPoint(0, 4)}) {
            canvas.setPixel(p.x(), p.y(), kOn);
        }
        // The last pixel inside; without it a setPixel that never drew would pass too.
        canvas.setPixel(4, 3, kOn);
    });
    QCOMPARE(shown, (QStringList{".....", ".....", ".....", "....#"}));
}

void PaintBoxTest::repaintNowRunsThePaintHandlerOnceEvenWhileHidden()
{
    for (const bool visible : {false, true}) {
        TPaintBox box;
        box.resize(7, 3);
        int paints = 0;
        QRgb colour = kOn;
        box.OnPaint = [&](TCanvas& canvas) {
            ++paints;
            canvas.fillRect(0, 0, canvas.width(), canvas.height(), colour);
        };
        if (visible) {
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
        }
        // Showing the box may already have painted it, so the count restarts here.
        paints = 0;
        box.repaintNow();
        // No events are processed in between, so the handler must have run inside repaintNow().
        QCOMPARE(paints, 1);
        QCOMPARE(box.image().size(), QSize(7, 3));
        QCOMPARE(box.image().pixel(6, 2), kOn);
        // The handler holds colour by reference, so the second repaint draws black, which proves
        // the image was drawn afresh.
        colour = kOff;
        box.repaintNow();
        QCOMPARE(paints, 2);
        QCOMPARE(box.image().pixel(0, 0), kOff);
    }
}

void PaintBoxTest::mouseIsForwarded()
{
    TPaintBox box;
    box.resize(10, 10);
    std::vector<QPoint> downs;
    std::vector<QPoint> moves;
    box.OnMouseDown = [&](int x, int y) { downs.emplace_back(x, y); };
    box.OnMouseMove = [&](int x, int y) { moves.emplace_back(x, y); };
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(at), button, held, Qt::ShiftModifier);
        QApplication::sendEvent(&box, &event);
    };
    send(QEvent::MouseButtonPress, {1, 2}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonPress, {0, 0}, Qt::MiddleButton, Qt::MiddleButton);
    QCOMPARE(downs, (std::vector<QPoint>{{1, 2}, {3, 4}, {0, 0}}));

    send(QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton);
    // Position (9, 9) is the last one inside a 10 x 10 box, and a held button does not matter.
    send(QEvent::MouseMove, {9, 9}, Qt::NoButton, Qt::LeftButton);
    // Dragged outside the box: not a position over it.
    send(QEvent::MouseMove, {12, 3}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, {-1, 3}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(moves, (std::vector<QPoint>{{5, 6}, {9, 9}}));
}

QTEST_MAIN(PaintBoxTest)
#include "paintbox_test.moc"
