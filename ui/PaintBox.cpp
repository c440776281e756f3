#include "ui/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

TCanvas::TCanvas(QImage& image)
    : pixels_(reinterpret_cast<QRgb*>(image.bits())),
      stride_(image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
      width_(image.width()),
      height_(image.height())
{
    Q_ASSERT(image.format() == QImage::Format_RGB32);
}

void TCanvas::fillRect(int left, int top, int right, int bottom, QRgb colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) {
        return;
    }
    for (int y = top; y < bottom; ++y) {
        std::fill(row(y) + left, row(y) + right, colour);
    }
}

void TCanvas::line(int x0, int y0, int x1, int y1, QRgb colour)
{
    if (x0 != x1 && y0 != y1) {
        throw std::invalid_argument("TCanvas::line draws horizontal and vertical lines only");
    }
    if (x0 == x1 && y0 == y1) {
        return;
    }
    // A rectangle one pixel across that holds the start point and stops short
    // of the end point.
    fillRect(std::min(x0, x1 + 1), std::min(y0, y1 + 1), std::max(x0 + 1, x1), std::max(y0 + 1, y1),
             colour);
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPaintBox::repaintNow()
{
    const unsigned before = renders_;
    repaint();
    // A box that is not on screen gets no paint event; its image is brought
    // up to date all the same.
    if (renders_ == before) {
        render();
    }
}

void TPaintBox::render()
{
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
    }
    if (!image_.isNull() && OnPaint) {
        TCanvas canvas(image_);
        OnPaint(canvas);
    }
    ++renders_;
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    render();
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(at.x(), at.y());
    }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held the box keeps getting moves outside itself;
    // only positions over the box are reported.
    const QPoint at = event->position().toPoint();
    if (OnMouseMove && rect().contains(at)) {
        OnMouseMove(at.x(), at.y());
    }
}
