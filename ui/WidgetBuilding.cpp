#include "ui/WidgetBuilding.h"

#include <QAction>
#include <QColor>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>

#include <algorithm>

namespace {

// Fonts are given in pixels. This desktop has none of the original faces:
// Arial, MS Sans Serif, Trebuchet MS and Verdana become Liberation Sans, whose
// widths are Arial's, so the captions fit the sizes they were made for; the
// OEM "Terminal" font becomes DejaVu Sans Mono, which draws every character
// of code page 850.
QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Looked up once: listing the desktop's families costs more than all the
// labels that ask for them, and the fonts do not change while the editor runs.
const QString& sansFamily()
{
    static const QString family = [] {
        const QString metricCompatible = QStringLiteral("Liberation Sans");
        return QFontDatabase::families().contains(metricCompatible) ? metricCompatible
                                                                    : QStringLiteral("DejaVu Sans");
    }();
    return family;
}

// The size QLabel::sizeHint gives a label of one line of plain text without
// frame, margin or indent, as all of the window's are. The hint itself lays
// the text out three times (it also works out the narrowest and the one-line
// size), and every label is fitted while the window is built.
QSize plainTextSize(const QLabel* label)
{
    const int flags = static_cast<int>(label->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    constexpr int kUnbounded = 2000;
    return label->fontMetrics()
        .boundingRect(0, 0, kUnbounded, kUnbounded, flags, label->text())
        .size();
}

// A label keeps its place and grows to show its whole text: the substitute
// fonts are wider than the ones the sizes were made for.
void fitLabel(QLabel* label)
{
    const QSize needed = plainTextSize(label);
    if (needed.width() > label->width() || needed.height() > label->height()) {
        label->resize(std::max(needed.width(), label->width()),
                      std::max(needed.height(), label->height()));
    }
}

class TArrowlessSpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    StepEnabled stepEnabled() const override { return StepNone; }
};

}  // namespace

QFont sansFont(int pixels, bool bold) { return pixelFont(sansFamily(), pixels, bold); }

QFont oemFont(int pixels) { return pixelFont(QStringLiteral("DejaVu Sans Mono"), pixels, false); }

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, const QRect& geometry,
                  const QFont& font)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    fitLabel(label);
    return label;
}

QLabel* makeBoxCaption(QWidget* parent, const char* name, const char* text, const QRect& geometry)
{
    QLabel* label = makeLabel(parent, name, text, geometry, sansFont(11, true));
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

void setLabelText(QLabel* label, const QString& text)
{
    // Every EditChar paint sets its labels; one already fitted to this text
    // is left as it is rather than measured again.
    if (label->text() == text) {
        return;
    }
    label->setText(text);
    fitLabel(label);
}

QSpinBox* makeSpinner(QWidget* parent, const char* name, const QRect& geometry, int maximum,
                      TSpinArrows arrows)
{
    QSpinBox* spinner =
        arrows == TSpinArrows::Enabled ? new QSpinBox(parent) : new TArrowlessSpinBox(parent);
    spinner->setObjectName(QString::fromLatin1(name));
    spinner->setGeometry(geometry);
    spinner->setRange(0, maximum);
    spinner->setSingleStep(1);
    spinner->setWrapping(false);
    spinner->setValue(0);
    return spinner;
}

QIcon swatch(QRgb colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

QSize TFixedHeightItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
}

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption)
{
    QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* addMenuItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
