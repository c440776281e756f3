// The start-up floor with the editor's controls: the editor's window built by
// the same code, without its logic (no handlers, no font, no first paint of
// the boxes, no colour items), from the start of the process until just
// after its first paint.

#include <QApplication>
#include <QMainWindow>

#include "bench/QuitAfterFirstPaint.h"
#include "ui/MainWindowControls.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    buildMainWindowControls(window);
    // Placed on the screen as the editor's start places its window.
    fitToScreen(window);
    quitAfterFirstPaint(window);
    window.show();
    QApplication::exec();
    return 0;
}
