#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

QString TDialogs::errorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

QStringList qtNameFilters(const QString& filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            for (const QString& variant :
                 {pattern.trimmed().toLower(), pattern.trimmed().toUpper()}) {
                if (!patterns.contains(variant)) {
                    patterns.append(variant);
                }
            }
        }
        result.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')'));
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

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    // File names and messages are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

}  // namespace

void TQtDialogs::showMessage(QWidget* parent, const QString& text)
{
    runBox(parent, QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text,
           QMessageBox::Ok, QMessageBox::Ok);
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
