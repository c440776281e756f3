// make-icon DIR NAME SIZE...: writes the Quillfax icon (ui/AppIcon), the
// drawing the window shows too, into DIR in the layout of an icon theme:
// DIR/scalable/apps/NAME.svg and DIR/SIZExSIZE/apps/NAME.png for each SIZE.
// SIZE must be a multiple of the drawing's 16 pixels, so that every PNG is
// the drawing scaled without blur.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/AppIcon.h"

namespace {

// Transparent pixels have no colour.
std::optional<QRgb> colourAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    if (qAlpha(pixel) == 0) {
        return std::nullopt;
    }
    return pixel;
}

// One rect per horizontal run of a colour keeps the file small and crisp.
QString svg(const QImage& image)
{
    const int grid = image.width();
    QString text;
    QTextStream out(&text);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << grid << ' ' << grid << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < grid; ++y) {
        int x = 0;
        while (x < grid) {
            const auto colour = colourAt(image, x, y);
            int end = x + 1;
            while (end < grid && colourAt(image, end, y) == colour) {
                ++end;
            }
            if (colour) {
                out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(*colour).name() << "\"/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: make-icon DIR NAME SIZE...\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);

    const QImage image = appIconDrawing();
    const QString svgPath = dir + "/scalable/apps/" + name + ".svg";
    if (!writeFile(svgPath, svg(image).toUtf8())) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < image.width() || size % image.width() != 0) {
            std::fprintf(stderr, "make-icon: size %s is not a multiple of %d\n", argv[i],
                         image.width());
            return 2;
        }
        const QString sizeName = QString::number(size);
        const QString pngPath = dir + "/" + sizeName + "x" + sizeName + "/apps/" + name + ".png";
        if (!QDir().mkpath(QFileInfo(pngPath).path()) || !appIconAt(size).save(pngPath, "PNG")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(pngPath));
            return 1;
        }
    }
    return 0;
}
