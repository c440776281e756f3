// The window's icon: the drawing magnified without blur, at every size the
// desktop asks for.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <stdexcept>

#include "ui/AppIcon.h"

// Pins the icon in two steps: appIconAt is held to what Qt makes of the 16 x 16 drawing, then the
// pixmaps of appIcon are held to appIconAt, so a failure in the first step undermines the second.
// Each _data slot feeds its sizes to the test slot of the same name, and samePixels does the
// comparing. A size the drawing cannot fill in whole blocks must raise an exception.
class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void magnifiedDrawing_data();
    void magnifiedDrawing();
    void iconHasEverySize();
    void sizesThatAreNoMultipleOfTheDrawing_data();
    void sizesThatAreNoMultipleOfTheDrawing();
};

namespace {

// Puts both images in one format with unpremultiplied alpha, so that only colour and alpha decide.
QImage asArgb32(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Pixel by pixel, so that a failure names the first pixel that differs.
bool samePixels(const QImage& actual, const QImage& expected, QString* where)
{
    // Sizes come first: the loops run over the expected size and would otherwise read outside a
    // smaller image.
    if (actual.size() != expected.size()) {
        *where = QStringLiteral("size %1 x %2").arg(actual.width()).arg(actual.height());
        return false;
    }
    const QImage a = asArgb32(actual);
    const QImage e = asArgb32(expected);
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y)) {
                *where = QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
                return false;
            }
        }
    }
    return true;
}

// Ascending order matters, since the icon's list of sizes is compared element by element.
const QList<int> kIconSizes{16, 32, 48, 64, 128, 256};

}  // namespace

void AppIconTest::magnifiedDrawing_data()
{
    QTest::addColumn<int>("size");
    for (const int size : kIconSizes) {
        QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    // An odd multiple, where a block boundary falls between powers of two.
    QTest::newRow("80") << 80;
}

// Each size is what Qt's scaling without blur makes of the drawing.
void AppIconTest::magnifiedDrawing()
{
    QFETCH(int, size);
    const QImage drawing = appIconDrawing();
    QCOMPARE(drawing.size(), QSize(16, 16));
    // At size 32 each pixel of the drawing becomes a 2 x 2 block of the same colour.
    const QImage expected =
        drawing.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QString where;
    QVERIFY2(samePixels(appIconAt(size), expected, &where), qPrintable(where));
}

void AppIconTest::iconHasEverySize()
{
    const QIcon icon = appIcon();
    QList<QSize> expectedSizes;
    for (const int size : kIconSizes) {
        expectedSizes.append(QSize(size, size));
    }
    QCOMPARE(icon.availableSizes(), expectedSizes);
    for (const int size : kIconSizes) {
        QString where;
        QVERIFY2(samePixels(icon.pixmap(size, size).toImage(), appIconAt(size), &where),
                 qPrintable(QString::number(size) + QStringLiteral(": ") + where));
    }
}

void AppIconTest::sizesThatAreNoMultipleOfTheDrawing_data()
{
    QTest::addColumn<int>("size");
    // Zero and -16 leave no remainder on division by 16, so a remainder test alone would accept
    // them.
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -16;
    QTest::newRow("smaller than the drawing") << 8;
    QTest::newRow("one more than the drawing") << 17;
    // 40 is two and a half times 16.
    QTest::newRow("between multiples") << 40;
}

void AppIconTest::sizesThatAreNoMultipleOfTheDrawing()
{
    QFETCH(int, size);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, appIconAt(size));
}

QTEST_MAIN(AppIconTest)
#include "appicon_test.moc"
