#pragma once
// Every modal box the window shows goes through TDialogs, so that tests can
// answer them without a screen. TQtDialogs is the real one.

#include <QString>
#include <QStringList>

class QWidget;

// The program's name: the application title, the window caption and the
// caption of its message boxes.
inline constexpr char kApplicationTitle[] = "Quillfax";

// The settings of the open-file dialog, kept by the window between Opens.
struct TOpenDialog {
    QString Filter;      // "Description|pattern;pattern|..." pairs
    QString DefaultExt;  // added to a typed name that has no extension
    QString FileName;    // the name chosen last, offered again
};

class TDialogs {
public:
    enum class SaveAnswer { Yes, No, Cancel };

    virtual ~TDialogs() = default;

    // Shows the open-file dialog. On a choice stores the full name in
    // dialog.FileName and returns true; false when cancelled.
    virtual bool executeOpen(QWidget* parent, TOpenDialog& dialog) = 0;
    // A plain message: the text, no icon, one OK button, centred on the screen.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // The standard error report for an error that ended a command.
    void showError(QWidget* parent, const QString& message)
    {
        showErrorText(parent, errorReportText(message));
    }
    // The "Confirm" box: true for Yes.
    virtual bool confirm(QWidget* parent, const QString& question) = 0;
    // Whether to save unsaved changes before going on.
    virtual SaveAnswer askSaveChanges(QWidget* parent, const QString& question) = 0;

    // The error report's text: a full stop is added when the last character
    // has a code above that of ".".
    static QString errorReportText(const QString& message);

protected:
    virtual void showErrorText(QWidget* parent, const QString& text) = 0;
};

// "Font files (*.ff)|*.FF" as Qt name filters. A description that already
// shows its patterns, in any letter case, is kept as it reads; any other gets
// its patterns appended in brackets. The open dialog matches the patterns
// without regard to case, so "*.ff" lists names ending in ".FF" and ".ff".
QStringList qtNameFilters(const QString& filter);

// The dialogs of this desktop, captioned with the application title.
class TQtDialogs final : public TDialogs {
public:
    bool executeOpen(QWidget* parent, TOpenDialog& dialog) override;
    void showMessage(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& question) override;
    SaveAnswer askSaveChanges(QWidget* parent, const QString& question) override;

protected:
    void showErrorText(QWidget* parent, const QString& text) override;
};
