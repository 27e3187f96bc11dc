#include "mainwindow/ExportCommand.h"

#include "books/ChapterFiles.h"
#include "dialogs/ExportProgressDialog.h"
#include "document/Document.h"
#include "export/SpeechExporter.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace
{

// An export that ends sooner shows no progress.
constexpr int kProgressDelayMs = 500;

} // namespace

ExportCommand::ExportCommand(const MainWindowServices &services, Document &document,
                             SpeakingSession &session, QWidget &window, std::function<void()> speak,
                             std::function<void(qsizetype, qsizetype)> speakRange,
                             std::function<void(const QString &)> showStatus)
    : m_services(services), m_document(document), m_session(session), m_window(window),
      m_speak(std::move(speak)), m_speakRange(std::move(speakRange)),
      m_showStatus(std::move(showStatus))
{
}

QString ExportCommand::text(const char *key) const
{
    return m_services.texts.GetLanguageString(QString::fromLatin1(key));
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
        &m_window, filter, keepExportName ? m_lastExportName : m_document.fileName(), entry);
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

    const ExportOutcome outcome = render(order);
    switch (outcome.kind) {
    case ExportOutcome::Finished:
        if (synchronous)
            m_services.prompts.message(&m_window, Prompts::Information, ProgramName,
                                       text("ExportFinished"), Prompts::Ok);
        else
            m_showStatus(text("export_suceeded"));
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
    m_showStatus(text("export_failed"));
    QString message =
        text("export_failure_msg") + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    if (!outcome.reason.isEmpty())
        message += QStringLiteral("\n") + outcome.reason;
    m_services.prompts.message(&m_window, Prompts::Warning, ProgramName, message, Prompts::Ok);
}

ExportOutcome ExportCommand::render(const ExportOrder &order, int done, int parts)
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
    const QFileInfo book(m_document.importedFrom());
    const QString suggestion = m_document.importedFrom().isEmpty()
                                   ? m_document.fileName()
                                   : book.absoluteDir().filePath(book.completeBaseName());
    const QString path =
        m_services.prompts.saveFileNameAndType(&m_window, filter, suggestion, entry);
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
        const ExportOutcome outcome = render(order, written, int(stretches.size()));
        if (outcome.kind == ExportOutcome::Cancelled)
            return;
        if (outcome.kind == ExportOutcome::Failed)
            return reportFailure(outcome, order.target);
        ++written;
    }
    QString done = this->text("ExportChapters_done");
    m_showStatus(done.replace(QStringLiteral("%1"), QString::number(written)));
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
