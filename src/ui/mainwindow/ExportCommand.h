#pragma once

#include "export/SpeechExporter.h"
#include "mainwindow/MainWindowServices.h"
#include "mainwindow/OpenedSubtitles.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Document;
class ExportProgressDialog;
class QWidget;
class SpeakingSession;

// The main window's Export command: asks for the sound file and its format, renders the
// speech into it through SpeechExporter while the window stays usable, shows the progress
// window when it takes a while, and reports how it ended. It remembers the name it was last
// given for the next export's dialog, while the document keeps the file it had then. The file
// is tagged by the document; a document opened from a subtitle file is spoken at its cues.
// Export chapter by chapter writes a book's chapters into a file each.
class ExportCommand
{
public:
    // `window` owns the dialogs; `speak` speaks as the window's Speak command does (a
    // synchronous export records that speech), `speakRange` a stretch of the document (a
    // chapter); `showStatus` puts a text into the window's status bar, composed again when the
    // language changes; `subtitles` are those the document was opened from.
    ExportCommand(const MainWindowServices &services, Document &document, SpeakingSession &session,
                  const std::optional<OpenedSubtitles> &subtitles, QWidget &window,
                  std::function<void()> speak, std::function<void(qsizetype, qsizetype)> speakRange,
                  std::function<void(std::function<QString()>)> showStatus);

    // Runs one export to its end. While one runs, a second request brings its progress
    // window forward.
    void run();
    // Each chapter of the open book spoken straight into a file of its own, named after the
    // chosen one with its number and title ("book-002 Title.mp3"); text before the first
    // chapter into a file of its own. Stops at the first failure or Cancel.
    void runChapters();
    // Ends a running export, leaving no file.
    void cancel();
    // A synchronous export is speaking into its file: the window's speech waits for it.
    bool rendering() const;
    // The next export's dialog starts from the document's own file name.
    void forgetName() { m_lastExportName.clear(); }

private:
    QString text(const char *key) const;
    void showStatusText(const char *key);
    // One export to its end, the window usable meanwhile; `done` of `parts` place it among
    // several for the progress shown; `overruns` gets the cues that ran over.
    ExportOutcome render(const ExportOrder &order, int done = 0, int parts = 1,
                         std::vector<CueSchedule::Placed> *overruns = nullptr);
    void reportFailure(const ExportOutcome &outcome, const QString &path);
    // The name the save dialog starts from.
    QString suggestedName() const;
    // Brings a running export's progress forward; false when none runs.
    bool raiseRunning();
    // What the export writes besides the sound: tags named by the document, the subtitles
    // chosen in the program settings, and the cues of a subtitle document (none when its
    // paragraphs no longer match them).
    void prepare(ExportOrder &order) const;
    // The cues of `order` that ran over, for the status bar.
    void reportOverruns(const ExportOrder &order, const std::vector<CueSchedule::Placed> &over);

    const MainWindowServices &m_services;
    Document &m_document;
    SpeakingSession &m_session;
    const std::optional<OpenedSubtitles> &m_subtitles;
    QWidget &m_window;
    std::function<void()> m_speak;
    std::function<void(qsizetype, qsizetype)> m_speakRange;
    std::function<void(std::function<QString()>)> m_showStatus;
    QPointer<SpeechExporter> m_exporter;
    QPointer<ExportProgressDialog> m_progress;
    QString m_lastExportName;
    QString m_documentNameAtExport;
};
