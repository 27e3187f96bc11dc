#pragma once

#include "engine/SpeechControl.h"
#include "export/PartialFile.h"
#include "export/SoundFileTransfer.h"
#include "export/SoundFormat.h"
#include "export/SoundTags.h"
#include "export/SpokenChapters.h"
#include "subtitles/CueSchedule.h"
#include "subtitles/Subtitles.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SpeakingSession;
class SpeechControl;

// What the user asked for: the mode, the file and its format.
struct ExportOrder {
    // Asynchronous: the temporary file of the last Speak is copied or converted. Synchronous:
    // `voice` renders the document into the file, through `speak`, the window's Speak.
    bool synchronous = false;
    QString target;
    SoundFormat format = SoundFormat::Wav;
    std::function<void()> speak;
    // Written into the file; the language and the comment from the voice that rendered it
    // when left empty.
    SoundTags tags;
    // A book's chapters, marked in the file where the format keeps marks: each at the first
    // word of it spoken (the rendering's words and the document's places of its speak).
    std::vector<DocumentChapter> chapters;
    // Subtitles beside the file, from the words of the speech as it was rendered.
    std::optional<SubtitleFormat> subtitles;
    // A document of subtitles: in either mode its cues are spoken by `voice`, each at its
    // time, into the file. `cuesFrom` is their file, which the subtitles written never replace.
    std::vector<SubtitleCue> cues;
    QString cuesFrom;
};

struct ExportOutcome {
    enum Kind { Finished, Failed, Cancelled };
    Kind kind = Finished;
    QString reason; // why it failed, in the system's words
};

// One export at a time, from the order to the file in its place. Waits for the rendering on
// the event loop (the window stays usable), copies and converts on a thread of its own, and
// writes into a file beside the target that replaces it only when whole: a failed or
// cancelled export leaves no file and an existing one as it was.
class SpeechExporter : public QObject
{
    Q_OBJECT
public:
    SpeechExporter(SpeechControl &voice, SpeechControl &voice2, SpeakingSession &session,
                   QObject *parent = nullptr);
    ~SpeechExporter() override;

    // Returns at once; finished() follows, also for an export that fails at its first step.
    void start(const ExportOrder &order);
    // Ends the export now: the rendering is stopped, the unfinished file removed.
    void cancel();
    bool running() const { return m_step != Step::Idle; }
    // A synchronous export has the first control render into its file: another speak on it
    // would go into the file too.
    bool rendering() const { return m_step == Step::Rendering; }

    // Of the whole export, 0 to 1, and the time it may still take.
    double fraction() const;
    std::optional<qint64> timeLeftMs() const;
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    // The cues of the last export of a subtitle document that ran into the next.
    std::vector<CueSchedule::Placed> overruns() const;

    // How often the rendering is looked at.
    void setPollInterval(int ms) { m_poll.setInterval(ms); }

Q_SIGNALS:
    void progressed();
    void finished(const ExportOutcome &outcome);

private:
    enum class Step { Idle, Rendering, WaitingForVoice2, Transferring, Scheduling };

    void poll();
    void pollRendering();
    void pollVoice2();
    void pollTransfer();
    void renderingEnded();
    void startTransfer(const QString &source, bool convert);
    // The cues of the order, each at its time, into the output on the worker.
    void startSchedule();
    void pollSchedule();
    void restoreVoices();
    void stopWorker();
    // Joins the ended worker; its outcome, and its message in `error`.
    bool takeWorkerResult(QString &error);
    void end(ExportOutcome::Kind kind, const QString &reason = {});
    double renderFraction(const QString &path, SoundFormat expected) const;
    // Tags `file`, puts it in the target's place and writes the subtitles beside it.
    bool complete(PartialFile &file, QString &error);
    bool writeSubtitles(QString &error);

    SpeechControl &m_voice;
    SpeechControl &m_voice2;
    SpeakingSession &m_session;
    QTimer m_poll;
    QElapsedTimer m_clock;

    Step m_step = Step::Idle;
    ExportOrder m_order;
    PartialFile m_rendered; // what the synchronous rendering writes
    PartialFile m_output;   // what replaces the target
    bool m_pausedVoice2 = false;
    FileSpeech m_speech; // what the rendering that is exported was

    // Shares of the whole: waiting or rendering, then copying or converting.
    double m_firstWeight = 0;
    double m_secondWeight = 0;
    double m_firstFraction = 0;

    std::unique_ptr<TransferProgress> m_transfer;
    std::thread m_worker;
    std::atomic<bool> m_workerDone{false};
    bool m_workerOk = false;
    QString m_workerError;
    mutable std::mutex m_workerMutex;
    std::atomic<size_t> m_cuesDone{0};
    std::vector<SubtitleCue> m_spokenCues; // as the schedule placed them
    std::vector<CueSchedule::Placed> m_overruns;
};
