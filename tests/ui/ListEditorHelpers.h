#pragma once
// The list editor's rows as QtTest compares and prints them, and keys sent to
// it where a user's keys would go.

#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaType>
#include <QStringList>
#include <QTest>

#include <vector>

#include "charcodes/KeyMap.h"
#include "charcodes/OemCode.h"
#include "tests/support/KeyMapCases.h"
#include "ui/ValueListEditor.h"

using quillfax::test::Rows;
Q_DECLARE_METATYPE(Rows)

namespace quillfax {

// Found by QCOMPARE through the row type's namespace: failures list the rows.
inline char* toString(const std::vector<KeyMapRow>& rows)
{
    QStringList cells;
    for (const KeyMapRow& row : rows) {
        cells << QString::fromStdString(ansiTextToUtf8(row.key) + "->" + ansiTextToUtf8(row.value));
    }
    return qstrdup(("[" + cells.join(QStringLiteral(", ")) + "]").toUtf8().constData());
}

}  // namespace quillfax

// The rows of a new list editor: one empty row.
inline const Rows& kStart = quillfax::test::kStartRows;

// The cell editor open in `view`, or none.
inline QLineEdit* openCellEditor(const TValueListEditor* view)
{
    for (QLineEdit* edit : view->findChildren<QLineEdit*>()) {
        if (edit->isVisible()) {
            return edit;
        }
    }
    return nullptr;
}

// Keys go where the desktop would send them: the open cell editor, else the view.
inline QWidget* keyTarget(TValueListEditor* view)
{
    if (QLineEdit* edit = openCellEditor(view)) {
        return edit;
    }
    return view;
}

// Each key is followed by what the event loop would do before the next one
// (Return, for one, stores a cell's text from there).
inline void typeKeys(TValueListEditor* view, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, keyTarget(view), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}

inline void pressKey(TValueListEditor* view, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(view), key, modifiers);
    QCoreApplication::processEvents();
}
