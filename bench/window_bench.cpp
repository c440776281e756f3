// Speed of the two boxes, offscreen, each against its floor: a widget of the
// same size at the same place in a window of the same size whose paint handler
// does nothing but draw an image of the box's size and format once.
//   BM_CharsetRepaint / BM_CharsetFloor    128 glyphs 15 x 39 filling the box
//   BM_EditCharRepaint / BM_EditCharFloor  a 255 x 255 glyph on its grid
//   BM_EditCharClick / BM_ClickFloor       a click on that glyph until both
//                                          boxes are repainted / both floors

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "bench/RunBenchmarks.h"
#include "font/Ttipofont1.h"
#include "tests/support/TestFonts.h"
#include "ui/Dialogs.h"
#include "ui/PaintBox.h"
#include "ui/Unit1.h"

namespace {

using quillfax::Ttipofont1;

// Opens the one file it is given; every other box is answered as cancelled.
class OpenOnlyDialogs final : public TDialogs {
public:
    QString fileName;
    bool executeOpen(QWidget*, TOpenDialog& dialog) override
    {
        dialog.FileName = fileName;
        return true;
    }
    void showMessage(QWidget*, const QString&) override {}
    bool confirm(QWidget*, const QString&) override { return false; }
    SaveAnswer askSaveChanges(QWidget*, const QString&) override { return SaveAnswer::No; }

protected:
    void showErrorText(QWidget*, const QString&) override {}
};

// Glyphs of the given widths, height `height`, random pixel values 0..3.
Ttipofont1 randomFont(int height, const std::vector<int>& widths)
{
    Ttipofont1 font = quillfax::test::makeFont(height, widths);
    std::mt19937 rng(5);
    for (auto& letter : font.letters) {
        for (auto& pixel : letter.pixels) {
            pixel = static_cast<std::uint8_t>(rng() % 4);
        }
    }
    return font;
}

// The floor: draws its image and nothing else.
class FloorBox final : public QWidget {
public:
    FloorBox(QWidget* parent, const QRect& geometry) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        image_ = QImage(geometry.size(), QImage::Format_RGB32);
        image_.fill(Qt::black);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

void showAndWait(QWidget& window)
{
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// An editor window with `font` open, and a floor window of the same size.
struct Editor {
    OpenOnlyDialogs dialogs;
    quillfax::PosixFileSystem fs;
    std::unique_ptr<TForm1> form;
    QWidget floorWindow;
    FloorBox* charsetFloor = nullptr;
    FloorBox* editCharFloor = nullptr;

    explicit Editor(const Ttipofont1& font, const std::string& name)
    {
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        quillfax::test::writeFontFile(path, font);
        dialogs.fileName = QString::fromStdString(path);
        form = std::make_unique<TForm1>(dialogs, fs);
        form->OpenFF1Click();
        std::filesystem::remove(path);
        form->ColorBox1->setCurrentIndex(1);
        showAndWait(*form);

        floorWindow.setGeometry(form->geometry());
        const auto placeOf = [this](QWidget* box) {
            return QRect(box->mapTo(form.get(), QPoint(0, 0)), box->size());
        };
        charsetFloor = new FloorBox(&floorWindow, placeOf(form->PaintBox));
        editCharFloor = new FloorBox(&floorWindow, placeOf(form->PaintBox_editchar));
        showAndWait(floorWindow);
    }

    void select(int glyph)
    {
        const int cellsPerRow = form->PaintBox->width() / (form->font().maxWidth + 1);
        click(form->PaintBox, (glyph % cellsPerRow) * (form->font().maxWidth + 1),
              (glyph / cellsPerRow) * (form->font().height + 1));
    }

    static void click(QWidget* widget, int x, int y)
    {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
};

// The editors live until the process ends; they are never destroyed, since
// the application object goes first.

// 128 glyphs 15 wide and 39 high: 16 cells a row, 8 rows, 256 x 320 of the box.
Editor& charsetEditor()
{
    static auto* editor =
        new Editor(randomFont(39, std::vector<int>(128, 15)), "quillfax-bench-charset.FF");
    return *editor;
}

// Two glyphs 255 x 255: the EditChar box shows glyph 0 in cells of 1 x 1,
// the charset box glyph 0 and the top of glyph 1.
Editor& largeGlyphEditor()
{
    static auto* editor = new Editor(randomFont(255, {255, 255}), "quillfax-bench-large.FF");
    return *editor;
}

void BM_CharsetRepaint(benchmark::State& state)
{
    Editor& e = charsetEditor();
    for (auto _ : state) {
        e.form->PaintBox->repaintNow();
    }
}
BENCHMARK(BM_CharsetRepaint);

void BM_CharsetFloor(benchmark::State& state)
{
    Editor& e = charsetEditor();
    for (auto _ : state) {
        e.charsetFloor->repaint();
    }
}
BENCHMARK(BM_CharsetFloor);

void BM_EditCharRepaint(benchmark::State& state)
{
    Editor& e = largeGlyphEditor();
    e.select(0);
    for (auto _ : state) {
        e.form->PaintBox_editchar->repaintNow();
    }
}
BENCHMARK(BM_EditCharRepaint);

void BM_EditCharFloor(benchmark::State& state)
{
    Editor& e = largeGlyphEditor();
    for (auto _ : state) {
        e.editCharFloor->repaint();
    }
}
BENCHMARK(BM_EditCharFloor);

void BM_EditCharClick(benchmark::State& state)
{
    Editor& e = largeGlyphEditor();
    e.select(0);
    int colour = 0;
    for (auto _ : state) {
        // A new colour each time, so that every click changes the pixel.
        colour = colour % 3 + 1;
        e.form->ColorBox1->setCurrentIndex(colour);
        Editor::click(e.form->PaintBox_editchar, 100, 100);
    }
}
BENCHMARK(BM_EditCharClick);

void BM_ClickFloor(benchmark::State& state)
{
    Editor& e = largeGlyphEditor();
    for (auto _ : state) {
        e.editCharFloor->repaint();
        e.charsetFloor->repaint();
    }
}
BENCHMARK(BM_ClickFloor);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
