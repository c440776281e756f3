// Quillfax: the font editor's window.

#include <QApplication>

#include <csignal>

#include "base/FileSystem.h"
#include "ui/AppIcon.h"
#include "ui/Dialogs.h"
#include "ui/QuitAfterFirstPaint.h"
#include "ui/Unit1.h"

int main(int argc, char** argv)
{
    // A file-size limit then fails the save with a message, not the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // So that docks and task bars match the window to its desktop entry.
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    QApplication::setWindowIcon(appIcon());

    TQtDialogs dialogs;
    quillfax::PosixFileSystem fileSystem;
    TForm1 Form1(dialogs, fileSystem);
    TQuitAfterFirstPaint::installIfAsked(&Form1);
    Form1.show();
    QApplication::exec();
    return 0;
}
