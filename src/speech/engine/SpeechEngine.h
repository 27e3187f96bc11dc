#pragma once

#include "errors/ErrorRecord.h"

#include <QByteArray>
#include <QString>

#include <espeak-ng/speak_lib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class PronunciationList;
class SpeechText;
class SpeechTimeline;
class SoundFileWriter;

// One voice of the catalogue: an eSpeak NG language voice in a male or female rendition.
struct VoiceInfo {
    QString name;
    QByteArray espeakName; // identifier plus variant, for espeak_SetVoiceByName
    QByteArray language;   // eSpeak language tag
    qint32 gender = 0;     // 2 male, 1 female
    qint32 languageId = 0; // Windows LCID
};

// What one speak hands to the engine: the text and the control's values at that moment.
struct SpeechJob {
    std::shared_ptr<SpeechText> text;
    QByteArray voice;
    int rate = 175;
    int pitch = 50;
    int gain = 4096;                         // on the samples, 4096 = unity
    std::shared_ptr<SoundFileWriter> writer; // null: the sound device
    // A file job's words and silences as written, for subtitles (worker only until it ends).
    std::shared_ptr<SpeechTimeline> timeline;
    // Rewrites each piece before it is spoken; word positions stay those of `text`.
    std::shared_ptr<const PronunciationList> pronunciation;
    qint32 speak = 0;                // the control's number of this speak
    size_t part = 0;                 // next piece starts in this part of the text...
    qsizetype position = 0;          // ...here (under the engine's mutex)
    bool correctionReported = false; // worker only
    std::uint64_t generation = 0;
};

// A word reached in a device stream: sample index from the start of the stream, the word's
// UTF-16 offset in its job's text and the job's speak number.
struct WordMark {
    qint64 sample;
    qint32 offset;
    qint32 speak;
};

// Speech that failed in the background: the speak it belongs to and why.
struct SpeechFailure {
    qint32 speak;
    ErrorRecord error;
};

// Samples of a device stream as synthesized, and the gain they are read with.
struct SoundChunk {
    std::vector<int16_t> samples;
    int gain = 4096;
};

// Where the sound of one piece of a device job lies in the stream: the piece's text (a part
// of the job's text, from `start` to `end`) and its samples (`endSample` -1 while it is being
// synthesized).
struct PieceRecord {
    std::shared_ptr<SpeechJob> job;
    size_t part = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    qint64 startSample = 0;
    qint64 endSample = -1;
};

// The engine-side state of one speech control. Guarded by the engine's mutex.
struct SpeechChannel {
    std::deque<std::shared_ptr<SpeechJob>> jobs;
    std::uint64_t generation = 0;
    bool paused = false;
    bool inWorker = false;

    // Device stream: samples synthesized but not yet read by the sink, counted from the last
    // reset; `starved` when the sink found it empty and waits for a wake-up.
    std::deque<SoundChunk> chunks;
    size_t headIndex = 0;
    qint64 written = 0;
    qint64 consumed = 0;
    std::deque<WordMark> marks;
    // The pieces whose sound the sink has not all taken, in stream order.
    std::deque<PieceRecord> pieces;
    bool retunePending = false;
    bool starved = true;
    // Samples ahead of a starved sink before it is woken: a sink that only hands the samples
    // on takes them in batches rather than one wake-up per chunk of the synthesis.
    qint64 wakeBatch = 0;

    // The last failure, for Busy(), and every failure, for the control's signal.
    ErrorRecord asyncError;
    std::deque<SpeechFailure> failures;
    // Called with the mutex held, from any thread: data arrived for a starved sink, a job
    // ended or failed. Must only post.
    std::function<void()> wake;
};

// The process-wide eSpeak NG engine: owns the library on one worker thread, keeps the voice
// catalogue, and synthesizes the jobs of every channel piece by piece.
class SpeechEngine
{
public:
    SpeechEngine();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

    // The instance the controls share unless one is handed in.
    static std::shared_ptr<SpeechEngine> shared();

    bool ready() const { return m_sampleRate > 0; }
    QString initError() const { return m_initError; }
    int sampleRate() const { return m_sampleRate; }
    const std::vector<VoiceInfo> &voices() const { return m_voices; }

    std::shared_ptr<SpeechChannel> openChannel(std::function<void()> wake);
    // Stops the channel and forgets it; its wake function is never called again.
    void closeChannel(const std::shared_ptr<SpeechChannel> &channel);

    void enqueue(SpeechChannel &channel, std::shared_ptr<SpeechJob> job);
    // Drops every job of the channel and its device stream; returns once the worker has let go
    // of the channel, with any WAV file closed.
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

    // Sink side (GUI thread).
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
    ErrorRecord takeAsyncError(SpeechChannel &channel);
    std::vector<SpeechFailure> takeFailures(SpeechChannel &channel);
    void reportError(SpeechChannel &channel, qint32 speak, qint32 number,
                     const QString &description);

    // How far a device job synthesizes ahead of the sink.
    void setAheadLimit(qint64 samples);
    // A starved sink of `channel` is woken once this many samples are ahead (or its job ended),
    // at most half the ahead limit, where the synthesis stops.
    void setWakeBatch(SpeechChannel &channel, qint64 samples);

private:
    struct Run;
    static int callback(short *wav, int count, espeak_EVENT *events);

    void workerMain();
    bool initialize();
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
    std::shared_ptr<SpeechChannel> pickLocked(std::shared_ptr<SpeechJob> &job);
    void synthesizePiece(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job,
                         const Step &step);
    // Where a retune may cut the stream: a sample and the text position speech goes on from.
    struct Cut {
        qint64 sample;
        std::shared_ptr<SpeechJob> job;
        size_t part;
        qsizetype position;
    };
    static std::optional<Cut> findCutLocked(SpeechChannel &channel);
    void cutLocked(SpeechChannel &channel, const Cut &cut);
    int onAudio(Run &run, short *wav, int count, espeak_EVENT *events);
    // The offset in the job's text of the word an event reports; -1 for an event of no word.
    static qsizetype wordOffset(const Run &run, const espeak_EVENT &event);
    void finishJobLocked(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job);
    enum class JobState { Ready, WaitingForText, Done };
    static JobState stateOf(const SpeechJob &job);
    static void reportLocked(SpeechChannel &channel, qint32 speak, qint32 number,
                             const QString &description);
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

    int m_sampleRate = 0;
    QString m_initError;
    std::vector<VoiceInfo> m_voices;
    std::vector<int16_t> m_scratch;
    std::thread m_worker;
};
