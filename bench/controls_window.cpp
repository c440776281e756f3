// The start-up floor with the editor's controls: the editor's window without
// its logic, from the start of the process until just after its first paint.

#include <QApplication>
#include <QMainWindow>

#include "bench/ControlsFloor.h"
#include "bench/QuitAfterFirstPaint.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    buildControlsFloor(window);
    quitAfterFirstPaint(window);
    window.show();
    QApplication::exec();
    return 0;
}
