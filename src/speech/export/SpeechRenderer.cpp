#include "export/SpeechRenderer.h"

#include "engine/private/SpeechChannel.h"
#include "engine/SpeechEngine.h"
#include "engine/SpeechText.h"
#include "engine/SpeechVoice.h"
#include "errors/ErrorNumbers.h"
#include "parallel/ParallelRenderer.h"
#include "parallel/SpeechRuns.h"
#include "subtitles/SpeechTimeline.h"

#include <chrono>
#include <vector>

namespace
{

// Samples taken at once; the engine is the bound on how far it runs ahead.
constexpr qint64 kBlock = 64 * 1024;
// Samples gathered before this thread is woken to take them.
constexpr qint64 kWakeBatch = 16 * 1024;

} // namespace

SpeechRenderer::SpeechRenderer(std::shared_ptr<SpeechEngine> engine) : m_engine(std::move(engine))
{
    m_channel = m_engine->openChannel([this] {
        // On the worker with the engine locked: only a note and a notify.
        {
            std::lock_guard lock(m_mutex);
            m_wake = true;
        }
        m_woken.notify_one();
    });
    m_engine->setWakeBatch(*m_channel, kWakeBatch);
}

SpeechRenderer::~SpeechRenderer()
{
    m_engine->closeChannel(m_channel);
}

void SpeechRenderer::setParallel(const QString &workerProgram, int jobs)
{
    m_workerProgram = workerProgram;
    m_jobs = jobs;
}

ErrorRecord SpeechRenderer::render(SpeechVoice &voice, const QString &text, const Sink &sink,
                                   const Progress &progress, const Cancelled &cancelled,
                                   ErrorRecord *warning, SpeechTimeline *timeline,
                                   qsizetype textOffset)
{
    m_processesUsed = 0;
    if (m_jobs > 0 && text.size() >= SpeechRuns::kParallelThreshold)
        return renderInRuns(voice, text, sink, progress, cancelled, warning, timeline, textOffset);
    return renderHere(voice, text, sink, progress, cancelled, warning, timeline, textOffset);
}

ErrorRecord SpeechRenderer::renderInRuns(SpeechVoice &voice, const QString &text, const Sink &sink,
                                         const Progress &progress, const Cancelled &cancelled,
                                         ErrorRecord *warning, SpeechTimeline *timeline,
                                         qsizetype textOffset)
{
    // The parent moves the runs' words by the samples and characters before them, so a
    // timeline gets the same words as from one process.
    const qint64 sampleBase = timeline ? timeline->samples() : 0;
    ParallelRenderer renderer(m_workerProgram, m_jobs);
    const ErrorRecord failure = renderer.render(
        voice, SpeechText::whole(text),
        [&sink, timeline](const int16_t *samples, qint64 count) {
            if (!sink(samples, count))
                return false;
            if (timeline)
                timeline->addSamples(samples, count);
            return true;
        },
        [&progress, timeline, sampleBase, textOffset](qint64 sample, qsizetype offset) {
            if (timeline)
                timeline->addWord(sampleBase + sample, textOffset + offset);
            if (progress)
                progress(offset);
        },
        cancelled, warning);
    m_processesUsed = renderer.processesUsed();
    return failure;
}

ErrorRecord SpeechRenderer::renderHere(SpeechVoice &voice, const QString &text, const Sink &sink,
                                       const Progress &progress, const Cancelled &cancelled,
                                       ErrorRecord *warning, SpeechTimeline *timeline,
                                       qsizetype textOffset)
{
    // The stream of a job counts its samples from 0.
    const qint64 sampleBase = timeline ? timeline->samples() : 0;
    auto job = voice.makeJob(SpeechText::whole(text));
    if (!job)
        return voice.lastError();
    ErrorRecord failure;
    m_engine->enqueue(*m_channel, std::move(job));
    std::vector<int16_t> block(static_cast<size_t>(kBlock));
    const auto takeFailures = [&] {
        for (const SpeechFailure &f : m_engine->takeFailures(*m_channel)) {
            if (f.error.Number == ErrorNumber::OutOfMemory && warning)
                *warning = f.error;
            else
                failure = f.error;
        }
    };
    for (;;) {
        if (cancelled && cancelled()) {
            failure.set(ErrorNumber::None, QStringLiteral("cancelled"));
            break;
        }
        // Asked before the read: a job that had ended by then has all its samples queued, so
        // an empty read after it is the end and not a worker that has yet to queue its last.
        const bool jobsLeft = m_engine->streamState(*m_channel).jobsLeft;
        const qint64 got =
            m_engine->read(*m_channel, reinterpret_cast<char *>(block.data()), kBlock * 2) / 2;
        if (got > 0) {
            if (!sink(block.data(), got)) {
                failure.set(ErrorNumber::FileAccess, QString());
                break;
            }
            const qint64 taken = m_engine->streamState(*m_channel).consumed;
            for (const WordMark &mark : m_engine->takeMarks(*m_channel, taken)) {
                if (timeline)
                    timeline->addWord(sampleBase + mark.sample, textOffset + mark.offset);
                if (progress)
                    progress(mark.offset);
            }
            if (timeline)
                timeline->addSamples(block.data(), got);
            continue;
        }
        takeFailures();
        if (failure.failed() || !jobsLeft)
            break;
        // Woken when samples come or the job ends; a cancel is looked at now and then.
        std::unique_lock lock(m_mutex);
        m_woken.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_wake; });
        m_wake = false;
    }
    // What is left of a failed or cancelled job goes; the next one starts a new stream.
    m_engine->stop(*m_channel);
    takeFailures();
    return failure;
}

std::optional<std::vector<int16_t>>
SpeechRenderer::renderToMemory(SpeechVoice &voice, const QString &text, ErrorRecord &failure)
{
    std::vector<int16_t> samples;
    failure = render(voice, text,
                     [&samples](const int16_t *s, qint64 n) {
                         samples.insert(samples.end(), s, s + n);
                         return true;
                     },
                     {}, {});
    if (failure.failed())
        return std::nullopt;
    return samples;
}
