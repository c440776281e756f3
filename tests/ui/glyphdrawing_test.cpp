// The two boxes' pictures against the plain reference drawing, on fonts
// whose glyphs stay in their cells, reach into their neighbours' or past the
// box, and on grids of every shape of cell.

#include <QImage>
#include <QTest>

#include <random>
#include <utility>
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

// Glyph `index` made `width` x `height` and present, with pixels of every
// value.
void reshape(Ttipofont1& font, int index, int width, int height)
{
    TLetter& letter = font.letters[static_cast<std::size_t>(index)];
    letter.present = 1;
    letter.width = static_cast<std::uint8_t>(width);
    letter.height = static_cast<std::uint8_t>(height);
    letter.pixels.assign(static_cast<std::size_t>(width) * letter.height, 0);
    for (std::size_t p = 0; p < letter.pixels.size(); ++p) {
        letter.pixels[p] = static_cast<std::uint8_t>(p % 4);
    }
}

// Glyph `index` made `width` wide, with pixels of every value.
void widen(Ttipofont1& font, int index, int width)
{
    reshape(font, index, width, font.letters[static_cast<std::size_t>(index)].height);
}

// Every glyph's pixels in a buffer of exactly their size, so that a read
// past them is one past the allocation, which the sanitizer build reports.
void exactPixelBuffers(Ttipofont1& font)
{
    for (TLetter& letter : font.letters) {
        letter.pixels = quillfax::PooledBuffer(letter.pixels.begin(), letter.pixels.end());
    }
}

const char* nameOf(CharsetRows rows) { return rows == CharsetRows::Plain ? "plain" : "fastest"; }

// A case for each way of drawing the glyph rows.
void addCharsetRows(const char* name, Ttipofont1 font, QSize box)
{
    exactPixelBuffers(font);
    for (const CharsetRows rows : {CharsetRows::Fastest, CharsetRows::Plain}) {
        const QByteArray rowName = QByteArray(name) + ", " + nameOf(rows);
        QTest::newRow(rowName.constData()) << font << box << rows;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Ttipofont1)
Q_DECLARE_METATYPE(CharsetRows)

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
    QTest::addColumn<CharsetRows>("rows");
    const QSize box(257, 321);

    Ttipofont1 filling = quillfax::test::makeUniformFont(39, 15);
    randomisePixels(filling, 1);
    addCharsetRows("128 glyphs filling the box", filling, box);

    std::vector<int> mixed;
    for (int i = 0; i < 128; ++i) {
        mixed.push_back(i % 9 == 4 ? 0 : 1 + i % 13);
    }
    Ttipofont1 varied = quillfax::test::makeFont(10, mixed);
    randomisePixels(varied, 2);
    addCharsetRows("widths 1 to 13, some absent", varied, box);
    addCharsetRows("cut at a narrow, low box", varied, QSize(37, 23));

    // Rows are turned into colours four or eight at a time, the last piece
    // overlapping the one before; every width around those steps.
    Ttipofont1 steps = quillfax::test::makeFont(
        6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 23, 24, 25, 31, 32, 33, 40});
    randomisePixels(steps, 4);
    addCharsetRows("widths around the steps", steps, box);
    for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 39}) {
        // Narrower than a cell: each cell cut at the box's right edge.
        const QByteArray name = "a box " + QByteArray::number(width) + " wide";
        addCharsetRows(name.constData(), steps, QSize(width, 17));
    }

    Ttipofont1 widest = quillfax::test::makeFont(3, {255, 254, 255, 1});
    randomisePixels(widest, 5);
    addCharsetRows("glyphs of the widest width in a narrower, low box", widest, QSize(200, 9));

    Ttipofont1 empty = varied;
    reshape(empty, 3, 0, 10);
    reshape(empty, 5, 7, 0);
    reshape(empty, 6, 0, 0);
    addCharsetRows("present glyphs without columns or rows", empty, box);

    // Cells 100 high in a box this wide are drawn in more than one pass;
    // glyphs end before, at and after a pass's last scanline.
    Ttipofont1 tall = quillfax::test::makeFont(100, std::vector<int>(8, 60));
    randomisePixels(tall, 6);
    const std::pair<int, int> heights[] = {{0, 10}, {1, 62}, {2, 63}, {3, 64}, {4, 1}, {6, 0}};
    for (const auto& [index, height] : heights) {
        reshape(tall, index, 60, height);
    }
    addCharsetRows("short glyphs in tall cells", tall, box);

    Ttipofont1 oneWider = varied;
    widen(oneWider, 30, 14);  // its gap column only
    addCharsetRows("a glyph over its gap column", oneWider, box);

    Ttipofont1 overlapping = varied;
    widen(overlapping, 30, 20);
    widen(overlapping, 31, 3);
    addCharsetRows("a glyph reaching into the next cells", overlapping, box);

    Ttipofont1 large = quillfax::test::makeFont(255, {255, 255, 7});
    randomisePixels(large, 3);
    addCharsetRows("255 x 255 glyphs past the box", large, box);

    addCharsetRows("no font", Ttipofont1{}, box);
}

void GlyphDrawingTest::charsetSameAsReference()
{
    QFETCH(Ttipofont1, font);
    QFETCH(QSize, box);
    QFETCH(CharsetRows, rows);
    QCOMPARE(drawn(box, [&](TCanvas& canvas) { drawCharset(canvas, font, rows); }),
             referenceCharset(font, box));
}

void GlyphDrawingTest::editCharSameAsReference_data()
{
    QTest::addColumn<Ttipofont1>("font");
    QTest::addColumn<QSize>("box");
    const QSize box(321, 474);
    const QSize oddBox(97, 61);
    // Cells of 4 pixels and more keep their grid lines, narrower or lower
    // ones have none that way: shapes on both sides of that, in both boxes.
    const QList<QSize> glyphs = {{8, 10},   {7, 10},  {100, 3}, {255, 255}, {1, 1},
                                 {160, 2},  {2, 237}, {13, 17}, {48, 30},   {80, 118},
                                 {81, 119}, {81, 10}, {8, 119}, {255, 10},  {8, 255},
                                 {24, 15},  {25, 16}, {97, 61}, {161, 238}};
    unsigned seed = 10;
    for (const QSize glyph : glyphs) {
        Ttipofont1 font = quillfax::test::makeFont(glyph.height(), {glyph.width()});
        randomisePixels(font, ++seed);
        exactPixelBuffers(font);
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
