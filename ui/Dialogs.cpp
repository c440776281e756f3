#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>

QString TDialogs::errorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

QStringList qtNameFilters(const QString& filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns.append(pattern.trimmed());
        }
        const QRegularExpressionMatch shown = trailingPatterns.match(description);
        const bool showsItsPatterns =
            shown.hasMatch() && shown.captured(1).simplified().compare(
                                    patterns.join(QLatin1Char(' ')), Qt::CaseInsensitive) == 0;
        result.append(showsItsPatterns ? description
                                       : description + QStringLiteral(" (") +
                                             patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

bool TQtDialogs::executeOpen(QWidget* parent, TOpenDialog& dialog)
{
    QFileDialog box(parent);
    // Qt's own dialog, so that the settings below hold on every desktop.
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile, not ExistingFile: the name need not exist.
    box.setFileMode(QFileDialog::AnyFile);
    box.setNameFilters(qtNameFilters(dialog.Filter));
    // Patterns match names in either letter case: "*.FF" lists "a.ff" too.
    box.setFilter(box.filter() & ~QDir::CaseSensitive);
    box.setDefaultSuffix(dialog.DefaultExt);
    if (!dialog.FileName.isEmpty()) {
        box.selectFile(dialog.FileName);
    }
    if (box.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = box.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    dialog.FileName = chosen.first();
    return true;
}

namespace {

enum class Placement { OverParent, ScreenCentre };

// A message box that can stand in the middle of its screen instead of over
// its parent, which stays its owner for stacking and modality.
class TMessageBox final : public QMessageBox {
public:
    TMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                QWidget* parent, Placement placement)
        : QMessageBox(icon, caption, text, buttons, parent), placement_(placement)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box takes its final size and its place over the parent here,
        // before it is mapped; moving it now means it never shows elsewhere.
        QMessageBox::showEvent(event);
        if (placement_ == Placement::ScreenCentre && !event->spontaneous()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen()->availableGeometry().center());
            move(frame.topLeft());
        }
    }

private:
    Placement placement_;
};

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
           Placement placement = Placement::OverParent)
{
    TMessageBox box(icon, caption, text, buttons, parent, placement);
    // File names and messages are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

}  // namespace

void TQtDialogs::showMessage(QWidget* parent, const QString& text)
{
    runBox(parent, QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text,
           QMessageBox::Ok, QMessageBox::Ok, Placement::ScreenCentre);
}

void TQtDialogs::showErrorText(QWidget* parent, const QString& text)
{
    runBox(parent, QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
           QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtDialogs::confirm(QWidget* parent, const QString& question)
{
    return runBox(parent, QMessageBox::Question, QStringLiteral("Confirm"), question,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

TDialogs::SaveAnswer TQtDialogs::askSaveChanges(QWidget* parent, const QString& question)
{
    switch (runBox(parent, QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), question,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return SaveAnswer::Yes;
    case QMessageBox::No: return SaveAnswer::No;
    default: return SaveAnswer::Cancel;
    }
}
