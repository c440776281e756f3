#pragma once
// The key/value list editor of the main window (ValueListEditor1): the rows of
// a quillfax::KeyMap, which stays the one copy of them, edited in place under
// the titles "Key" and "Key to display". Each cell holds one character of
// code page 1252.
//
// Keys of its own: Down on the last row adds an empty row below it and Insert
// one above the current row, both only when the current row has a key;
// Ctrl+Delete deletes the current row; Escape takes back the edits of the
// current row since the cursor came to it; Ctrl+Up and Ctrl+Down go to the
// first and the last row. Tab and Shift+Tab leave the list for the next and
// the previous control, storing an open cell's edit first. A refused edit (a
// duplicate key, a key "=") keeps the cell as it was and is reported through
// errorRaised. A cell being typed in stays open while a menu is open over the
// window: the command chosen there stores it with commitEdit.

#include <QAbstractItemDelegate>
#include <QStringList>
#include <QTableView>

#include "charcodes/KeyMap.h"

class QKeyEvent;
class TKeyMapModel;
class TKeyMapDelegate;

class TValueListEditor : public QTableView {
    Q_OBJECT
public:
    static constexpr int kKeyColumn = 0;
    static constexpr int kValueColumn = 1;
    static constexpr int kKeyColumnWidth = 55;
    static constexpr int kValueColumnWidth = 74;
    static constexpr int kGridLineWidth = 2;

    explicit TValueListEditor(QWidget* parent = nullptr);
    ~TValueListEditor() override;

    // The rows. After changing them from outside (LoadKeyMap), call refresh().
    quillfax::KeyMap& keyMap() { return keyMap_; }
    const quillfax::KeyMap& keyMap() const { return keyMap_; }

    // Shows the rows of keyMap() again, the cursor on its current row. This is
    // not an edit: edited() is not emitted.
    void refresh();

    // Stores what is typed in a cell whose editor is still open and closes
    // the editor, so that a save sees it. False when the edit was refused:
    // the cell keeps what it held, and the refusal has been reported through
    // errorRaised before this returns.
    bool commitEdit();

signals:
    // The user changed the rows (an edit, an added or deleted row).
    void edited();
    // An edit was refused; `message` is for the standard error report. It is
    // delivered once the cell's editor has closed (from the event loop, or by
    // commitEdit), so that a modal report cannot take the focus from an
    // editor still open.
    void errorRaised(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TKeyMapDelegate;

    // The list editor's own keys, from the view or from an open cell editor.
    bool handleRowKey(const QKeyEvent& event);
    // Tab and Shift+Tab in an open cell editor: stores the cell and moves
    // the focus to the next or the previous control.
    bool handleTabKey(const QKeyEvent& event);
    void insertRowAboveCurrent();
    void addRowBelowLast();
    void addRow(bool (TKeyMapModel::*add)());
    void deleteCurrentRow();
    void restoreCurrentRow();
    void goToRow(int row);
    void discardEdit();
    // Puts the view's cursor on the key map's current row, in `column`.
    void showCurrentRow(int column);
    void reportError(const QString& message);
    void deliverReports();

    quillfax::KeyMap keyMap_;
    TKeyMapModel* model_ = nullptr;
    TKeyMapDelegate* delegate_ = nullptr;
    // The current row as the cursor found it, for Escape.
    quillfax::KeyMapRow rowOnEntry_;
    // Set while the editor moves its own cursor, which keyMap_ already knows.
    bool movingCursor_ = false;
    int refusals_ = 0;
    QStringList pendingReports_;
};
