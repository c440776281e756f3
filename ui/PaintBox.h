#pragma once
// A paint box: a widget that shows an image of its own size. Its owner's paint
// handler draws into that image through a TCanvas, and the widget then draws
// the image in one go. Mouse presses (any button) and moves go to the owner.

#include <QImage>
#include <QRgb>
#include <QWidget>

#include <functional>

// Drawing on an RGB32 image, scanline by scanline. Everything is clipped to
// the image.
class TCanvas {
public:
    explicit TCanvas(QImage& image);

    int width() const { return width_; }
    int height() const { return height_; }

    // The right column and the bottom row are not filled.
    void fillRect(int left, int top, int right, int bottom, QRgb colour);
    void setPixel(int x, int y, QRgb colour)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            row(y)[x] = colour;
        }
    }
    // A one-pixel horizontal or vertical line; the end point itself is not
    // drawn. Any other direction is std::invalid_argument.
    void line(int x0, int y0, int x1, int y1, QRgb colour);

    // The `width()` pixels of row y, 0 <= y < height(), for drawing a whole
    // row at a time; nothing clips them.
    QRgb* scanLine(int y) { return row(y); }

private:
    QRgb* row(int y) { return pixels_ + static_cast<qsizetype>(y) * stride_; }

    QRgb* pixels_;
    qsizetype stride_;
    int width_;
    int height_;
};

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    std::function<void(TCanvas&)> OnPaint;
    std::function<void(int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;

    // Runs the paint handler now, also while the box is hidden, and shows the
    // result before returning.
    void repaintNow();

    // What the box shows.
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void render();

    QImage image_;
    unsigned renders_ = 0;
};
