// The start-up floor: the least a Qt Widgets program with a main window and a
// menu bar does before its first paint. It ends after that paint, as the
// editor's start-up program does.

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "bench/QuitAfterFirstPaint.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    window.resize(977, 706);
    quitAfterFirstPaint(window);
    window.show();
    QApplication::exec();
    return 0;
}
