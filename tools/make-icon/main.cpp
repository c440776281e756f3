// make-icon DIR NAME SIZE...: draws the Quillfax icon, a quill in the
// editor's four inks, into DIR in the layout of an icon theme:
// DIR/scalable/apps/NAME.svg and DIR/SIZExSIZE/apps/NAME.png for each SIZE.
// SIZE must be a multiple of the drawing's 16 pixels, so that every PNG is
// the drawing scaled without blur.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/PaletteColours.h"

namespace {

constexpr int kGrid = 16;

// '.' transparent; '0' ink 0 (black), '#' ink 1, '2' ink 2, '3' ink 3.
constexpr std::array<const char*, kGrid> kDrawing = {
    ".00000000000000.", "0000000000003300", "0000000000333#20", "000000000333#220",
    "00000000333#2220", "0000000333#22200", "000000333#222000", "00000333#2220000",
    "0000033#22200000", "000003#222000000", "00000#2200000000", "0000#00000000000",
    "000#000000000000", "00#00##000##0000", "00#0#00#0#00#0#0", ".00#0000#0000#0.",
};

constexpr bool drawingIsSquare()
{
    for (const char* row : kDrawing) {
        if (std::char_traits<char>::length(row) != static_cast<std::size_t>(kGrid)) {
            return false;
        }
    }
    return true;
}
static_assert(drawingIsSquare(), "every row of the drawing is 16 pixels");

std::optional<QRgb> colourAt(int x, int y)
{
    static const auto palette = paletteRgb();
    switch (kDrawing[static_cast<std::size_t>(y)][x]) {
    case '0': return palette[0];
    case '#': return palette[1];
    case '2': return palette[2];
    case '3': return palette[3];
    default: return std::nullopt;
    }
}

QImage drawing()
{
    QImage image(kGrid, kGrid, QImage::Format_ARGB32);
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            image.setPixel(x, y, colourAt(x, y).value_or(qRgba(0, 0, 0, 0)));
        }
    }
    return image;
}

// One rect per horizontal run of a colour keeps the file small and crisp.
QString svg()
{
    QString text;
    QTextStream out(&text);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << kGrid << ' ' << kGrid << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < kGrid; ++y) {
        int x = 0;
        while (x < kGrid) {
            const auto colour = colourAt(x, y);
            int end = x + 1;
            while (end < kGrid && colourAt(end, y) == colour) {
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

    const QString svgPath = dir + "/scalable/apps/" + name + ".svg";
    if (!writeFile(svgPath, svg().toUtf8())) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    const QImage image = drawing();
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < kGrid || size % kGrid != 0) {
            std::fprintf(stderr, "make-icon: size %s is not a multiple of %d\n", argv[i], kGrid);
            return 2;
        }
        const QString sizeName = QString::number(size);
        const QString pngPath = dir + "/" + sizeName + "x" + sizeName + "/apps/" + name + ".png";
        if (!QDir().mkpath(QFileInfo(pngPath).path()) ||
            !image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                 .save(pngPath, "PNG")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(pngPath));
            return 1;
        }
    }
    return 0;
}
