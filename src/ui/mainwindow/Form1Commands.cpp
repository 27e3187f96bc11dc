#include "mainwindow/Form1.h"

#include "i18n/TextLookup.h"
#include "mainwindow/CommandTable.h"
#include "platform/Launcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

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
    QGuiApplication::clipboard()->setText(DocumentFile::selectedText(Doc->textCursor()));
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

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees F4 before the focused control does, which then handles it as usual.
    // A key the control leaves alone travels on to its parents: that is the same press.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 && widget->window() == this) {
            const bool travelling =
                event == m_lastF4 && m_lastF4Receiver && widget->isAncestorOf(m_lastF4Receiver);
            m_lastF4 = event;
            m_lastF4Receiver = widget;
            if (!travelling)
                Form_KeyDown(key->key(), key->modifiers());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
