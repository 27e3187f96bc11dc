#include "mainwindow/Form1.h"

#include "books/BookFormat.h"
#include "books/ChapterFiles.h"
#include "dialogs/ChapterDialog.h"
#include "dialogs/ExportProgressDialog.h"
#include "dialogs/ImportProgressDialog.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "text/LanguageNames.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace
{

// An import that ends sooner shows no progress.
constexpr int kImportProgressDelayMs = 500;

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

QString Form1::openFilter() const
{
    // "All readable documents" first, then one entry per kind, then every file.
    QStringList all;
    QString kinds;
    for (const BookFormatInfo &format : BookFormats()) {
        const QString patterns = format.patterns.join(u' ');
        all << format.patterns;
        kinds += text(format.languageKey) + QStringLiteral(" (") + patterns + QStringLiteral(")|") +
                 format.patterns.join(u';') + u'|';
    }
    return text("alldocuments") + QStringLiteral(" (") + all.join(u' ') + QStringLiteral(")|") +
           all.join(u';') + u'|' + kinds + text("allfiles") + QStringLiteral(" (*.*)|*.*");
}

void Form1::OpenDocument(const QString &path)
{
    if (DetectBookFormat(path) == BookFormat::Text) {
        m_import.cancel(); // a book still being read does not come after this text
        QApplication::setOverrideCursor(Qt::WaitCursor); // a large file takes seconds
        const DocumentFile::ReadResult read = m_document.load(path, false);
        QApplication::restoreOverrideCursor();
        // A failure keeps the document and its file name as they were.
        if (read.status != DocumentFile::ReadStatus::Ok)
            reportFailure("OpenFile_failed", path);
        return;
    }
    // The text stays as it is, and cannot be changed, until the book is read.
    Doc->setReadOnly(true);
    m_import.start(path);
    delete m_importProgress;
    m_importProgress = new ImportProgressDialog(path, m_services.texts, this);
    connect(m_importProgress, &ImportProgressDialog::cancelled, &m_import, &BookImportJob::cancel);
    m_importClock.start();
    m_importTimer->start();
}

void Form1::setUpBooks()
{
    connect(&m_import, &BookImportJob::finished, this, &Form1::bookImported);
    m_importTimer = new QTimer(this);
    m_importTimer->setInterval(100);
    connect(m_importTimer, &QTimer::timeout, this, [this] {
        if (!m_importProgress || !m_import.running())
            return;
        m_importProgress->showProgress(m_import.permille());
        if (!m_importProgress->isVisible() && m_importClock.elapsed() >= kImportProgressDelayMs)
            m_importProgress->show();
    });
    connect(&m_document, &Document::replaced, this, &Form1::showBook);
    setAcceptDrops(true); // a file dropped anywhere on the window opens
    // Until a book with chapters is open.
    action("mnuGoToChapter")->setEnabled(false);
    action("mnuExportChapters")->setEnabled(false);
}

void Form1::bookImported(const QString &path, const ImportResult &result)
{
    m_importTimer->stop();
    if (m_importProgress) {
        m_importProgress->hide();
        m_importProgress->deleteLater();
    }
    Doc->setReadOnly(false);
    if (result.error.failure == ImportFailure::Cancelled) {
        setStatusText(text(TextOf(ImportFailure::Cancelled).languageKey));
        return;
    }
    if (result.error.failed()) {
        // The document stays as it was.
        QString message = text(TextOf(result.error.failure).languageKey) + QStringLiteral("\n\n") +
                          QDir::toNativeSeparators(path);
        if (!result.error.detail.isEmpty())
            message += QStringLiteral("\n(") + result.error.detail + u')';
        m_services.prompts.message(this, Prompts::Warning, ProgramName, message, Prompts::Ok);
        return;
    }
    m_document.importBook(result.book, path);
    m_lastExportName.clear();
}

void Form1::showBook()
{
    showModified(m_document.isModified());
    const QString language = m_document.bookLanguage();
    lblBookLanguage->setVisible(!language.isEmpty());
    if (!language.isEmpty()) {
        QString shown = text("StatusBar_BookLanguage");
        shown.replace(QStringLiteral("%s"),
                      LanguageNameOfTag(m_services.texts.programFolder(),
                                        m_services.texts.CurrentLanguage(), language));
        lblBookLanguage->setText(shown);
    }
    // The book's voices come first; the voice chosen stays chosen.
    m_voices.SetBookLanguage(language);
    const QString chosen = Combo2->currentText();
    const QSignalBlocker quiet(Combo2);
    Combo2->clear();
    Combo2->addItems(m_voices.Names(Combo1->currentIndex()));
    Combo2->setCurrentIndex(std::max(0, Combo2->findText(chosen, Qt::MatchExactly)));
    const bool chapters = !m_document.chapters().isEmpty();
    action("mnuGoToChapter")->setEnabled(chapters);
    action("mnuExportChapters")->setEnabled(chapters);
}

bool Form1::dropFiles(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = droppedFiles(drop->mimeData());
    if (files.isEmpty())
        return false; // text dropped into the document is the text box's
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        // The first file; dropped while asking would lose nothing either.
        QTimer::singleShot(0, this, [this, file = files.first()] {
            if (confirmDiscard())
                OpenDocument(file);
        });
    }
    return true;
}

void Form1::mnuGoToChapter_Click()
{
    const QList<Chapter> chapters = m_document.chapters();
    if (chapters.isEmpty())
        return;
    ChapterDialog dialog(chapters, Doc->textCursor().position(), m_services.texts, this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() < 0)
        return;
    QTextCursor at = Doc->textCursor();
    at.setPosition(int(chapters[dialog.chosen()].position));
    // The chapter's heading at the top of the text box, where the reading starts: from the
    // end, the text box scrolls back only as far as the caret.
    Doc->moveCursor(QTextCursor::End);
    Doc->setTextCursor(at);
    Doc->setFocus();
}

void Form1::mnuExportChapters_Click()
{
    if (m_exporter) {
        mnuExport_Click(); // brings the running one's progress forward
        return;
    }
    const QList<Chapter> chapters = m_document.chapters();
    if (chapters.isEmpty())
        return;
    const QString filter = SoundFileFilter(
        [this](const QString &key) { return m_services.texts.GetLanguageString(key); });
    int entry = 0;
    const QString book = m_document.importedFrom();
    const QString suggestion =
        book.isEmpty() ? m_document.fileName()
                       : QFileInfo(book).absoluteDir().filePath(QFileInfo(book).completeBaseName());
    const QString path = m_services.prompts.saveFileNameAndType(this, filter, suggestion, entry);
    if (path.isEmpty())
        return;
    const auto formats = SoundFormats();
    const SoundFormat chosen =
        formats[size_t(std::clamp(entry, 0, int(formats.size()) - 1))].format;

    // Positions count one character between paragraphs, as the text box does.
    const QString text = DocumentFile::text(*m_document.textDocument(), u"\n");
    const QList<ChapterStretch> stretches = ChapterStretches(text, chapters);
    int written = 0;
    for (const ChapterStretch &stretch : stretches) {
        ExportOrder order;
        order.synchronous = true; // each chapter is spoken straight into its file
        order.target = ChapterFileName(path, written + 1, stretch.title);
        order.format = ChosenSoundFormat(order.target, chosen);
        order.speak = [this, stretch] { speakRange(stretch.start, stretch.end); };
        const ExportOutcome outcome = runExport(order, written, int(stretches.size()));
        if (outcome.kind == ExportOutcome::Cancelled)
            return;
        if (outcome.kind == ExportOutcome::Failed) {
            setStatusText(this->text("export_failed"));
            QString message = this->text("export_failure_msg") + QStringLiteral("\n\n") +
                              QDir::toNativeSeparators(order.target);
            if (!outcome.reason.isEmpty())
                message += QStringLiteral("\n") + outcome.reason;
            m_services.prompts.message(this, Prompts::Warning, ProgramName, message, Prompts::Ok);
            return;
        }
        ++written;
    }
    QString done = this->text("ExportChapters_done");
    setStatusText(done.replace(QStringLiteral("%1"), QString::number(written)));
}
