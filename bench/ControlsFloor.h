#pragma once
// The start-up floor with the editor's controls: the main window's menu and
// its controls with the editor's fonts, geometry and texts, built with the
// window's own building blocks, and nothing behind them (no handlers, no
// font, no first paint of the boxes, no colour items). A test holds it to
// the editor's window, so that it stays in step.

class QMainWindow;

void buildControlsFloor(QMainWindow& window);
