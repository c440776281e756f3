// The window on screens smaller than it: its place and size at the start, and
// scroll bars that reach every control of a window smaller than its controls.
// Run on two offscreen screens side by side (tests/ui/two-screens.json): a
// small one of 640 x 512, as a 1280 x 1024 screen is at a scale factor of 2,
// and a large one of 1200 x 800 to its right.

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "tests/ui/EditorHarness.h"
#include "tests/ui/WaitUntil.h"
#include "ui/MainWindowControls.h"
#include "ui/ValueListEditor.h"

Q_DECLARE_METATYPE(QRect)

namespace {

constexpr QSize kClientSize(977, 686);

QScreen* screenAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) {
        qFatal("no screen at %d,%d: the test runs on the two screens of two-screens.json",
               point.x(), point.y());
    }
    return screen;
}

// The window at its full size with its top-left corner at `topLeft`.
void placeAt(TForm1& form, const QPoint& topLeft) { form.move(topLeft); }

// The window at 600 x 400, shown and active, once the first focus has landed.
bool showSmallAndActive(EditorHarness& e)
{
    placeAt(e.form, QPoint(700, 0));
    e.form.resize(600, 400);
    if (!e.show()) {
        return false;
    }
    e.form.activateWindow();
    if (!QTest::qWaitForWindowActive(&e.form)) {
        return false;
    }
    waitUntil([&] { return QApplication::focusWidget() == e.form.Edit1; });
    return true;
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void fitIntoArea_data();
    void fitIntoArea();
    void opensInsideItsScreen_data();
    void opensInsideItsScreen();
    void atFullSizeNothingScrolls();
    void smallWindowReachesEveryControl_data();
    void smallWindowReachesEveryControl();
    void scrollingTakesNoFocus();
    void focusMovesIntoView();
};

void ScreenFitTest::fitIntoArea_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 30, 1280, 994);  // a panel above
    QTest::newRow("inside: today's place stays")
        << QRect(274, 177, 977, 709) << area << QRect(274, 177, 977, 709);
    QTest::newRow("touching every edge") << QRect(0, 30, 1280, 994) << area << area;
    QTest::newRow("past the right edge")
        << QRect(400, 177, 977, 709) << area << QRect(303, 177, 977, 709);
    QTest::newRow("past the bottom")
        << QRect(274, 400, 977, 709) << area << QRect(274, 315, 977, 709);
    QTest::newRow("left of the area")
        << QRect(-50, 177, 977, 709) << area << QRect(0, 177, 977, 709);
    QTest::newRow("above the area, under the panel")
        << QRect(274, 10, 977, 709) << area << QRect(274, 30, 977, 709);
    QTest::newRow("wider: the area's width from its left")
        << QRect(274, 177, 1400, 709) << area << QRect(0, 177, 1280, 709);
    QTest::newRow("taller: the area's height from its top")
        << QRect(274, 177, 977, 1100) << area << QRect(274, 30, 977, 994);
    QTest::newRow("larger both ways: the area")
        << QRect(274, 177, 977, 709) << QRect(0, 0, 640, 512) << QRect(0, 0, 640, 512);
    QTest::newRow("an area away from the origin")
        << QRect(100, 100, 300, 200) << QRect(1000, 500, 400, 300) << QRect(1000, 500, 300, 200);
    QTest::newRow("one pixel too wide")
        << QRect(5, 5, 641, 100) << QRect(0, 0, 640, 512) << QRect(0, 5, 640, 100);
}

void ScreenFitTest::fitIntoArea()
{
    QFETCH(QRect, window);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QCOMPARE(::fitIntoArea(window, area), expected);
}

// The start gives the window its place on the screen it would open on. The
// expected corner's y of -1 stands for "flush with the area's bottom", as the
// window's height depends on its menu bar's.
void ScreenFitTest::opensInsideItsScreen_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("expectedTopLeft");
    QTest::addColumn<bool>("areaSize");
    // The small screen: the window is larger both ways, and opens at its size.
    QTest::newRow("small screen") << QPoint(-100, -20) << QPoint(0, 0) << true;
    // The large screen (640..1839 x 0..799): the window fits, and is moved
    // only as far as it must.
    QTest::newRow("large screen, inside") << QPoint(700, 40) << QPoint(700, 40) << false;
    QTest::newRow("large screen, past its right")
        << QPoint(1200, 40) << QPoint(1840 - 977, 40) << false;
    QTest::newRow("large screen, past its bottom") << QPoint(700, 300) << QPoint(700, -1) << false;
}

void ScreenFitTest::opensInsideItsScreen()
{
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, expectedTopLeft);
    QFETCH(bool, areaSize);
    EditorHarness e;
    placeAt(e.form, topLeft);
    const QSize fullSize = e.form.size();
    const QRect area = screenAt(e.form.geometry().center())->availableGeometry();
    fitToScreen(e.form);

    QRect wanted(expectedTopLeft, areaSize ? area.size() : fullSize);
    if (expectedTopLeft.y() == -1) {
        wanted.moveTop(area.bottom() + 1 - fullSize.height());
    }
    QCOMPARE(e.form.geometry(), wanted);
    QVERIFY(area.contains(e.form.geometry()));
    QVERIFY(e.show());
    QCOMPARE(e.form.geometry(), wanted);
}

// At its full size the window shows its whole client area: no scroll bar,
// the client area at the top-left of the scroll area and as large as it.
void ScreenFitTest::atFullSizeNothingScrolls()
{
    EditorHarness e;
    placeAt(e.form, QPoint(700, 40));
    QVERIFY(e.show());
    QScrollArea* scroll = e.form.ClientScroll;
    QCOMPARE(e.form.centralWidget(), scroll);
    QCOMPARE(e.form.ClientArea->parentWidget(), scroll->viewport());
    QCOMPARE(scroll->viewport()->size(), kClientSize);
    QCOMPARE(e.form.ClientArea->geometry(), QRect(QPoint(0, 0), kClientSize));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // Larger than its controls, nothing scrolls either, and they stay put.
    e.form.resize(1100, 790);
    waitUntil([&] { return e.form.size() == QSize(1100, 790); });
    QCOMPARE(e.form.size(), QSize(1100, 790));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    QCOMPARE(e.form.ClientArea->pos(), QPoint(0, 0));
    QCOMPARE(e.form.ValueListEditor1->geometry(), QRect(834, 8, 135, 561));
}

// A window smaller than its controls scrolls over all of them: the bars'
// ranges cover the client area exactly, and each control can be brought into view.
void ScreenFitTest::smallWindowReachesEveryControl_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("600 x 400") << QSize(600, 400);
    QTest::newRow("the small screen") << QSize(640, 512);
    QTest::newRow("only too narrow") << QSize(700, 790);
    QTest::newRow("only too low") << QSize(1100, 300);
}

void ScreenFitTest::smallWindowReachesEveryControl()
{
    QFETCH(QSize, size);
    EditorHarness e;
    placeAt(e.form, QPoint(700, 0));
    QVERIFY(e.show());
    e.form.resize(size);
    waitUntil([&] { return e.form.size() == size; });
    QCOMPARE(e.form.size(), size);
    // The bars show or hide in posted events, and each bar shown narrows the view.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    QScrollArea* scroll = e.form.ClientScroll;
    const QSize shown = scroll->viewport()->size();
    QScrollBar* across = scroll->horizontalScrollBar();
    QScrollBar* down = scroll->verticalScrollBar();
    QCOMPARE(across->isVisible(), shown.width() < kClientSize.width());
    QCOMPARE(down->isVisible(), shown.height() < kClientSize.height());
    QCOMPARE(across->maximum(), std::max(0, kClientSize.width() - shown.width()));
    QCOMPARE(down->maximum(), std::max(0, kClientSize.height() - shown.height()));

    // Scrolled to the end, the client area's last pixel is the view's last.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    QCOMPARE(e.form.ClientArea->mapTo(scroll->viewport(),
                                      QPoint(kClientSize.width() - 1, kClientSize.height() - 1)),
             QPoint(std::min(shown.width(), kClientSize.width()) - 1,
                    std::min(shown.height(), kClientSize.height()) - 1));

    const QList<QWidget*> controls =
        e.form.ClientArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), 23);
    for (QWidget* control : controls) {
        // Every control lies within the client area, so the bars reach it:
        // scrolled to its corner (or as far as they go), it starts in view and
        // shows whole where the view can hold it.
        const QRect place = control->geometry();
        QVERIFY2(e.form.ClientArea->rect().contains(place), qPrintable(control->objectName()));
        across->setValue(std::min(place.x(), across->maximum()));
        down->setValue(std::min(place.y(), down->maximum()));
        const QRect inView(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        const QRect view = scroll->viewport()->rect();
        QVERIFY2(view.contains(inView.topLeft()), qPrintable(control->objectName()));
        QVERIFY2(inView.width() > view.width() || inView.right() <= view.right(),
                 qPrintable(control->objectName()));
        QVERIFY2(inView.height() > view.height() || inView.bottom() <= view.bottom(),
                 qPrintable(control->objectName()));
        // Scrolling moves the client area, never a control within it.
        QCOMPARE(control->geometry(), place);
    }
    QCOMPARE(e.form.PaintBox->geometry(), QRect(24, 160, 257, 321));
}

// What scrolls takes no focus of its own: Edit1 is still the first to get it,
// and neither the scroll area nor its bars are in the tab order.
void ScreenFitTest::scrollingTakesNoFocus()
{
    EditorHarness e;
    QVERIFY(showSmallAndActive(e));
    QCOMPARE(QApplication::focusWidget(), e.form.Edit1);
    QScrollArea* scroll = e.form.ClientScroll;
    for (QWidget* w : {static_cast<QWidget*>(scroll), scroll->viewport(),
                       static_cast<QWidget*>(scroll->horizontalScrollBar()),
                       static_cast<QWidget*>(scroll->verticalScrollBar())}) {
        QVERIFY2((w->focusPolicy() & Qt::TabFocus) == 0, w->metaObject()->className());
    }
    // A whole round of Tab visits the controls alone.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QVERIFY2(e.form.ClientArea->isAncestorOf(focused), focused->metaObject()->className());
    }
    QCOMPARE(QApplication::focusWidget(), e.form.Edit1);
}

// Tab to a control out of view scrolls it into view.
void ScreenFitTest::focusMovesIntoView()
{
    EditorHarness e;
    QVERIFY(showSmallAndActive(e));
    QCOMPARE(QApplication::focusWidget(), e.form.Edit1);
    QScrollArea* scroll = e.form.ClientScroll;
    // Edit1 leads, Edit3 (x 799, beyond the view's 600 pixels) follows after five stops.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), e.form.Edit3);
    const QRect edit3(e.form.Edit3->mapTo(scroll->viewport(), QPoint(0, 0)), e.form.Edit3->size());
    QVERIFY(scroll->viewport()->rect().contains(edit3));
}

QTEST_MAIN(ScreenFitTest)
#include "screenfit_test.moc"
