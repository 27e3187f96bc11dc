#pragma once

#include "errors/ErrorRecord.h"
#include "parallel/RunMessages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class SpeechText;
class SpeechVoice;
struct SpeechJob;

// Speaks a long text in runs (SpeechRuns) on several run processes of the worker program at
// once and hands the sound on in the text's order, as if one process had spoken it: the
// samples of each run follow those of the one before, its words moved by the samples and
// characters before it. Runs later than the one being handed on are held up to a bound each;
// a process that runs further ahead waits until its run's turn comes.
class ParallelRenderer
{
public:
    using Sink = std::function<bool(const int16_t *samples, qint64 count)>;
    // A word begun at `sample` at `offset`, both counted from the start of the text.
    using Words = std::function<void(qint64 sample, qsizetype offset)>;
    using Cancelled = std::function<bool()>;

    // Samples a run ahead of the one being handed on may hold before its process waits.
    static constexpr qint64 kAheadSamples = 2 * 1024 * 1024;

    ParallelRenderer(QString workerProgram, int jobs);

    // The processors this process may run on.
    static int UsableCores();

    // Speaks `text` (taken as its parts come, until it is complete) with the voice, values and
    // pronunciation list of `voice`. The failure that ended it, if any: the voice's, a run
    // process's (it could not start, failed or ended; the others are ended then), the sink's
    // (number FileAccess, no description) or a cancel (number 0). The first failure of the
    // pronunciation list comes in `warning`.
    ErrorRecord render(SpeechVoice &voice, const std::shared_ptr<SpeechText> &text,
                       const Sink &sink, const Words &words, const Cancelled &cancelled,
                       ErrorRecord *warning = nullptr);
    // The same for a job the engine was handed: its text, voice, values and list.
    ErrorRecord render(const SpeechJob &job, const Sink &sink, const Words &words,
                       const Cancelled &cancelled, ErrorRecord *warning = nullptr);

    // The most run processes that ran at once in the last render.
    int processesUsed() const { return m_processesUsed; }
    // The most bytes of sound the last render held for runs not yet handed on.
    qint64 mostHeld() const { return m_mostHeld; }

private:
    QString m_program;
    int m_jobs;
    int m_processesUsed = 0;
    qint64 m_mostHeld = 0;
};
