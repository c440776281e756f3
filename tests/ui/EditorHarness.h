#pragma once
// One editor window for a test, with scripted dialogs, a file system that can
// be told to fail, and a temporary folder for its font files.

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <string>

#include "font/CellGeometry.h"
#include "font/Ttipofont1.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFonts.h"
#include "tests/ui/ScriptedDialogs.h"
#include "ui/PaintBox.h"
#include "ui/PaletteColours.h"
#include "ui/Unit1.h"

struct EditorHarness {
    quillfax::test::TempDir dir;
    quillfax::test::FaultyFileSystem fs;
    TScriptedDialogs dialogs;
    TForm1 form{dialogs, fs};  // last: it goes before what it uses

    // Shows the window and waits until it is on the (offscreen) screen.
    bool show()
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    // Writes `font` as `name` in the folder, opens it through the dialog and
    // forgets the boxes shown so far. Returns the full name.
    std::string open(const quillfax::Ttipofont1& font, const std::string& name = "font.FF")
    {
        const std::string path = dir.file(name);
        quillfax::test::writeFontFile(path, font);
        openPath(path);
        dialogs.clear();
        return path;
    }
    void openPath(const std::string& path)
    {
        dialogs.answerOpen(path);
        form.OpenFF1Click();
    }

    // Creates the folder `name` inside the test's folder; returns its full name.
    std::string makeFolder(const std::string& name) const
    {
        const std::string path = dir.file(name);
        QDir().mkpath(QString::fromStdString(path));
        return path;
    }

    // Clicks the top-left pixel of glyph `index`'s cell in the charset box.
    void pick(int index)
    {
        const quillfax::Ttipofont1& font = form.font();
        const quillfax::Point at =
            quillfax::charsetCellOrigin(index, form.PaintBox->width(), font.maxWidth, font.height);
        click(form.PaintBox, QPoint(at.x, at.y));
    }
    void clickCharset(int x, int y) { click(form.PaintBox, QPoint(x, y)); }
    void clickEditChar(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        click(form.PaintBox_editchar, QPoint(x, y), button);
    }
    void moveOverEditChar(int x, int y, Qt::MouseButtons held = Qt::NoButton)
    {
        send(form.PaintBox_editchar, QEvent::MouseMove, QPoint(x, y), Qt::NoButton, held);
    }

    // A press and release at exactly `at` (QTest takes (0, 0) for "the centre").
    static void click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(widget, QEvent::MouseButtonPress, at, button, button);
        send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    static void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    void chooseColour(int pixelValue) { form.ColorBox1->setCurrentIndex(pixelValue); }

    // Copy to the glyph `target` names, answering the question with `yes`.
    void copyTo(const QString& target, bool yes = true)
    {
        form.Edit3->setText(target);
        dialogs.confirmAnswers.push_back(yes);
        form.Button3Click();
    }

    // What each box shows now, without drawing it again.
    QRgb charsetShows(int x, int y) const { return form.PaintBox->image().pixel(x, y); }
    QRgb editCharShows(int x, int y) const { return form.PaintBox_editchar->image().pixel(x, y); }

    const quillfax::TLetter& glyph(int index) const
    {
        return form.font().letters[static_cast<std::size_t>(index)];
    }
};

// Types `text` into `widget` one character at a time, as key presses that
// carry the character (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const uint c : text.toUcs4()) {
        const auto character = static_cast<char32_t>(c);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                            Qt::NoModifier);
    }
}

// Two fonts of different heights and glyph widths, for going from one to the other.
inline quillfax::Ttipofont1 firstFont() { return quillfax::test::makeFont(6, {4, 5, 0, 3, 6}); }
inline quillfax::Ttipofont1 secondFont() { return quillfax::test::makeFont(9, {0, 7, 7, 2}); }

inline QRgb paletteColour(int pixelValue)
{
    return paletteRgb()[static_cast<std::size_t>(pixelValue)];
}
inline constexpr QRgb kBlackRgb = 0xFF000000u;
inline constexpr QRgb kSilverRgb = 0xFFC0C0C0u;

// True when every pixel of `image` is `colour`.
inline bool allPixels(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}
