#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

// Selects `length` characters of the editor from `start`, as a drag of the mouse would; a
// length of 0 places the caret there.
inline void Select(QPlainTextEdit *editor, int start, int length)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}
