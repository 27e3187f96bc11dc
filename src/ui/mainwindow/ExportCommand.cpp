#include "mainwindow/ExportCommand.h"

#include "books/ChapterFiles.h"
#include "dialogs/ExportProgressDialog.h"
#include "document/Document.h"
#include "export/SpeechExporter.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"
#include "subtitles/SubtitleReader.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace
{

// An export that ends sooner shows no progress.
constexpr int kProgressDelayMs = 500;
// A title taken from the text is cut here.
constexpr qsizetype kLongestTitle = 80;

} // namespace

ExportCommand::ExportCommand(const MainWindowServices &services, Document &document,
                             SpeakingSession &session,
                             const std::optional<OpenedSubtitles> &subtitles, QWidget &window,
                             std::function<void()> speak,
                             std::function<void(qsizetype, qsizetype)> speakRange,
                             std::function<void(std::function<QString()>)> showStatus)
    : m_services(services), m_document(document), m_session(session), m_subtitles(subtitles),
      m_window(window), m_speak(std::move(speak)), m_speakRange(std::move(speakRange)),
      m_showStatus(std::move(showStatus))
{
}

QString ExportCommand::text(const char *key) const
{
    return m_services.texts.GetLanguageString(QString::fromLatin1(key));
}

void ExportCommand::showStatusText(const char *key)
{
    m_showStatus([this, key] { return text(key); });
}

QString ExportCommand::suggestedName() const
{
    if (!m_document.fileName().isEmpty() || m_document.importedFrom().isEmpty())
        return m_document.fileName();
    // A book's text has no file: its speech goes beside the book, under the book's name.
    const QFileInfo book(m_document.importedFrom());
    return book.absoluteDir().filePath(book.completeBaseName());
}

bool ExportCommand::raiseRunning()
{
    if (!m_exporter)
        return false;
    if (m_progress) {
        m_progress->show();
        m_progress->raise();
        m_progress->activateWindow();
    }
    return true;
}

void ExportCommand::run()
{
    // One export at a time: a second request brings the running one's progress forward.
    if (raiseRunning())
        return;
    // The mode is read at each export.
    const bool synchronous = !m_services.settings.asyncExport();
    if (synchronous)
        m_services.prompts.message(&m_window, Prompts::Information, ProgramName, text("ExportInfo"),
                                   Prompts::Ok);
    // The name last given to the export, unless the document has had a file dialog since.
    const bool keepExportName =
        !m_lastExportName.isEmpty() && m_document.fileName() == m_documentNameAtExport;
    const QString filter = SoundFileFilter(
        [this](const QString &key) { return m_services.texts.GetLanguageString(key); });
    int entry = 0;
    const QString path = m_services.prompts.saveFileNameAndType(
        &m_window, filter, keepExportName ? m_lastExportName : suggestedName(), entry);
    if (path.isEmpty())
        return;
    m_lastExportName = path;
    m_documentNameAtExport = m_document.fileName();
    const auto formats = SoundFormats();
    const SoundFormat chosen =
        formats[size_t(std::clamp(entry, 0, int(formats.size()) - 1))].format;

    ExportOrder order;
    order.synchronous = synchronous;
    order.target = path;
    order.format = ChosenSoundFormat(path, chosen);
    order.speak = m_speak;
    prepare(order);

    std::vector<CueSchedule::Placed> overruns;
    const ExportOutcome outcome = render(order, 0, 1, &overruns);
    switch (outcome.kind) {
    case ExportOutcome::Finished:
        if (synchronous)
            m_services.prompts.message(&m_window, Prompts::Information, ProgramName,
                                       text("ExportFinished"), Prompts::Ok);
        else
            showStatusText("export_suceeded");
        reportOverruns(order, overruns);
        // A book's chapters could not be marked: say how to keep them.
        if (!order.chapters.empty() && !SoundFormatKeepsChapters(order.format))
            showStatusText("ExportChapterMarks_wav");
        break;
    case ExportOutcome::Failed:
        reportFailure(outcome, path);
        break;
    case ExportOutcome::Cancelled:
        break;
    }
}

void ExportCommand::reportFailure(const ExportOutcome &outcome, const QString &path)
{
    showStatusText("export_failed");
    QString message =
        text("export_failure_msg") + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    if (!outcome.reason.isEmpty())
        message += QStringLiteral("\n") + outcome.reason;
    m_services.prompts.message(&m_window, Prompts::Warning, ProgramName, message, Prompts::Ok);
}

ExportOutcome ExportCommand::render(const ExportOrder &order, int done, int parts,
                                    std::vector<CueSchedule::Placed> *overruns)
{
    SpeechExporter exporter(m_services.voice, m_services.voice2, m_session);
    ExportProgressDialog progress(m_services.texts, &m_window);
    m_exporter = &exporter;
    m_progress = &progress;
    QEventLoop wait;
    ExportOutcome outcome{ExportOutcome::Cancelled, {}};
    QObject::connect(&exporter, &SpeechExporter::finished, &wait, [&](const ExportOutcome &ended) {
        outcome = ended;
        wait.quit();
    });
    const auto showProgress = [&] {
        // Of all the parts; the time left only in the last one.
        progress.showProgress((done + exporter.fraction()) / std::max(parts, 1),
                              done + 1 == parts ? exporter.timeLeftMs() : std::nullopt);
    };
    QObject::connect(&exporter, &SpeechExporter::progressed, &progress, showProgress);
    QObject::connect(&progress, &ExportProgressDialog::cancelled, &exporter,
                     &SpeechExporter::cancel);
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, &progress, [&] {
        if (!exporter.running())
            return;
        showProgress();
        progress.show();
    });
    showLater.start(done > 0 ? 0 : kProgressDelayMs);

    exporter.start(order);
    // The window stays usable while the speech is rendered and written.
    if (exporter.running())
        wait.exec();
    // Left early because the program ends: nothing stays half-written.
    exporter.cancel();
    m_exporter = nullptr;
    m_progress = nullptr;
    progress.hide();
    if (overruns)
        *overruns = exporter.overruns();
    return outcome;
}

void ExportCommand::runChapters()
{
    if (raiseRunning())
        return;
    const QList<Chapter> chapters = m_document.chapters();
    if (chapters.isEmpty())
        return;
    const QString filter = SoundFileFilter(
        [this](const QString &key) { return m_services.texts.GetLanguageString(key); });
    int entry = 0;
    const QString path =
        m_services.prompts.saveFileNameAndType(&m_window, filter, suggestedName(), entry);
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
        order.synchronous = true; // each chapter spoken straight into its file
        order.target = ChapterFileName(path, written + 1, stretch.title);
        order.format = ChosenSoundFormat(order.target, chosen);
        order.speak = [this, stretch] { m_speakRange(stretch.start, stretch.end); };
        prepare(order);
        // The book is the album, each file its chapter, numbered; no marks in a chapter.
        if (order.tags.album.isEmpty())
            order.tags.album = order.tags.title;
        if (!stretch.title.isEmpty())
            order.tags.title = stretch.title;
        order.tags.track = written + 1;
        order.tags.trackTotal = int(stretches.size());
        order.chapters.clear();
        const ExportOutcome outcome = render(order, written, int(stretches.size()));
        if (outcome.kind == ExportOutcome::Cancelled)
            return;
        if (outcome.kind == ExportOutcome::Failed)
            return reportFailure(outcome, order.target);
        ++written;
    }
    m_showStatus([this, written] {
        return this->text("ExportChapters_done")
            .replace(QStringLiteral("%1"), QString::number(written));
    });
}

bool ExportCommand::rendering() const
{
    return m_exporter && m_exporter->rendering();
}

void ExportCommand::cancel()
{
    if (m_exporter)
        m_exporter->cancel();
}

void ExportCommand::prepare(ExportOrder &order) const
{
    order.subtitles = m_services.settings.exportSubtitles();
    // Named by its file (a book's own file when the text has none yet), else by its first
    // line; a book by its title.
    QString file = m_subtitles ? m_subtitles->path : m_document.fileName();
    if (file.isEmpty())
        file = m_document.importedFrom();
    if (!m_document.bookTitle().isEmpty()) {
        order.tags.title = m_document.bookTitle();
    } else if (!file.isEmpty()) {
        order.tags.title = QFileInfo(file).completeBaseName();
    } else {
        const QString text = m_document.text();
        order.tags.title = text.left(text.indexOf(u'\r')).simplified().left(kLongestTitle);
    }
    // A book names its author and itself; its language is that of the text, else the voice's
    // is.
    if (!m_document.importedFrom().isEmpty()) {
        order.tags.artist = m_document.bookAuthor();
        order.tags.album = m_document.bookTitle();
        order.tags.language = m_document.bookLanguage().toLower().replace(u'_', u'-');
    }
    // Its chapters marked in the one file.
    const QList<Chapter> chapters = m_document.chapters();
    if (!chapters.isEmpty()) {
        const QString text = DocumentFile::text(*m_document.textDocument(), u"\n");
        for (const ChapterStretch &stretch : ChapterStretches(text, chapters))
            order.chapters.push_back(
                {stretch.start, stretch.title.isEmpty() ? order.tags.title : stretch.title});
    }
    if (!m_subtitles)
        return;
    // The cues as the document has them now: corrected texts are spoken, as long as each cue
    // still has its paragraph.
    const auto paragraphs = SubtitleReader::documentParagraphs(m_document.text());
    if (paragraphs.size() != m_subtitles->cues.size())
        return; // spoken as a text; the status bar says why
    order.cues = m_subtitles->cues;
    order.cuesFrom = m_subtitles->path;
    for (size_t i = 0; i < paragraphs.size(); ++i)
        order.cues[i].text = paragraphs[i];
}

void ExportCommand::reportOverruns(const ExportOrder &order,
                                   const std::vector<CueSchedule::Placed> &overruns)
{
    if (m_subtitles && order.cues.empty())
        showStatusText("Subtitles_mismatch");
    std::vector<QStringList> over; // each cue's line, start and seconds over
    for (const CueSchedule::Placed &placed : overruns) {
        const SubtitleCue &cue = order.cues[placed.cue];
        over.push_back({QString::number(cue.line), SubtitleTime(SubtitleFormat::Srt, cue.startMs),
                        QString::number(double(placed.overMs) / 1000, 'f', 2)});
    }
    if (over.empty())
        return;
    m_showStatus([this, over] {
        QStringList cues;
        for (const QStringList &values : over)
            cues << FillPlaceholders(text("Subtitles_ranOverCue"), values);
        return text("Subtitles_ranOver") + u' ' + cues.join(QStringLiteral("; "));
    });
}
