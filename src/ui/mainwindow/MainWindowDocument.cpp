#include "mainwindow/MainWindow.h"

#include "platform/Prompts.h"
#include "program/ProgramName.h"

#include "mainwindow/BookCommands.h"

#include <QDir>
#include <QFileInfo>

void MainWindow::onDocumentChanged()
{
    showCharacterCount();
}

void MainWindow::showCharacterCount()
{
    // Counted from the document's own structure: a keystroke costs the same in any length.
    showStatus([this] {
        QString message = text("StatusBar_CharCount");
        message.replace(QStringLiteral("%s"), QString::number(m_document.characterCount()));
        return message;
    });
}

bool MainWindow::confirmDiscard()
{
    if (!m_document.isModified())
        return true;
    const auto answer =
        m_services.prompts.message(this, Prompts::Question, ProgramName, text("NewFile_save"),
                                   Prompts::Yes | Prompts::No | Prompts::Cancel);
    if (answer == Prompts::Yes)
        return saveDocument(); // a cancelled or failed save keeps the document
    return answer == Prompts::No;
}

void MainWindow::reportFailure(const char *key, const QString &path)
{
    m_services.prompts.message(this, Prompts::Warning, ProgramName,
                               text(key) + QStringLiteral("\n\n") + QDir::toNativeSeparators(path),
                               Prompts::Ok);
}

void MainWindow::newDocument()
{
    if (confirmDiscard()) {
        m_books->cancel(); // a book still being read does not come after the new document
        m_document.clear();
        m_export.forgetName(); // the next export's dialog opens empty
    }
}

void MainWindow::openDocument()
{
    if (!confirmDiscard())
        return;
    const QString start =
        m_document.importedFrom().isEmpty() ? m_document.fileName() : m_document.importedFrom();
    const QString path = m_services.prompts.openFileName(this, m_openFilter, start);
    if (path.isEmpty() || openSubtitles(path))
        return;
    openFile(path);
}

bool MainWindow::saveDocument()
{
    if (m_document.fileName().isEmpty())
        return saveDocumentAs();
    return writeDocument(m_document.fileName());
}

bool MainWindow::saveDocumentAs()
{
    // A book's text is offered as a text file of the book's name beside it.
    QString suggestion = m_document.fileName();
    const QFileInfo book(m_document.importedFrom());
    if (suggestion.isEmpty() && !m_document.importedFrom().isEmpty())
        suggestion = book.absoluteDir().filePath(book.completeBaseName() + QStringLiteral(".txt"));
    const QString path = m_services.prompts.saveFileName(this, m_fileFilter, suggestion);
    return !path.isEmpty() && writeDocument(path);
}

bool MainWindow::writeDocument(const QString &fileName)
{
    // Never into the book the text was read from.
    const QString book = m_document.importedFrom();
    if (!book.isEmpty() && QFileInfo(fileName).exists() &&
        QFileInfo(fileName).canonicalFilePath() == QFileInfo(book).canonicalFilePath()) {
        reportFailure("SaveFile_book", fileName);
        return false;
    }
    const DocumentFile::Encoding before = m_document.encoding();
    if (m_document.save(fileName)) {
        // Only a Windows-1252 text that gained a character it lacks changes its encoding.
        if (m_document.encoding() != before)
            showStatusText("SaveFile_Utf8");
        return true;
    }
    reportFailure("SaveFile_failed", fileName);
    return false;
}
