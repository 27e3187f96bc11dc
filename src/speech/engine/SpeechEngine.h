#pragma once

#include "errors/ErrorRecord.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class SoundFileWriter;
struct SpeechChannel;
struct SpeechFailure;
struct SpeechJob;
struct SpokenWord;
struct StreamCut;
struct WordMark;

// One voice of the catalogue: an eSpeak NG language voice in a male or female rendition.
struct VoiceInfo {
    QString name;
    QByteArray espeakName; // identifier plus variant, as the library loads it
    QByteArray language;   // eSpeak language tag
    qint32 gender = 0;     // 2 male, 1 female
    qint32 languageId = 0; // Windows LCID
};

// A timed part of a device speak (a cue) that ran into the next one: the speak, the part's
// place in the text's timing, and by how much.
struct CueOverrun {
    qint32 speak = 0;
    qint32 cue = 0;
    qint64 overMs = 0;
};

// The speech library's version, and the folder of its data (empty until an engine started).
struct SpeechLibraryInfo {
    QString version;
    QString dataFolder;
};

// The process-wide eSpeak NG engine: starts the library on one worker thread, keeps the voice
// catalogue, and synthesizes the jobs of every channel piece by piece, round robin. The
// channels, their jobs and their device streams belong to the speech library
// (engine/private/); the controls and the renderer use them.
class SpeechEngine
{
public:
    SpeechEngine();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

    // The instance the controls share unless one is handed in.
    static std::shared_ptr<SpeechEngine> shared();
    static SpeechLibraryInfo libraryInfo();

    bool ready() const { return m_sampleRate > 0; }
    QString initError() const { return m_initError; }
    int sampleRate() const { return m_sampleRate; }
    const std::vector<VoiceInfo> &voices() const { return m_voices; }

    std::shared_ptr<SpeechChannel> openChannel(std::function<void()> wake);
    // Stops the channel and forgets it; its wake function is never called again.
    void closeChannel(const std::shared_ptr<SpeechChannel> &channel);

    void enqueue(SpeechChannel &channel, std::shared_ptr<SpeechJob> job);
    // Drops every job of the channel and its device stream; returns once the worker has let go
    // of the channel, with any sound file closed.
    void stop(SpeechChannel &channel);
    void setPaused(SpeechChannel &channel, bool paused);
    // The device speech queued on `channel` goes on with these values: the gain from the next
    // sample the sink takes, rate and pitch from the first sentence whose sound it has not
    // begun to take (what was synthesized beyond is dropped and synthesized again).
    void retune(SpeechChannel &channel, int rate, int pitch, int gain);

    // Queues `job` behind the channel's last job when that one writes into `path` and is not
    // finished, so the file goes on; false (and nothing queued) otherwise.
    bool enqueueToOpenFile(SpeechChannel &channel, std::shared_ptr<SpeechJob> &job,
                           const QString &path);

    // Sink side: the sound output's own thread, or the thread a renderer runs on.
    qint64 read(SpeechChannel &channel, char *data, qint64 maxBytes);
    struct StreamState {
        bool jobsLeft;
        qint64 written;
        qint64 consumed;
    };
    StreamState streamState(SpeechChannel &channel);
    // The first mark not yet taken.
    std::optional<WordMark> nextMark(SpeechChannel &channel);
    // Marks up to `played` (exclusive), removed from the channel.
    std::vector<WordMark> takeMarks(SpeechChannel &channel, qint64 played);
    // The last failure that ended a speak numbered `firstSpeak` or later (none: an empty
    // record); it stays until a later one replaces it.
    ErrorRecord endingFailure(SpeechChannel &channel, qint32 firstSpeak);
    std::vector<SpeechFailure> takeFailures(SpeechChannel &channel);
    // The timed parts that ran over since the last call.
    std::vector<CueOverrun> takeOverruns(SpeechChannel &channel);
    // A failure of speak `speak`; `ending` when the speak ends with it (otherwise it is only
    // told, and the speech goes on).
    void reportError(SpeechChannel &channel, qint32 speak, qint32 number,
                     const QString &description, bool ending = true);

    // A file job of a long text (SpeechRuns::kParallelThreshold characters and more) is spoken
    // by up to `jobs` run processes of `workerProgram` on a thread of its own, while the worker
    // goes on with the other channels; none (an empty program) speaks it here. Set before
    // the first speak.
    void setRunProcesses(const QString &workerProgram, int jobs);

    // How far a device job synthesizes ahead of the sink.
    void setAheadLimit(qint64 samples);
    // A starved sink of `channel` is woken once this many samples are ahead (or its job ended),
    // at most half the ahead limit, where the synthesis stops.
    void setWakeBatch(SpeechChannel &channel, qint64 samples);

private:
    struct Run;
    struct CueRun;
    // What the worker takes from a job under the lock: where its next piece starts and the
    // values it is spoken with.
    struct Step {
        size_t part = 0;
        qsizetype position = 0;
        std::uint64_t generation = 0;
        int rate = 175;
        int pitch = 50;
        int gain = 4096;
    };
    enum class JobState { Ready, WaitingForText, Done };

    // The worker (SpeechWorker.cpp).
    void workerMain();
    void initialize();
    std::shared_ptr<SpeechChannel> pickLocked(std::shared_ptr<SpeechJob> &job);
    static JobState stateOf(const SpeechJob &job);
    // A job that ended, and its file where that ends with it: the worker closes it outside
    // the lock, so that an encoder's last flush does not hold up the sound thread.
    struct Ending {
        bool ended = false;
        std::shared_ptr<SoundFileWriter> file;
    };
    // Speaks the piece of `job` that `step` names.
    Ending synthesizePiece(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job,
                           const Step &step);
    bool onSound(Run &run, const int16_t *wav, int count, const std::vector<SpokenWord> &words);
    // A timed device job at the start of one of its timed parts: the part's place in the
    // timing, and where it ends in the job's current part.
    struct DueCue {
        size_t cue = 0;
        qsizetype end = 0;
    };
    static std::optional<DueCue> dueCueLocked(SpeechJob &job);
    // Silence up to the cue's time, as far as the ahead limit lets; true when more is due.
    bool silenceBeforeCueLocked(SpeechChannel &channel, SpeechJob &job, const DueCue &due);
    // Speaks a whole timed part into memory, faster when it would run into the next, and
    // appends it to the device stream where it is due.
    Ending speakCue(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job, const Step &step,
                    const DueCue &due);
    Ending finishJobLocked(SpeechChannel &channel);

    // File jobs in run processes (SpeechFileRuns.cpp).
    // Whether the job at its start is one for the run processes; a file job whose text is
    // still coming waits until it is long enough or complete.
    bool inRunsLocked(const SpeechJob &job) const;
    bool waitsForRunsLocked(const SpeechJob &job) const;
    void startRunsLocked(const std::shared_ptr<SpeechChannel> &channel,
                         const std::shared_ptr<SpeechJob> &job);
    void speakInRuns(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job,
                     std::uint64_t generation, const QString &program, int jobs);
    // Joins the channel's run thread once it has ended.
    static void reapRunsLocked(SpeechChannel &channel);

    // The jobs (SpeechEngine.cpp).
    // The jobs whose sound a cut dropped go again from where it began, before those not begun.
    static void requeueLocked(SpeechChannel &channel, const StreamCut &cut);
    static void reportLocked(SpeechChannel &channel, qint32 speak, qint32 number,
                             const QString &description, bool ending);
    // A failing pronunciation list, reported once a job without ending it.
    static void reportCorrectionLocked(SpeechChannel &channel, SpeechJob &job,
                                       const ErrorRecord &error);
    void dropJobsLocked(SpeechChannel &channel,
                        std::vector<std::shared_ptr<SoundFileWriter>> &writers);

    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_channelReleased;
    std::vector<std::shared_ptr<SpeechChannel>> m_channels;
    size_t m_nextChannel = 0;
    bool m_quit = false;
    qint64 m_aheadLimit = 0;
    qint64 m_lowWater = 0;
    bool m_waitingForText = false; // a job waits for the rest of its text
    QString m_runProgram;
    int m_runJobs = 0;

    int m_sampleRate = 0;
    QString m_initError;
    std::vector<VoiceInfo> m_voices;
    std::vector<int16_t> m_scratch;
    std::thread m_worker;
};
