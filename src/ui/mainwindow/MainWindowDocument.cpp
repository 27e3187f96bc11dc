#include "mainwindow/MainWindow.h"

#include "platform/Prompts.h"
#include "program/ProgramName.h"

#include <QApplication>
#include <QDir>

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
        m_document.clear();
        m_export.forgetName(); // the next export's dialog opens empty
    }
}

void MainWindow::openDocument()
{
    if (!confirmDiscard())
        return;
    const QString path = m_services.prompts.openFileName(this, m_fileFilter, m_document.fileName());
    if (path.isEmpty() || openSubtitles(path))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor); // a large file takes seconds
    const DocumentFile::ReadResult read = m_document.load(path, false);
    QApplication::restoreOverrideCursor();
    // A failure keeps the document and its file name as they were.
    if (read.status != DocumentFile::ReadStatus::Ok)
        reportFailure("OpenFile_failed", path);
}

bool MainWindow::saveDocument()
{
    if (m_document.fileName().isEmpty())
        return saveDocumentAs();
    return writeDocument(m_document.fileName());
}

bool MainWindow::saveDocumentAs()
{
    const QString path = m_services.prompts.saveFileName(this, m_fileFilter, m_document.fileName());
    return !path.isEmpty() && writeDocument(path);
}

bool MainWindow::writeDocument(const QString &fileName)
{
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
