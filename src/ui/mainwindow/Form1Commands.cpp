#include "mainwindow/Form1.h"

#include "i18n/TextLookup.h"
#include "mainwindow/CommandTable.h"
#include "platform/Launcher.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace
{
void replaceSelection(QPlainTextEdit &doc, const QString &text)
{
    QTextCursor cursor = doc.textCursor();
    cursor.insertText(text);
    doc.setTextCursor(cursor);
}
} // namespace

void Form1::mnuCopy_Click()
{
    // The clipboard takes this platform's line breaks.
    QGuiApplication::clipboard()->setText(DocumentFile::selectedText(Doc->textCursor(), u"\n"));
}

void Form1::mnuCut_Click()
{
    mnuCopy_Click();
    replaceSelection(*Doc, QString());
}

void Form1::mnuPaste_Click()
{
    replaceSelection(*Doc, QGuiApplication::clipboard()->text());
}

void Form1::mnuDelete_Click()
{
    replaceSelection(*Doc, QString());
}

void Form1::Toolbar1_ButtonClick(int index)
{
    // A button runs the command of its menu entry; separators run nothing.
    for (const Command &command : MainWindowCommands()) {
        if (command.toolbarSlot != index)
            continue;
        if (QAction *entry = action(command.name); entry->isEnabled())
            entry->trigger();
        return;
    }
}

void Form1::Form_KeyDown(int key, Qt::KeyboardModifiers)
{
    // Whatever Shift, Ctrl or Alt: the program folder in the desktop's file manager.
    if (key == Qt::Key_F4)
        m_services.launcher.openUrl(QUrl::fromLocalFile(m_services.texts.programFolder().path()));
}

bool Form1::ownsWindow(const QWindow *window) const
{
    // The window of a widget of this one, or of a popup opened from one (a list's drop-down).
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window)
            continue;
        for (const QWidget *w = top; w; w = w->parentWidget()) {
            if (w == this)
                return true;
        }
        return false;
    }
    return false;
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A press reaches the window it was typed in exactly once, before any control sees
        // it; the focused control then handles it as usual.
        if (watched->isWindowType()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F4 && ownsWindow(static_cast<QWindow *>(watched)))
                Form_KeyDown(key->key(), key->modifiers());
        } else if (watched == Doc) {
            // Tab types a tab into the text; Ctrl+Tab and Ctrl+Shift+Tab leave it, so that
            // the keyboard reaches the other controls.
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                key->modifiers().testFlag(Qt::ControlModifier)) {
                focusNextPrevChild(key->key() == Qt::Key_Tab);
                return true;
            }
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Files dropped anywhere on the window open; text dropped into the document stays the
        // text box's.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this &&
            dropFiles(event))
            return true;
        break;
    case QEvent::ShortcutOverride:
        // The text box claims Ctrl+X, Ctrl+C and Ctrl+V for itself: the window's commands
        // come first, wherever the focus is.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this &&
            isCommandShortcut(*static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::isCommandShortcut(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    return std::any_of(m_shortcutActions.begin(), m_shortcutActions.end(), [&](const QAction *a) {
        return a->isEnabled() && a->shortcut() == pressed;
    });
}
