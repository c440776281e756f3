/*
 * Sets up the application object, then builds, fits and shows the main window and runs the event
 * loop until it ends.
 */
#include "ui/EditorStart.h"

#include <QApplication>

#include "base/FileSystem.h"
#include "ui/AppIcon.h"
#include "ui/Dialogs.h"
#include "ui/MainWindowControls.h"
#include "ui/Unit1.h"

int runEditor(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // So that docks and task bars match the window to its desktop entry.
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    QApplication::setWindowIcon(appIcon());

    // Declared before the form that is given them, so they are destroyed after it: locals go in
    // reverse order.
    TQtDialogs dialogs;
    quillfax::PosixFileSystem fileSystem;
    TForm1 Form1(dialogs, fileSystem);
    fitToScreen(Form1);
    if (beforeShow) {
        beforeShow(Form1);
    }
    Form1.show();
    QApplication::exec();
    return 0;
}
