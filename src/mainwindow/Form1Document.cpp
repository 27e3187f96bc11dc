/*
 * Handles the document side of the window: opening, saving and discarding text through
 * DocumentFile and the prompts, and tracking unsaved changes. That state lives in the window
 * title, which ends in a star after any edit and loses it through markClean after each successful
 * open, save or new document. Every replacement or drop of the document first passes
 * confirmDiscard, and saving without a file name becomes Save As.
 */
#include "mainwindow/Form1.h"

#include "app/ProgramName.h"
#include "i18n/TextLookup.h"
#include "mainwindow/DocumentFile.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextDocument>

namespace
{
const QString kModifiedTitle = ProgramName + u'*';
} // namespace

bool Form1::isModified() const
{
    // Doc_Change sets kModifiedTitle and markClean removes the star; no other flag records the
    // state.
    return windowTitle().endsWith(u'*');
}

void Form1::markClean()
{
    setWindowTitle(ProgramName);
}

void Form1::setStatusText(const QString &text)
{
    StatusBar1->showMessage(text);
}

QString Form1::documentText() const
{
    return DocumentFile::text(*Doc->document());
}

void Form1::setDocumentText(const QString &text)
{
    // Like the text box, an empty text on an empty document is no change.
    if (text.isEmpty() && Doc->document()->isEmpty())
        return;
    // setPlainText emits textChanged, so Doc_Change marks the document modified; callers that load
    // or clear call markClean afterwards.
    Doc->setPlainText(text);
}

void Form1::Doc_Change()
{
    showCharacterCount();
    setWindowTitle(kModifiedTitle);
}

void Form1::showCharacterCount()
{
    // Counted from the document's own structure: a keystroke costs the same in any length.
    const qint64 count = DocumentFile::characterCount(*Doc->document());
    // Every %s in the looked-up text becomes the count, e.g. 6 for the lines "ab" and "cd".
    QString message = GetLanguageString(QStringLiteral("StatusBar_CharCount"));
    message.replace(QStringLiteral("%s"), QString::number(count));
    setStatusText(message);
}

bool Form1::confirmDiscard()
{
    if (!isModified())
        return true;
    const auto answer = m_prompts.message(this, QMessageBox::Question, ProgramName,
                                          GetLanguageString(QStringLiteral("NewFile_save")),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return SaveFile(); // a cancelled or failed save keeps the document
    // Cancel, or closing the box any other way, gives false and keeps the document.
    return answer == QMessageBox::No;
}

void Form1::NewFile()
{
    if (!confirmDiscard())
        return;
    m_documentFileName.clear();
    setDocumentText(QString());
    markClean();
}

void Form1::OpenFile()
{
    if (!confirmDiscard())
        return;
    // The current file name is offered as the start; an empty path ends the command with the
    // document unchanged.
    const QString path = m_prompts.openFileName(this, m_fileFilter, m_documentFileName);
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor); // a large file takes seconds
    const DocumentFile::ReadResult read = DocumentFile::read(path);
    // Only Ok loads: unlike Form_Load, a missing file counts as a failure here and gets the
    // warning.
    if (read.status == DocumentFile::ReadStatus::Ok) {
        m_documentFileName = QFileInfo(path).absoluteFilePath();
        setDocumentText(read.text);
        markClean();
    }
    // The wait cursor goes before the warning, so the message box shows the normal cursor.
    QApplication::restoreOverrideCursor();
    if (read.status != DocumentFile::ReadStatus::Ok) {
        // The document and its file name stay as they were.
        m_prompts.message(this, QMessageBox::Warning, ProgramName,
                          GetLanguageString(QStringLiteral("OpenFile_failed")) +
                              QStringLiteral("\n\n") + QDir::toNativeSeparators(path),
                          QMessageBox::Ok);
    }
}

bool Form1::SaveFile()
{
    if (m_documentFileName.isEmpty())
        return SaveFileAs();
    if (!WriteTextToFile(m_documentFileName, documentText()))
        return false;
    markClean();
    return true;
}

bool Form1::SaveFileAs()
{
    const QString path = m_prompts.saveFileName(this, m_fileFilter, m_documentFileName);
    if (path.isEmpty())
        return false;
    if (!WriteTextToFile(path, documentText()))
        return false;
    // The new name is taken only after the write succeeded, so a failed Save As keeps the old
    // name.
    m_documentFileName = QFileInfo(path).absoluteFilePath();
    markClean();
    return true;
}

bool Form1::WriteTextToFile(const QString &fileName, const QString &text)
{
    // DocumentFile::write's own error text is not asked for; the warning names the path instead.
    if (DocumentFile::write(fileName, text))
        return true;
    m_prompts.message(this, QMessageBox::Warning, ProgramName,
                      GetLanguageString(QStringLiteral("SaveFile_failed")) +
                          QStringLiteral("\n\n") + QDir::toNativeSeparators(fileName),
                      QMessageBox::Ok);
    return false;
}
