#pragma once

#include "export/PartialFile.h"
#include "export/SoundFileTransfer.h"
#include "export/SoundFormat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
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

    // How often the rendering is looked at.
    void setPollInterval(int ms) { m_poll.setInterval(ms); }

Q_SIGNALS:
    void progressed();
    void finished(const ExportOutcome &outcome);

private:
    enum class Step { Idle, Rendering, WaitingForVoice2, Transferring };

    void poll();
    void pollRendering();
    void pollVoice2();
    void pollTransfer();
    void renderingEnded();
    void startTransfer(const QString &source, bool convert);
    void restoreVoices();
    void stopWorker();
    void end(ExportOutcome::Kind kind, const QString &reason = {});
    double renderFraction(const QString &path, SoundFormat expected) const;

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

    // Shares of the whole: waiting or rendering, then copying or converting.
    double m_firstWeight = 0;
    double m_secondWeight = 0;
    double m_firstFraction = 0;

    std::unique_ptr<TransferProgress> m_transfer;
    std::thread m_worker;
    std::atomic<bool> m_workerDone{false};
    bool m_workerOk = false;
    QString m_workerError;
    std::mutex m_workerMutex;
};
