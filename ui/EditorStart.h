#pragma once
// Starting the editor: the application with its names and icon, and the main
// window. The editor's main() is only this; the start-up benchmark's own
// main() calls it too, with a watcher, so that both start the same window.

#include <functional>

class QWidget;

// Runs the editor until its window closes. `beforeShow`, where given, is
// handed the main window just before it is first shown.
int runEditor(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow = {});
