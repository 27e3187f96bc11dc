#pragma once

#include "errors/ErrorRecord.h"

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SpeechEngine;
class SpeechTimeline;
class SpeechVoice;
struct SpeechChannel;

// Speech rendered on the calling thread, for a program without a window (no event loop, no
// sound output): the engine synthesizes on its worker while this thread hands the samples
// before on (to an encoder), so that the two run side by side.
class SpeechRenderer
{
public:
    // Takes samples; false when they could not be kept (the rendering ends there).
    using Sink = std::function<bool(const int16_t *samples, qint64 count)>;
    // The offset in the job's text of each word reached.
    using Progress = std::function<void(qsizetype offset)>;
    // Asked now and then: true ends the rendering.
    using Cancelled = std::function<bool()>;

    explicit SpeechRenderer(std::shared_ptr<SpeechEngine> engine);
    // Texts of SpeechRuns::kParallelThreshold characters and more are spoken in runs by up to
    // `jobs` processes of `workerProgram` at once (ParallelRenderer); the same for every
    // number of jobs. Shorter ones, and all without this, are spoken here.
    void setParallel(const QString &workerProgram, int jobs);
    ~SpeechRenderer();
    SpeechRenderer(const SpeechRenderer &) = delete;
    SpeechRenderer &operator=(const SpeechRenderer &) = delete;

    // Speaks `text` with `voice` into `sink`. The failure that ended it, if any: the voice's
    // or the engine's (the voice, the text), the sink's (number FileAccess, no description),
    // or a cancel (number 0). A failure of the pronunciation list, after which the text is
    // spoken as corrected so far, comes in `warning`. A `timeline` goes on with the sound and
    // its words, their offsets moved by `textOffset`.
    ErrorRecord render(SpeechVoice &voice, const QString &text, const Sink &sink,
                       const Progress &progress, const Cancelled &cancelled,
                       ErrorRecord *warning = nullptr, SpeechTimeline *timeline = nullptr,
                       qsizetype textOffset = 0);

    // The samples of `text`, all in memory (a cue's worth of speech); nothing, and `failure`,
    // when the voice or the engine failed.
    std::optional<std::vector<int16_t>> renderToMemory(SpeechVoice &voice, const QString &text,
                                                       ErrorRecord &failure);

    // The run processes the last render used, 0 when it was spoken here.
    int processesUsed() const { return m_processesUsed; }

private:
    ErrorRecord renderHere(SpeechVoice &voice, const QString &text, const Sink &sink,
                           const Progress &progress, const Cancelled &cancelled,
                           ErrorRecord *warning, SpeechTimeline *timeline, qsizetype textOffset);
    ErrorRecord renderInRuns(SpeechVoice &voice, const QString &text, const Sink &sink,
                             const Progress &progress, const Cancelled &cancelled,
                             ErrorRecord *warning, SpeechTimeline *timeline, qsizetype textOffset);

    std::shared_ptr<SpeechEngine> m_engine;
    QString m_workerProgram;
    int m_jobs = 0;
    int m_processesUsed = 0;
    std::shared_ptr<SpeechChannel> m_channel;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_wake = false;
};
