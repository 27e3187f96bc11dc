/*
 * Holds the program settings dialog, the single-file export command and the export runner shared
 * with chapter export. mnuExport_Click asks for a target file and sound format and builds an
 * ExportOrder whose speak step is GoSpeak. It hands the order to runExport and then reports the
 * outcome. runExport keeps the exporter and its progress window on its own stack and points
 * m_exporter and m_exportProgress at them, so a second export request or CancelExport can reach
 * them while a nested event loop keeps the window usable. Those pointers are null again once
 * runExport returns, so at most one export is running at a time.
 */
#include "mainwindow/Form1.h"

#include "dialogs/ExportProgressDialog.h"
#include "dialogs/Form4.h"
#include "export/SpeechExporter.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace
{

// An export that ends sooner shows no progress.
constexpr int kProgressDelayMs = 500;

} // namespace

void Form1::mnuProgramSettings_Click()
{
    Form4 dialog(m_services.settings, m_services.texts, this);
    dialog.exec();
}

void Form1::mnuExport_Click()
{
    // One export at a time: a second request brings the running one's progress forward.
    if (m_exporter) {
        if (m_exportProgress) {
            m_exportProgress->show();
            m_exportProgress->raise();
            m_exportProgress->activateWindow();
        }
        return;
    }
    // The mode is read at each export.
    const bool synchronous = !m_services.settings.asyncExport();
    if (synchronous)
        m_services.prompts.message(this, Prompts::Information, ProgramName, text("ExportInfo"),
                                   Prompts::Ok);
    // The name last given to the export, unless the document has had a file dialog since.
    const bool keepExportName =
        !m_lastExportName.isEmpty() && m_document.fileName() == m_documentNameAtExport;
    const QString filter = SoundFileFilter(
        [this](const QString &key) { return m_services.texts.GetLanguageString(key); });
    int entry = 0;
    const QString path = m_services.prompts.saveFileNameAndType(
        this, filter, keepExportName ? m_lastExportName : m_document.fileName(), entry);
    if (path.isEmpty())
        return;
    // Both names are remembered together: the next export suggests this path only while the
    // document still has the file name it had now.
    m_lastExportName = path;
    m_documentNameAtExport = m_document.fileName();
    // The dialog's entry index is clamped into the format list, so an index of -1 picks the first
    // format and one past the end picks the last.
    const auto formats = SoundFormats();
    const SoundFormat chosen =
        formats[size_t(std::clamp(entry, 0, int(formats.size()) - 1))].format;

    ExportOrder order;
    order.synchronous = synchronous;
    order.target = path;
    order.format = ChosenSoundFormat(path, chosen);
    // The export records whatever GoSpeak speaks, so the selection checkboxes decide what ends up
    // in the file.
    order.speak = [this] { GoSpeak(); };

    const ExportOutcome outcome = runExport(order);
    switch (outcome.kind) {
    case ExportOutcome::Finished:
        if (synchronous)
            m_services.prompts.message(this, Prompts::Information, ProgramName,
                                       text("ExportFinished"), Prompts::Ok);
        else
            setStatusText(text("export_suceeded"));
        break;
    case ExportOutcome::Failed: {
        setStatusText(text("export_failed"));
        QString message =
            text("export_failure_msg") + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
        if (!outcome.reason.isEmpty())
            message += QStringLiteral("\n") + outcome.reason;
        m_services.prompts.message(this, Prompts::Warning, ProgramName, message, Prompts::Ok);
        break;
    }
    case ExportOutcome::Cancelled:
        break;
    }
}

ExportOutcome Form1::runExport(const ExportOrder &order, int done, int parts)
{
    SpeechExporter exporter(m_services.voice, m_services.voice2, m_session);
    ExportProgressDialog progress(m_services.texts, this);
    m_exporter = &exporter;
    m_exportProgress = &progress;
    QEventLoop wait;
    // Stays Cancelled unless the exporter's finished signal delivers another outcome.
    ExportOutcome outcome{ExportOutcome::Cancelled, {}};
    connect(&exporter, &SpeechExporter::finished, &wait, [&](const ExportOutcome &ended) {
        outcome = ended;
        wait.quit();
    });
    const auto showProgress = [&] {
        // Of all the parts; the time left only of the last part.
        const double fraction = (done + exporter.fraction()) / std::max(parts, 1);
        progress.showProgress(fraction,
                              done + 1 == parts ? exporter.timeLeftMs() : std::optional<qint64>());
    };
    connect(&exporter, &SpeechExporter::progressed, &progress, showProgress);
    connect(&progress, &ExportProgressDialog::cancelled, &exporter, &SpeechExporter::cancel);
    QTimer showLater;
    showLater.setSingleShot(true);
    connect(&showLater, &QTimer::timeout, &progress, [&] {
        if (!exporter.running())
            return;
        showProgress();
        progress.show();
    });
    // After the first part the window appears at once, so it does not vanish for half a second
    // between chapters.
    showLater.start(done > 0 ? 0 : kProgressDelayMs);

    // If the export ends inside start, running() is false and the loop is skipped; finished has
    // already set the outcome.
    exporter.start(order);
    // The window stays usable while the speech is rendered and written.
    if (exporter.running())
        wait.exec();
    // Left early because the program ends: nothing stays half-written.
    exporter.cancel();
    // Both point at objects on this stack that end with the return, so they are cleared first.
    m_exporter = nullptr;
    m_exportProgress = nullptr;
    progress.hide();
    return outcome;
}

// Does nothing when no export is running.
void Form1::CancelExport()
{
    if (m_exporter)
        m_exporter->cancel();
}
