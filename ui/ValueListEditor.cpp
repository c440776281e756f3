#include "ui/ValueListEditor.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/UserError.h"
#include "charcodes/OemCode.h"

namespace {

QString textOfBytes(const std::string& bytes)
{
    return QString::fromStdString(quillfax::ansiTextToUtf8(bytes));
}

// The code page 1252 bytes of `text`, or nullopt when a character has none.
std::optional<std::string> bytesOfText(const QString& text)
{
    std::string bytes;
    for (const char32_t u : text.toStdU32String()) {
        const auto byte = quillfax::unicodeToAnsi(u);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

// Lets in only characters that the key-map file can store.
class AnsiTextValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override
    {
        return bytesOfText(input) ? Acceptable : Invalid;
    }
};

}  // namespace

// The rows of the key map as a two-column table. Every change goes through
// the key map, whose checks decide; a refusal is handed to `reportError`.
class TKeyMapModel final : public QAbstractTableModel {
public:
    TKeyMapModel(quillfax::KeyMap& keyMap, std::function<void(const QString&)> reportError,
                 QObject* parent)
        : QAbstractTableModel(parent), keyMap_(keyMap), reportError_(std::move(reportError))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(keyMap_.rowCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
            return {};
        }
        const quillfax::KeyMapRow& row = keyMap_.row(static_cast<std::size_t>(index.row()));
        return textOfBytes(index.column() == TValueListEditor::kKeyColumn ? row.key : row.value);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        return section == TValueListEditor::kKeyColumn ? QStringLiteral("Key")
                                                       : QStringLiteral("Key to display");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) {
            return false;
        }
        const QString text = value.toString();
        const auto bytes = bytesOfText(text);
        if (!bytes) {
            reportError_(QStringLiteral("\"%1\" cannot be stored in the key map").arg(text));
            return false;
        }
        const auto row = static_cast<std::size_t>(index.row());
        const bool isKey = index.column() == TValueListEditor::kKeyColumn;
        const quillfax::KeyMapRow& current = keyMap_.row(row);
        if (*bytes == (isKey ? current.key : current.value)) {
            return true;
        }
        try {
            if (isKey) {
                keyMap_.setKey(row, *bytes);
            } else {
                keyMap_.setValue(row, *bytes);
            }
        } catch (const quillfax::UserError& e) {
            reportError_(QString::fromStdString(e.what()));
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }

    bool insertRowAboveCurrent()
    {
        return insertRow(keyMap_.rowForInsertAboveCurrent(),
                         &quillfax::KeyMap::insertRowAboveCurrent);
    }

    bool addRowBelowLast()
    {
        return insertRow(keyMap_.rowForAddBelowLast(), &quillfax::KeyMap::addRowBelowLast);
    }

    void deleteCurrentRow()
    {
        const int row = static_cast<int>(keyMap_.currentRow());
        if (keyMap_.rowCount() == 1) {
            if (keyMap_.row(0).isEmpty()) {
                return;
            }
            keyMap_.deleteCurrentRow();
            emit dataChanged(index(0, 0), index(0, 1));
            return;
        }
        beginRemoveRows({}, row, row);
        keyMap_.deleteCurrentRow();
        endRemoveRows();
    }

    void restoreRow(std::size_t row, const quillfax::KeyMapRow& before)
    {
        if (keyMap_.row(row) == before) {
            return;
        }
        try {
            keyMap_.setRow(row, before);
        } catch (const quillfax::UserError& e) {
            reportError_(QString::fromStdString(e.what()));
            return;
        }
        const int r = static_cast<int>(row);
        emit dataChanged(index(r, 0), index(r, 1));
    }

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    // Inserts the row that `insert` adds at `at`, telling the view; false when there is none.
    bool insertRow(std::optional<std::size_t> at, bool (quillfax::KeyMap::*insert)())
    {
        if (!at) {
            return false;
        }
        beginInsertRows({}, static_cast<int>(*at), static_cast<int>(*at));
        (keyMap_.*insert)();
        endInsertRows();
        return true;
    }

    quillfax::KeyMap& keyMap_;
    std::function<void(const QString&)> reportError_;
};

// One-character editors, 2-pixel grid lines, and the list editor's own keys
// while a cell is being edited.
class TKeyMapDelegate final : public QStyledItemDelegate {
public:
    explicit TKeyMapDelegate(TValueListEditor* view) : QStyledItemDelegate(view), view_(view) {}

    QWidget* openEditor() const { return editor_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // One character a cell: the file holds one byte for a key and one for its value.
        edit->setMaxLength(1);
        edit->setValidator(new AnsiTextValidator(edit));
        editor_ = edit;
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        // Typing replaces the character rather than being refused by the length limit.
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->selectAll();
        }
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor == editor_) {
            editor_ = nullptr;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        editor->setGeometry(cellInterior(option.rect));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem inner = option;
        inner.rect = cellInterior(option.rect);
        QStyledItemDelegate::paint(painter, inner, index);

        const QRect cell = option.rect;
        const int w = TValueListEditor::kGridLineWidth;
        const QColor grid = gridColour(option);
        painter->fillRect(QRect(cell.right() - w + 1, cell.top(), w, cell.height()), grid);
        painter->fillRect(QRect(cell.left(), cell.bottom() - w + 1, cell.width(), w), grid);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (view_->handleRowKey(key) || view_->handleTabKey(key)) {
                return true;
            }
        }
        // A menu opened over the window keeps the cell open: the command
        // chosen there stores the cell itself (commitEdit) and goes on after
        // a refusal, where storing it now would put the report in the way of
        // the menu.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Each cell draws the lines on its right and bottom edge.
    static QRect cellInterior(const QRect& cell)
    {
        const int w = TValueListEditor::kGridLineWidth;
        return cell.adjusted(0, 0, -w, -w);
    }

    static QColor gridColour(const QStyleOptionViewItem& option)
    {
        const QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (!style) {
            return option.palette.color(QPalette::Mid);
        }
        return QColor::fromRgba(static_cast<QRgb>(
            style->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
    }

    TValueListEditor* view_;
    mutable QPointer<QWidget> editor_;
};

TValueListEditor::TValueListEditor(QWidget* parent) : QTableView(parent)
{
    const auto report = [this](const QString& message) { reportError(message); };
    model_ = new TKeyMapModel(keyMap_, report, this);
    delegate_ = new TKeyMapDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);

    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->resizeSection(kKeyColumn, kKeyColumnWidth);
    horizontalHeader()->resizeSection(kValueColumn, kValueColumnWidth);
    // A highlighted title is drawn bold, and "Key to display" then no longer
    // fits its column: the titles look the same wherever the cursor is.
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(false);  // drawn 2 pixels wide by the delegate
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab and Shift+Tab go to the next and the previous control, as everywhere
    // in the window; the arrow keys move between the cells.
    setTabKeyNavigation(false);

    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { emit edited(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { emit edited(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { emit edited(); });

    showCurrentRow(kKeyColumn);
}

TValueListEditor::~TValueListEditor() = default;

void TValueListEditor::refresh()
{
    discardEdit();
    const int column = currentIndex().column();
    model_->reload();
    showCurrentRow(column);
}

bool TValueListEditor::commitEdit()
{
    QWidget* editor = delegate_->openEditor();
    if (!editor) {
        return true;
    }
    const int refusalsBefore = refusals_;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The editor is closed: the refusal can be reported before the caller goes on.
    deliverReports();
    return refusals_ == refusalsBefore;
}

void TValueListEditor::discardEdit()
{
    if (QWidget* editor = delegate_->openEditor()) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TValueListEditor::keyPressEvent(QKeyEvent* event)
{
    if (handleRowKey(*event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        restoreCurrentRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TValueListEditor::handleRowKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const int lastRow = static_cast<int>(keyMap_.rowCount()) - 1;

    switch (event.key()) {
    case Qt::Key_Delete:
        if (!ctrl) {
            return false;
        }
        deleteCurrentRow();
        return true;
    case Qt::Key_Up:
        if (!ctrl) {
            return false;
        }
        goToRow(0);
        return true;
    case Qt::Key_Down:
        if (ctrl) {
            goToRow(lastRow);
            return true;
        }
        if (!plain || static_cast<int>(keyMap_.currentRow()) != lastRow) {
            return false;
        }
        addRowBelowLast();
        return true;
    case Qt::Key_Insert:
        if (!plain) {
            return false;
        }
        insertRowAboveCurrent();
        return true;
    default: return false;
    }
}

bool TValueListEditor::handleTabKey(const QKeyEvent& event)
{
    // The keys with which the window moves the focus on.
    if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
        return false;
    }
    const bool backwards = event.key() == Qt::Key_Backtab ||
                           (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier));
    if (!backwards && event.key() != Qt::Key_Tab) {
        return false;
    }
    // The cell is stored, or refused and reported, as when it loses the
    // focus to a click elsewhere; the focus moves on either way.
    commitEdit();
    focusNextPrevChild(!backwards);
    return true;
}

void TValueListEditor::insertRowAboveCurrent() { addRow(&TKeyMapModel::insertRowAboveCurrent); }

void TValueListEditor::addRowBelowLast() { addRow(&TKeyMapModel::addRowBelowLast); }

void TValueListEditor::addRow(bool (TKeyMapModel::*add)())
{
    // The row's key counts as typed once its editor has stored it.
    commitEdit();
    const int column = currentIndex().column();
    movingCursor_ = true;
    const bool added = (model_->*add)();
    movingCursor_ = false;
    if (added) {
        showCurrentRow(column);
    }
}

void TValueListEditor::deleteCurrentRow()
{
    discardEdit();
    const int column = currentIndex().column();
    movingCursor_ = true;
    model_->deleteCurrentRow();
    movingCursor_ = false;
    showCurrentRow(column);
}

void TValueListEditor::restoreCurrentRow()
{
    model_->restoreRow(keyMap_.currentRow(), rowOnEntry_);
}

void TValueListEditor::goToRow(int row)
{
    commitEdit();
    const int column = currentIndex().isValid() ? currentIndex().column() : kKeyColumn;
    setCurrentIndex(model_->index(row, column));
}

void TValueListEditor::showCurrentRow(int column)
{
    const int row = static_cast<int>(keyMap_.currentRow());
    movingCursor_ = true;
    setCurrentIndex(model_->index(row, column >= 0 ? column : kKeyColumn));
    movingCursor_ = false;
    rowOnEntry_ = keyMap_.row(keyMap_.currentRow());
}

void TValueListEditor::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (movingCursor_ || !current.isValid()) {
        return;
    }
    const auto row = static_cast<std::size_t>(current.row());
    if (!previous.isValid() || previous.row() != current.row()) {
        keyMap_.setCurrentRow(row);
        rowOnEntry_ = keyMap_.row(row);
    }
}

void TValueListEditor::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Escape in a cell editor takes back the whole row, as Escape outside does.
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        restoreCurrentRow();
    }
}

void TValueListEditor::reportError(const QString& message)
{
    ++refusals_;
    pendingReports_.append(message);
    QTimer::singleShot(0, this, [this] { deliverReports(); });
}

void TValueListEditor::deliverReports()
{
    const QStringList reports = std::exchange(pendingReports_, {});
    for (const QString& message : reports) {
        emit errorRaised(message);
    }
}
