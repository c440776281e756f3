#pragma once
// The main window's menu and controls: names, geometry, fonts, texts,
// settings and tab order, and nothing behind them. The editor connects its
// handlers to them; the start-up benchmark's floor shows them bare.

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;
class TPaintBox;
class TValueListEditor;

struct TMainWindowControls {
    TPaintBox* PaintBox = nullptr;
    TPaintBox* PaintBox_editchar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QSpinBox* udWidth = nullptr;
    QLineEdit* edWidth = nullptr;
    QSpinBox* udHeight = nullptr;
    QLineEdit* edHeight = nullptr;
    QComboBox* ColorBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button3 = nullptr;
    TValueListEditor* ValueListEditor1 = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* OpenFF1 = nullptr;
    QAction* SaveAndCompress1 = nullptr;
    QAction* N5 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
};

// Names and titles `window`, gives it its menu, a client area with the
// controls, and its place and size; the controls belong to the window.
TMainWindowControls buildMainWindowControls(QMainWindow& window);
