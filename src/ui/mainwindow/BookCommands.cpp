#include "mainwindow/BookCommands.h"

#include "books/BookFormat.h"
#include "dialogs/ChapterDialog.h"
#include "dialogs/ImportProgressDialog.h"
#include "document/Document.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>

namespace
{

// An import that ends sooner shows no progress.
constexpr int kProgressDelayMs = 500;

// The local files of a drop; nothing for a drop of text or of web addresses.
QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

BookCommands::BookCommands(const MainWindowServices &services, Document &document, QWidget &window,
                           QPlainTextEdit &editor, std::function<bool()> confirmDiscard,
                           std::function<void(std::function<QString()>)> showStatus)
    : QObject(&window), m_services(services), m_document(document), m_window(window),
      m_editor(editor), m_confirmDiscard(std::move(confirmDiscard)),
      m_showStatus(std::move(showStatus)), m_progressTimer(new QTimer(this))
{
    connect(&m_import, &BookImportJob::finished, this, &BookCommands::imported);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (!m_progress || !m_import.running())
            return;
        m_progress->showProgress(m_import.permille());
        if (!m_progress->isVisible() && m_clock.elapsed() >= kProgressDelayMs)
            m_progress->show();
    });
    // A file dropped anywhere on the window opens.
    m_window.setAcceptDrops(true);
    qApp->installEventFilter(this);
}

QString BookCommands::text(const char *key) const
{
    return m_services.texts.GetLanguageString(QString::fromLatin1(key));
}

QString BookCommands::openFilter() const
{
    QStringList all;
    QString kinds;
    for (const BookFormatInfo &format : BookFormats()) {
        all << format.patterns;
        kinds += text(format.languageKey) + QStringLiteral(" (") + format.patterns.join(u' ') +
                 QStringLiteral(")|") + format.patterns.join(u';') + u'|';
    }
    return text("alldocuments") + QStringLiteral(" (") + all.join(u' ') + QStringLiteral(")|") +
           all.join(u';') + u'|' + kinds + text("allfiles") + QStringLiteral(" (*.*)|*.*");
}

void BookCommands::open(const QString &path)
{
    if (DetectBookFormat(path) == BookFormat::Text) {
        m_import.cancel(); // a book still being read does not come after this text
        QApplication::setOverrideCursor(Qt::WaitCursor); // a large file takes seconds
        const DocumentFile::ReadResult read = m_document.load(path, false);
        QApplication::restoreOverrideCursor();
        // A failure keeps the document and its file name as they were.
        if (read.status != DocumentFile::ReadStatus::Ok)
            m_services.prompts.message(&m_window, Prompts::Warning, ProgramName,
                                       text("OpenFile_failed") + QStringLiteral("\n\n") +
                                           QDir::toNativeSeparators(path),
                                       Prompts::Ok);
        return;
    }
    // The text stays as it is, and cannot be changed, until the book is read.
    m_editor.setReadOnly(true);
    m_import.start(path);
    delete m_progress;
    m_progress = new ImportProgressDialog(path, m_services.texts, &m_window);
    connect(m_progress, &ImportProgressDialog::cancelled, &m_import, &BookImportJob::cancel);
    m_clock.start();
    m_progressTimer->start();
}

void BookCommands::imported(const QString &path, const ImportResult &result)
{
    m_progressTimer->stop();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    m_editor.setReadOnly(false);
    if (result.error.failure == ImportFailure::Cancelled) {
        m_showStatus([this] { return text(TextOf(ImportFailure::Cancelled).languageKey); });
        return;
    }
    if (result.error.failed()) {
        // The document stays as it was.
        QString message = text(TextOf(result.error.failure).languageKey) + QStringLiteral("\n\n") +
                          QDir::toNativeSeparators(path);
        if (!result.error.detail.isEmpty())
            message += QStringLiteral("\n(") + result.error.detail + u')';
        m_services.prompts.message(&m_window, Prompts::Warning, ProgramName, message, Prompts::Ok);
        return;
    }
    m_document.importBook(result.book, path);
}

bool BookCommands::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &m_window)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = droppedFiles(drop->mimeData());
    if (files.isEmpty())
        return false; // text dropped into the document is the text box's
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The first file, once the drop is over: the question about the changes may come.
        QTimer::singleShot(0, this, [this, file = files.first()] {
            if (m_confirmDiscard())
                open(file);
        });
    }
    return true;
}

void BookCommands::goToChapter()
{
    const QList<Chapter> chapters = m_document.chapters();
    if (chapters.isEmpty())
        return;
    ChapterDialog dialog(chapters, m_editor.textCursor().position(), m_services.texts, &m_window);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0)
        return;
    QTextCursor at = m_editor.textCursor();
    at.setPosition(int(chapters[dialog.chosen()].position));
    // From the end, the text box scrolls back only as far as the caret: the chapter's first
    // line stands at its top, where the reading starts.
    m_editor.moveCursor(QTextCursor::End);
    m_editor.setTextCursor(at);
    m_editor.setFocus();
}
