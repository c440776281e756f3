#include "ui/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include <memory>
#include <utility>

#include "base/SafeSave.h"
#include "base/UserError.h"
#include "charcodes/CodeDisplay.h"
#include "charcodes/KeyMapFile.h"
#include "charcodes/OemCode.h"
#include "font/Ff.h"
#include "font/FontFile.h"
#include "font/GlyphOps.h"
#include "font/Palette.h"
#include "pack/Madspack.h"
#include "ui/GlyphDrawing.h"
#include "ui/MainWindowControls.h"
#include "ui/OemConversion.h"
#include "ui/PaintBox.h"
#include "ui/PaletteColours.h"
#include "ui/ValueListEditor.h"
#include "ui/WidgetBuilding.h"

using quillfax::TLetter;

namespace {

// The ANSI code of the first character of `text`; '?' for one outside code page 1252.
std::uint8_t firstAnsiCode(const QString& text)
{
    const auto first = static_cast<char32_t>(text.toUcs4().front());
    return quillfax::unicodeToAnsi(first).value_or(std::uint8_t{'?'});
}

}  // namespace

TForm1::TForm1(TDialogs& dialogs, quillfax::FileSystem& fs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), fs_(fs)
{
    static_cast<TMainWindowControls&>(*this) = buildMainWindowControls(*this);
    connectMenu();
    connectControls();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::connectMenu()
{
    connect(OpenFF1, &QAction::triggered, this, [this] { OpenFF1Click(); });
    connect(SaveAndCompress1, &QAction::triggered, this, [this] { SaveAndCompress1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

void TForm1::connectControls()
{
    PaintBox->OnPaint = [this](TCanvas& canvas) { PaintBoxPaint(canvas); };
    PaintBox->OnMouseDown = [this](int x, int y) { PaintBoxMouseDown(x, y); };
    PaintBox_editchar->OnPaint = [this](TCanvas& canvas) { PaintBox_editcharPaint(canvas); };
    PaintBox_editchar->OnMouseDown = [this](int x, int y) { PaintBox_editcharMouseDown(x, y); };
    PaintBox_editchar->OnMouseMove = [this](int x, int y) { PaintBox_editcharMouseMove(x, y); };

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(ValueListEditor1, &TValueListEditor::edited, this, [this] { keyMapModified_ = true; });
    connect(ValueListEditor1, &TValueListEditor::errorRaised, this,
            [this](const QString& message) { dialogs_.showError(this, message); });
}

template <typename Command>
void TForm1::runCommand(Command&& command)
{
    try {
        std::forward<Command>(command)();
    } catch (const quillfax::UserError& error) {
        const QString message = QString::fromStdString(error.what());
        switch (error.kind()) {
        case quillfax::ErrorKind::NotAContainer:
            // Not a font file: a notice, and the editor goes on as it was.
            dialogs_.showMessage(this, message);
            break;
        default: dialogs_.showError(this, message); break;
        }
    }
}

// --- Start-up.

void TForm1::FormCreate()
{
    font_.glyphCount = 0;
    selected_ = -1;
    PaintBox->repaintNow();
    PaintBox_editchar->repaintNow();
    FillColorBox();
}

void TForm1::FillColorBox()
{
    if (ColorBox1->count() > 0) {
        return;
    }
    for (int value = 0; value < quillfax::kPaletteSize; ++value) {
        const auto slot = static_cast<std::size_t>(value);
        const std::uint32_t colourValue = quillfax::kPaletteColourValues[slot];
        ColorBox1->addItem(swatch(rgbOfColourValue(colourValue)),
                           QString::fromLatin1(quillfax::kPaletteColourNames[slot]),
                           QVariant::fromValue(colourValue));
    }
    // No item carries the box's preset colour, so nothing is chosen.
    ColorBox1->setCurrentIndex(-1);
}

// --- Menu commands.

void TForm1::OpenFF1Click()
{
    runCommand([this] {
        commitPendingKeyMapEdit();
        OpenDialog.Filter = QStringLiteral("Font files (*.ff)|*.FF");
        OpenDialog.DefaultExt = QStringLiteral("FF");
        if (!dialogs_.executeOpen(this, OpenDialog)) {
            return;
        }
        if (!saveChangesFirst(QStringLiteral("opening another font"))) {
            return;
        }

        // Nothing of the window's state changes until the whole file has
        // decoded, so a failed Open leaves the open font as it was.
        // The bytes are kept as read, so that a save can tell another's save.
        const std::string fileName = QFile::encodeName(OpenDialog.FileName).toStdString();
        std::vector<std::uint8_t> bytes = quillfax::readContainerBytes(fileName, fs_);
        quillfax::LoadedFont loaded = quillfax::decodeFontFile(bytes, fileName);
        font_ = std::move(loaded.font);
        unpacked_ = std::move(loaded.unpacked);
        currentFileName_ = fileName;
        known_.knowOnly(std::move(bytes));
        workingDirectory_ =
            QFile::encodeName(QFileInfo(OpenDialog.FileName).absolutePath()).toStdString();
        setModified(false);

        // The boxes show the new font even when its key map then fails to
        // load. A glyph still selected is shown as a pick shows it, so that
        // the EditChar box, its cells and the spinners are the new font's.
        if (quillfax::isGlyphIndex(font_, selected_)) {
            showPickedGlyph(selected_);
        } else {
            PaintBox->repaintNow();
        }
        readFolderKeyMap();
    });
}

void TForm1::SaveAndCompress1Click() { saveFont(); }

bool TForm1::saveFont()
{
    if (!fontOpen()) {
        dialogs_.showMessage(this, QStringLiteral("No font is open. Open a font file first."));
        return false;
    }
    commitPendingKeyMapEdit();
    bool saved = false;
    runCommand([this, &saved] {
        const std::unique_ptr<quillfax::SaveLock> lock = lockIfMayOverwrite();
        if (!lock) {
            return;
        }
        const auto written = [this] {
            const quillfax::ByteBuffer file = quillfax::buildContainer(*unpacked_);
            return std::vector<std::uint8_t>(file.begin(), file.end());
        };
        try {
            quillfax::saveFontFile(
                currentFileName_, font_, *unpacked_, fs_,
                [this](const std::string& notice) {
                    dialogs_.showMessage(this, QString::fromStdString(notice));
                },
                lock.get());
        } catch (const quillfax::UserError&) {
            known_.knowAlso(written());
            throw;
        }
        known_.knowOnly(written());
        fontModified_ = false;

        quillfax::SaveKeyMap(workingDirectory_, ValueListEditor1->keyMap(), fs_);
        keyMapModified_ = false;
        saved = true;
    });
    return saved;
}

bool TForm1::mayOverwrite(bool& agreedBlind)
{
    std::optional<TKnownFontFile::Foreign> foreign = known_.foreignContent(currentFileName_, fs_);
    if (!foreign) {
        return true;
    }
    const QString name = QFileInfo(QFile::decodeName(currentFileName_.c_str())).fileName();
    if (!dialogs_.confirm(this, QStringLiteral("\"%1\" was changed by another program since it "
                                               "was opened. Save over it? Its present content "
                                               "becomes \"%1.bak\".")
                                    .arg(name))) {
        return false;
    }
    // What the question was about, not what is there by the time of the answer.
    if (foreign->bytes) {
        known_.knowAlso(std::move(*foreign->bytes));
    } else {
        agreedBlind = true;
    }
    return true;
}

std::unique_ptr<quillfax::SaveLock> TForm1::lockIfMayOverwrite()
{
    // The question is asked without the lock, so that no save elsewhere waits
    // on the user; what it asked about is looked at again under the lock, and
    // a save that came in between is asked about in its turn.
    for (;;) {
        bool agreedBlind = false;
        if (!mayOverwrite(agreedBlind)) {
            return nullptr;
        }
        std::unique_ptr<quillfax::SaveLock> lock = quillfax::lockForSaving(currentFileName_, fs_);
        if (agreedBlind || !known_.replacedByAnother(currentFileName_, fs_)) {
            return lock;
        }
    }
}

bool TForm1::saveKeyMap()
{
    bool saved = false;
    runCommand([this, &saved] {
        quillfax::SaveKeyMap(workingDirectory_, ValueListEditor1->keyMap(), fs_);
        keyMapModified_ = false;
        saved = true;
    });
    return saved;
}

void TForm1::commitPendingKeyMapEdit()
{
    // A refused edit is reported and its cell keeps what it held; the command
    // goes on with the rows as they stand rather than being blocked by a cell.
    ValueListEditor1->commitEdit();
}

void TForm1::readFolderKeyMap()
{
    // The list holds the key map of the open font's folder only, so that a
    // save never writes one folder's rows into another folder's file. Rows
    // read before an error stay, so they are shown whether or not the load
    // gets to the end. Loaded rows are no edit.
    quillfax::KeyMap& keyMap = ValueListEditor1->keyMap();
    keyMap = quillfax::KeyMap();
    try {
        quillfax::LoadKeyMap(workingDirectory_, keyMap, fs_);
    } catch (...) {
        ValueListEditor1->refresh();
        throw;
    }
    ValueListEditor1->refresh();
}

void TForm1::Exit1Click() { close(); }

void TForm1::About1Click() { dialogs_.showMessage(this, QString::fromLatin1(kApplicationTitle)); }

void TForm1::closeEvent(QCloseEvent* event)
{
    if (saveChangesFirst(QStringLiteral("closing"))) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::saveChangesFirst(const QString& before)
{
    // Without an open font there is nothing that a save could keep.
    if (!fontOpen()) {
        return true;
    }
    commitPendingKeyMapEdit();
    if (!isModified()) {
        return true;
    }
    // The question names what is unsaved: once the font is on disk, only the
    // key map is left, and Yes writes it alone.
    const QString name = fontModified_
                             ? QFileInfo(QFile::decodeName(currentFileName_.c_str())).fileName()
                             : QString::fromLatin1(quillfax::kKeyMapFileName);
    const QString question = QStringLiteral("Save changes to \"%1\" before %2?").arg(name, before);
    switch (dialogs_.askSaveChanges(this, question)) {
    case TDialogs::SaveAnswer::Yes: return fontModified_ ? saveFont() : saveKeyMap();
    case TDialogs::SaveAnswer::No: return true;
    case TDialogs::SaveAnswer::Cancel: break;
    }
    return false;
}

// --- Charset box.

void TForm1::PaintBoxPaint(TCanvas& canvas) { drawCharset(canvas, font_); }

void TForm1::PaintBoxMouseDown(int x, int y)
{
    runCommand([this, x, y] {
        if (font_.glyphCount == 0) {
            return;
        }
        const int index =
            quillfax::charsetPick(x, y, PaintBox->width(), font_.maxWidth, font_.height);
        if (!quillfax::isGlyphIndex(font_, index)) {
            return;
        }
        showPickedGlyph(index);
    });
}

void TForm1::showPickedGlyph(int index)
{
    const TLetter& letter = quillfax::glyphAt(font_, index);
    udWidth->setValue(letter.width);
    udHeight->setValue(letter.height);
    selected_ = index;
    PaintBox_editchar->repaintNow();
    PaintBox->repaintNow();
}

// --- EditChar box.

TLetter* TForm1::editableGlyph()
{
    if (!quillfax::isGlyphIndex(font_, selected_)) {
        return nullptr;
    }
    TLetter& letter = quillfax::glyphAt(font_, selected_);
    return hasCells(letter) ? &letter : nullptr;
}

void TForm1::showCodeLabels(const quillfax::CodeLabels& labels)
{
    setLabelText(Label6, QString::fromStdString(labels.wincode));
    setLabelText(Label8, oemScreenCharacter(labels.oemByte));
    setLabelText(Label3, QString::fromStdString(labels.oemCode));
}

void TForm1::PaintBox_editcharPaint(TCanvas& canvas)
{
    setLabelText(Label1, QString::number(selected_));
    const TLetter* letter = editableGlyph();
    if (letter != nullptr) {
        cell_ = quillfax::editCellSize(PaintBox_editchar->width(), PaintBox_editchar->height(),
                                       letter->width, letter->height);
    }
    drawEditChar(canvas, font_, selected_, cell_);
    if (letter != nullptr) {
        showCodeLabels(quillfax::codeLabelsForGlyph(selected_));
    }
}

void TForm1::PaintBox_editcharMouseDown(int x, int y)
{
    runCommand([this, x, y] {
        TLetter* letter = editableGlyph();
        if (letter == nullptr || cell_.width <= 0 || cell_.height <= 0) {
            return;
        }
        const quillfax::Point at = quillfax::editCellAt(x, y, cell_);
        if (at.x < 0 || at.y < 0 || at.x >= letter->width || at.y >= letter->height) {
            return;
        }
        // Until a colour is chosen there is no pixel value to paint with.
        const int value = ColorBox1->currentIndex();
        if (value < 0 || value >= quillfax::kPaletteSize) {
            return;
        }
        std::uint8_t& pixel = letter->pixels[quillfax::pixelIndex(letter->width, at.x, at.y)];
        if (pixel != value) {
            pixel = static_cast<std::uint8_t>(value);
            fontModified_ = true;
        }
        PaintBox_editchar->repaintNow();
        PaintBox->repaintNow();
    });
}

void TForm1::PaintBox_editcharMouseMove(int x, int y)
{
    runCommand([this, x, y] {
        if (editableGlyph() == nullptr || cell_.width <= 0 || cell_.height <= 0) {
            return;
        }
        const quillfax::Point at = quillfax::editCellAt(x, y, cell_);
        setLabelText(Label2, QStringLiteral("%1,%2").arg(at.x).arg(at.y));
    });
}

// --- Glyph width and copy.

void TForm1::Button2Click()
{
    runCommand([this] {
        if (!quillfax::isGlyphIndex(font_, selected_)) {
            return;
        }
        const TLetter& letter = quillfax::glyphAt(font_, selected_);
        const TLetter before = letter;
        if (!quillfax::setGlyphWidth(font_, selected_, udWidth->value())) {
            return;
        }
        if (letter != before) {
            fontModified_ = true;
        }
        PaintBox_editchar->repaintNow();
        PaintBox->repaintNow();
    });
}

void TForm1::Button3Click()
{
    runCommand([this] {
        if (!quillfax::isGlyphIndex(font_, selected_)) {
            return;
        }
        const QString text = Edit3->text();
        if (text.isEmpty()) {
            return;
        }
        const int target = quillfax::glyphOfCharacter(firstAnsiCode(text), font_.glyphCount);
        if (target < 0) {
            return;
        }

        const auto symbolOf = [](int glyph) {
            return oemScreenCharacter(quillfax::codeLabelsForGlyph(glyph).oemByte);
        };
        const QString question = QStringLiteral("Replace ") + symbolOf(target) +
                                 QStringLiteral(" char with ") + symbolOf(selected_) +
                                 QStringLiteral(" char?");
        if (!dialogs_.confirm(this, question)) {
            return;
        }

        const TLetter before = quillfax::glyphAt(font_, target);
        quillfax::copyGlyph(font_, selected_, target);
        if (quillfax::glyphAt(font_, target) != before) {
            fontModified_ = true;
        }
        // A font too large to encode keeps the copy in the model; the error
        // is reported and the unpacked data stays as it was.
        if (unpacked_) {
            *unpacked_ = quillfax::encodeFf(font_);
        }
    });
}

// --- Character codes.

void TForm1::Edit1Change()
{
    runCommand([this] {
        const QString text = Edit1->text();
        if (text.isEmpty()) {
            return;
        }
        const std::uint8_t code = firstAnsiCode(text);
        showCodeLabels(quillfax::codeLabelsForCode(code));
        const int glyph = quillfax::glyphOfCharacter(code, font_.glyphCount);
        if (glyph < 0) {
            return;
        }
        selected_ = glyph;
        PaintBox_editchar->repaintNow();
    });
}
