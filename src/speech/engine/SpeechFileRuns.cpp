// A file job of a long text spoken by run processes, on a thread of its own: the engine's
// worker goes on with the other channels meanwhile (the device speech of the other control).
#include "engine/private/SampleGain.h"
#include "engine/private/SpeechChannel.h"
#include "engine/SpeechEngine.h"
#include "engine/SpeechText.h"
#include "errors/ErrorNumbers.h"
#include "export/SoundFileWriter.h"
#include "parallel/ParallelRenderer.h"
#include "parallel/SpeechRuns.h"
#include "subtitles/SpeechTimeline.h"

#include <algorithm>
#include <vector>

namespace
{
// Samples written between flushes: the file grows on disk as the export's progress reads it.
constexpr qint64 kFlushEvery = 64 * 1024;
} // namespace

void SpeechEngine::setRunProcesses(const QString &workerProgram, int jobs)
{
    std::lock_guard lock(m_mutex);
    m_runProgram = workerProgram;
    m_runJobs = workerProgram.isEmpty() ? 0 : std::max(jobs, 1);
}

bool SpeechEngine::inRunsLocked(const SpeechJob &job) const
{
    return m_runJobs > 0 && job.writer && job.part == 0 && job.position == 0 &&
           job.text->size() >= SpeechRuns::kParallelThreshold;
}

bool SpeechEngine::waitsForRunsLocked(const SpeechJob &job) const
{
    return m_runJobs > 0 && job.writer && job.part == 0 && job.position == 0 &&
           !job.text->complete() && job.text->size() < SpeechRuns::kParallelThreshold;
}

void SpeechEngine::reapRunsLocked(SpeechChannel &channel)
{
    // The thread has let go of the engine when it cleared inRuns: it only returns now.
    if (!channel.inRuns && channel.runs.joinable())
        channel.runs.join();
}

void SpeechEngine::startRunsLocked(const std::shared_ptr<SpeechChannel> &channel,
                                   const std::shared_ptr<SpeechJob> &job)
{
    reapRunsLocked(*channel);
    channel->inRuns = true;
    channel->runs = std::thread(&SpeechEngine::speakInRuns, this, std::ref(*channel), job,
                                channel->generation, m_runProgram, m_runJobs);
}

void SpeechEngine::speakInRuns(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job,
                               std::uint64_t generation, const QString &program, int jobs)
{
    // The run processes speak at unity; the gain goes on here as the worker puts it on, so
    // that the timeline keeps the speech's own level.
    SpeechJob values;
    {
        std::lock_guard lock(m_mutex);
        values = *job;
    }
    const int gain = values.gain;
    values.gain = kUnityGain;
    SoundFileWriter &writer = *job->writer;
    SpeechTimeline *timeline = job->timeline.get();
    const qint64 timelineBase = timeline ? timeline->samples() : 0;
    std::vector<int16_t> scratch;
    qint64 unflushed = 0;
    ErrorRecord warning;
    bool warned = false;

    const auto current = [&] { return generation == channel.generation && !m_quit; };
    const auto sink = [&](const int16_t *samples, qint64 count) {
        {
            // A stop ends the rendering here too, not only between the renderer's rounds,
            // which may hand on a whole run's held sound at once.
            std::lock_guard lock(m_mutex);
            if (!current())
                return false;
            if (warning.failed() && !warned) {
                warned = true;
                reportCorrectionLocked(channel, *job, warning);
            }
        }
        if (timeline)
            timeline->addSamples(samples, count);
        const int16_t *out = samples;
        if (gain != kUnityGain) {
            scratch.resize(size_t(count));
            ApplyGain(samples, scratch.data(), count, gain);
            out = scratch.data();
        }
        if (!writer.write(out, count))
            return false;
        unflushed += count;
        if (unflushed >= kFlushEvery) {
            unflushed = 0;
            return writer.flush();
        }
        return true;
    };
    const auto words = [&](qint64 sample, qsizetype offset) {
        if (timeline)
            timeline->addWord(timelineBase + sample, offset);
    };
    const auto cancelled = [&] {
        std::lock_guard lock(m_mutex);
        return !current();
    };
    ParallelRenderer renderer(program, jobs);
    ErrorRecord failure = renderer.render(values, sink, words, cancelled, &warning);
    if (!failure.failed() && !writer.flush())
        failure.set(ErrorNumber::FileAccess, QString());
    if (failure.Number == ErrorNumber::FileAccess && failure.Description.isEmpty())
        failure.Description = QStringLiteral("The sound file %1 could not be written: %2")
                                  .arg(writer.path(), writer.errorString());

    std::unique_lock lock(m_mutex);
    Ending ending;
    if (current()) {
        if (warning.failed() && !warned)
            reportCorrectionLocked(channel, *job, warning);
        if (!failure.failed()) {
            ending = finishJobLocked(channel);
        } else {
            // A failed job ends, and with it every job that would go on in the same file.
            reportLocked(channel, job->speak, failure.Number, failure.Description, true);
            channel.jobs.pop_front();
            while (!channel.jobs.empty() && channel.jobs.front()->writer == job->writer)
                channel.jobs.pop_front();
            ending = {true, job->writer};
        }
    }
    // Stopped: stop() closes the file once this has let go.
    if (ending.file) {
        // Still busy for stop() and Busy() until the file is whole.
        lock.unlock();
        ending.file->finish();
        lock.lock();
    }
    channel.inRuns = false;
    if (ending.ended && channel.wake)
        channel.wake();
    m_channelReleased.notify_all();
    m_workAvailable.notify_all();
}
