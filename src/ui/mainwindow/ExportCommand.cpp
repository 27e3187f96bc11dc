#include "mainwindow/ExportCommand.h"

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
                             std::function<void(std::function<QString()>)> showStatus)
    : m_services(services), m_document(document), m_session(session), m_subtitles(subtitles),
      m_window(window), m_speak(std::move(speak)), m_showStatus(std::move(showStatus))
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

void ExportCommand::run()
{
    // One export at a time: a second request brings the running one's progress forward.
    if (m_exporter) {
        if (m_progress) {
            m_progress->show();
            m_progress->raise();
            m_progress->activateWindow();
        }
        return;
    }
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
    prepare(order);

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
        progress.showProgress(exporter.fraction(), exporter.timeLeftMs());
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
    showLater.start(kProgressDelayMs);

    exporter.start(order);
    // The window stays usable while the speech is rendered and written.
    if (exporter.running())
        wait.exec();
    // Left early because the program ends: nothing stays half-written.
    exporter.cancel();
    m_exporter = nullptr;
    m_progress = nullptr;
    progress.hide();

    switch (outcome.kind) {
    case ExportOutcome::Finished:
        if (synchronous)
            m_services.prompts.message(&m_window, Prompts::Information, ProgramName,
                                       text("ExportFinished"), Prompts::Ok);
        else
            showStatusText("export_suceeded");
        reportOverruns(order, exporter);
        break;
    case ExportOutcome::Failed: {
        showStatusText("export_failed");
        QString message =
            text("export_failure_msg") + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
        if (!outcome.reason.isEmpty())
            message += QStringLiteral("\n") + outcome.reason;
        m_services.prompts.message(&m_window, Prompts::Warning, ProgramName, message, Prompts::Ok);
        break;
    }
    case ExportOutcome::Cancelled:
        break;
    }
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
    // Named by its file, else by its first line.
    const QString file = m_subtitles ? m_subtitles->path : m_document.fileName();
    if (!file.isEmpty()) {
        order.tags.title = QFileInfo(file).completeBaseName();
    } else {
        const QString text = m_document.text();
        order.tags.title = text.left(text.indexOf(u'\r')).simplified().left(kLongestTitle);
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

void ExportCommand::reportOverruns(const ExportOrder &order, const SpeechExporter &exporter)
{
    if (m_subtitles && order.cues.empty())
        showStatusText("Subtitles_mismatch");
    std::vector<QStringList> over; // each cue's line, start and seconds over
    for (const CueSchedule::Placed &placed : exporter.overruns()) {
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
