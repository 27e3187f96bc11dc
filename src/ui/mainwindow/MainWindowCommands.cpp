/*
 * Runs the main window's edit and toolbar commands and opens the program folder. Copy, cut, paste
 * and delete all act on the editor's current cursor, and the last three change text only through
 * replaceSelection. A toolbar click is mapped to a menu action through the command table.
 */
#include "mainwindow/MainWindow.h"

#include "i18n/TextLookup.h"
#include "mainwindow/CommandTable.h"
#include "platform/Launcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

namespace
{
// With a selection, insertText replaces it, and with none it inserts at the caret. Setting the
// cursor back moves the editor's caret behind the new text.
void replaceSelection(QPlainTextEdit &doc, const QString &text)
{
    QTextCursor cursor = doc.textCursor();
    cursor.insertText(text);
    doc.setTextCursor(cursor);
}
} // namespace

void MainWindow::copy()
{
    // The clipboard takes this platform's line breaks.
    QGuiApplication::clipboard()->setText(
        DocumentFile::selectedText(m_editor->textCursor(), u"\n"));
}

void MainWindow::cut()
{
    // Copies before removing, so the clipboard holds the text first. Without a selection, nothing
    // is copied or removed.
    copy();
    replaceSelection(*m_editor, QString());
}

void MainWindow::paste()
{
    replaceSelection(*m_editor, QGuiApplication::clipboard()->text());
}

void MainWindow::deleteSelection()
{
    replaceSelection(*m_editor, QString());
}

void MainWindow::onToolbarButtonClicked(int index)
{
    // A button runs the command of its menu entry; separators run nothing.
    for (const Command &command : MainWindowCommands()) {
        // Only the first command whose slot matches is considered.
        if (command.toolbarSlot != index)
            continue;
        // A disabled action swallows the click, and the loop still ends.
        if (QAction *entry = action(command.name); entry->isEnabled())
            entry->trigger();
        return;
    }
}

void MainWindow::openProgramFolder()
{
    m_services.launcher.openUrl(QUrl::fromLocalFile(m_services.texts.programFolder().path()));
}
