// The two boxes' pictures against the plain reference drawing, on fonts
// whose glyphs stay in their cells, reach into their neighbours' or past the
// box, and on grids of every shape of cell.

#include <QImage>
#include <QTest>

#include <random>
#include <vector>

#include "tests/support/TestFonts.h"
#include "tests/ui/ReferenceDrawing.h"
#include "ui/GlyphDrawing.h"
#include "ui/PaintBox.h"

using quillfax::TLetter;
using quillfax::Ttipofont1;
using quillfax::test::referenceCharset;
using quillfax::test::referenceEditChar;

namespace {

QImage drawn(QSize box, const std::function<void(TCanvas&)>& draw)
{
    QImage image(box, QImage::Format_RGB32);
    image.fill(0xFF123456u);  // whatever was there before
    TCanvas canvas(image);
    draw(canvas);
    return image;
}

void randomisePixels(Ttipofont1& font, unsigned seed)
{
    std::mt19937 rng(seed);
    for (auto& letter : font.letters) {
        for (auto& pixel : letter.pixels) {
            pixel = static_cast<std::uint8_t>(rng() % 4);
        }
    }
}

// Glyph `index` made `width` wide, with pixels of every value.
void widen(Ttipofont1& font, int index, int width)
{
    TLetter& letter = font.letters[static_cast<std::size_t>(index)];
    letter.width = static_cast<std::uint8_t>(width);
    letter.pixels.assign(static_cast<std::size_t>(width) * letter.height, 0);
    for (std::size_t p = 0; p < letter.pixels.size(); ++p) {
        letter.pixels[p] = static_cast<std::uint8_t>(p % 4);
    }
}

}  // namespace

Q_DECLARE_METATYPE(Ttipofont1)

class GlyphDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void charsetSameAsReference_data();
    void charsetSameAsReference();
    void editCharSameAsReference_data();
    void editCharSameAsReference();
};

void GlyphDrawingTest::charsetSameAsReference_data()
{
    QTest::addColumn<Ttipofont1>("font");
    QTest::addColumn<QSize>("box");
    const QSize box(257, 321);

    Ttipofont1 filling = quillfax::test::makeUniformFont(39, 15);
    randomisePixels(filling, 1);
    QTest::newRow("128 glyphs filling the box") << filling << box;

    std::vector<int> mixed;
    for (int i = 0; i < 128; ++i) {
        mixed.push_back(i % 9 == 4 ? 0 : 1 + i % 13);
    }
    Ttipofont1 varied = quillfax::test::makeFont(10, mixed);
    randomisePixels(varied, 2);
    QTest::newRow("widths 1 to 13, some absent") << varied << box;
    QTest::newRow("cut at a narrow, low box") << varied << QSize(37, 23);

    Ttipofont1 oneWider = varied;
    widen(oneWider, 30, 14);  // its gap column only
    QTest::newRow("a glyph over its gap column") << oneWider << box;

    Ttipofont1 overlapping = varied;
    widen(overlapping, 30, 20);
    widen(overlapping, 31, 3);
    QTest::newRow("a glyph reaching into the next cells") << overlapping << box;

    Ttipofont1 large = quillfax::test::makeFont(255, {255, 255, 7});
    randomisePixels(large, 3);
    QTest::newRow("255 x 255 glyphs past the box") << large << box;

    Ttipofont1 none;
    QTest::newRow("no font") << none << box;
}

void GlyphDrawingTest::charsetSameAsReference()
{
    QFETCH(Ttipofont1, font);
    QFETCH(QSize, box);
    QCOMPARE(drawn(box, [&](TCanvas& canvas) { drawCharset(canvas, font); }),
             referenceCharset(font, box));
}

void GlyphDrawingTest::editCharSameAsReference_data()
{
    QTest::addColumn<Ttipofont1>("font");
    QTest::addColumn<QSize>("box");
    const QSize box(321, 474);
    const QSize oddBox(97, 61);
    const QList<QSize> glyphs = {{8, 10},  {7, 10},  {100, 3}, {255, 255}, {1, 1},
                                 {160, 2}, {2, 237}, {13, 17}, {48, 30}};
    unsigned seed = 10;
    for (const QSize glyph : glyphs) {
        Ttipofont1 font = quillfax::test::makeFont(glyph.height(), {glyph.width()});
        randomisePixels(font, ++seed);
        const QByteArray name =
            QByteArray::number(glyph.width()) + " x " + QByteArray::number(glyph.height());
        QTest::newRow(name.constData()) << font << box;
        if (glyph.width() <= oddBox.width() && glyph.height() <= oddBox.height()) {
            QTest::newRow((name + " in an odd box").constData()) << font << oddBox;
        }
    }
}

void GlyphDrawingTest::editCharSameAsReference()
{
    QFETCH(Ttipofont1, font);
    QFETCH(QSize, box);
    const TLetter& letter = font.letters[0];
    const quillfax::CellSize cell =
        quillfax::editCellSize(box.width(), box.height(), letter.width, letter.height);
    QCOMPARE(drawn(box, [&](TCanvas& canvas) { drawEditChar(canvas, font, 0, cell); }),
             referenceEditChar(letter, box, cell));
    // Without a glyph with cells the box is black.
    QCOMPARE(drawn(box, [&](TCanvas& canvas) { drawEditChar(canvas, font, 1, cell); }),
             referenceCharset(Ttipofont1{}, box));
}

QTEST_MAIN(GlyphDrawingTest)
#include "glyphdrawing_test.moc"
