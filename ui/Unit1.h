#pragma once
// The main window: the editor's whole state for the run, its controls and the
// event handlers that chain the core's operations.

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/FileSystem.h"
#include "base/SafeSave.h"
#include "charcodes/CodeDisplay.h"
#include "font/CellGeometry.h"
#include "font/Ttipofont1.h"
#include "ui/Dialogs.h"
#include "ui/KnownFontFile.h"
#include "ui/MainWindowControls.h"

class TCanvas;

class TForm1 : public QMainWindow, public TMainWindowControls {
    Q_OBJECT
public:
    // Every box goes through `dialogs` and every file through `fs`; both
    // outlive the window.
    TForm1(TDialogs& dialogs, quillfax::FileSystem& fs, QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls and the menu (TMainWindowControls) are members through the base.

    TOpenDialog OpenDialog;

    // --- Event handlers.
    void FormCreate();
    void FillColorBox();
    void OpenFF1Click();
    void SaveAndCompress1Click();
    void Exit1Click();
    void About1Click();
    void PaintBoxPaint(TCanvas& canvas);
    void PaintBoxMouseDown(int x, int y);
    void PaintBox_editcharPaint(TCanvas& canvas);
    void PaintBox_editcharMouseDown(int x, int y);
    void PaintBox_editcharMouseMove(int x, int y);
    void Button2Click();
    void Button3Click();
    void Edit1Change();

    // --- State, for reading.
    const quillfax::Ttipofont1& font() const { return font_; }
    int selectedGlyph() const { return selected_; }
    // The FF bytes of the open font; none before the first successful Open.
    const std::optional<quillfax::ByteBuffer>& unpackedData() const { return unpacked_; }
    // Empty until the first successful Open.
    const std::string& currentFileName() const { return currentFileName_; }
    // The folder of the open font, where the key map is looked up.
    const std::string& workingDirectory() const { return workingDirectory_; }
    quillfax::CellSize cellSize() const { return cell_; }
    bool fontOpen() const { return unpacked_.has_value(); }

    // Whether the font or the key map changed since the last Open or save.
    bool isModified() const { return fontModified_ || keyMapModified_; }
    // Marks both as changed, or both as saved.
    void setModified(bool modified)
    {
        fontModified_ = modified;
        keyMapModified_ = modified;
    }
    // Each on its own: a save can write the font and fail on the key map.
    bool isFontModified() const { return fontModified_; }
    bool isKeyMapModified() const { return keyMapModified_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Takes over the controls the window was built with, then gives them
    // their handlers.
    void connectMenu();
    void connectControls();
    // Runs a command and reports the errors that end it.
    template <typename Command>
    void runCommand(Command&& command);
    // Saves the font and then the key map as Save And Compress does; false
    // when either was not saved.
    bool saveFont();
    // Whether the font may be saved over what is under its name now: where
    // another program saved there since the window read or wrote it, the
    // user is asked.
    // Asks before a save puts aside what another program saved under the
    // name; `agreedBlind` when the user agreed to content that cannot be read.
    bool mayOverwrite(bool& agreedBlind);
    // The save lock, once nothing unasked-about would be put aside; null when
    // the user said No.
    std::unique_ptr<quillfax::SaveLock> lockIfMayOverwrite();
    // Saves the key map alone; false when it was not saved.
    bool saveKeyMap();
    // Stores a cell still being typed in; a refusal is reported, not a stop.
    void commitPendingKeyMapEdit();
    // Replaces the list editor's rows with the key map of the font's folder.
    void readFolderKeyMap();
    // Selects glyph `index`, puts its size into the spinners and repaints
    // both boxes, as a pick in the charset box does.
    void showPickedGlyph(int index);
    // Before unsaved changes would be lost: true to go on, false to stay.
    bool saveChangesFirst(const QString& before);
    // The glyph the EditChar box can draw and edit, or none.
    quillfax::TLetter* editableGlyph();
    void showCodeLabels(const quillfax::CodeLabels& labels);

    TDialogs& dialogs_;
    quillfax::FileSystem& fs_;

    quillfax::Ttipofont1 font_;
    int selected_ = -1;
    std::optional<quillfax::ByteBuffer> unpacked_;
    std::string currentFileName_;
    std::string workingDirectory_;
    quillfax::CellSize cell_;
    bool fontModified_ = false;
    bool keyMapModified_ = false;
    // What the window read from or wrote to currentFileName_.
    TKnownFontFile known_;
};
