#pragma once

#include "books/BookImportJob.h"
#include "mainwindow/MainWindowServices.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Document;
class ImportProgressDialog;
class QPlainTextEdit;
class QTimer;
class QWidget;

// The main window's documents of every kind: opens a text file as the document and any other
// (EPUB, PDF, …) into a new text on a thread of its own, the text box read-only meanwhile and
// the progress window with Cancel after half a second; a failure or a cancel keeps the
// document as it was. Opens a file dropped anywhere on the window. Go to chapter.
class BookCommands : public QObject
{
public:
    // `confirmDiscard` asks before the document is replaced (false: keep it); `showStatus` puts
    // a text into the window's status bar, composed again when the language changes.
    BookCommands(const MainWindowServices &services, Document &document, QWidget &window,
                 QPlainTextEdit &editor, std::function<bool()> confirmDiscard,
                 std::function<void(std::function<QString()>)> showStatus);

    // Any kind of document; the caller has asked about the document's changes.
    void open(const QString &path);
    // Stops a book being read: it will not replace the document.
    void cancel() { m_import.cancel(); }
    BookImportJob &importJob() { return m_import; }
    // "All readable documents" first, then each kind, then all files, in the open dialog's form.
    QString openFilter() const;
    // Lists the chapters and puts the caret at the one chosen, its first line at the top.
    void goToChapter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void imported(const QString &path, const ImportResult &result);
    QString text(const char *key) const;

    const MainWindowServices &m_services;
    Document &m_document;
    QWidget &m_window;
    QPlainTextEdit &m_editor;
    std::function<bool()> m_confirmDiscard;
    std::function<void(std::function<QString()>)> m_showStatus;
    BookImportJob m_import;
    QPointer<ImportProgressDialog> m_progress;
    QTimer *m_progressTimer;
    QElapsedTimer m_clock;
};
