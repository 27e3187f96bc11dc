/*
 * Runs one worker thread that synthesizes for every open channel; each channel's queue, stream,
 * flags and failure lists are guarded by m_mutex. Controls queue jobs and wake the worker through
 * m_workAvailable, and the sound output pulls samples with read(). Stop, retune and shutdown raise
 * a channel's generation so that work already in flight under the old number is dropped. They then
 * wait on m_channelReleased until neither the worker nor run processes hold the channel. Sound
 * file writers are finished only after the lock is released.
 */
#include "engine/SpeechEngine.h"

#include "engine/private/EspeakLibrary.h"
#include "engine/private/SpeechChannel.h"
#include "engine/SpeechText.h"
#include "export/SoundFileWriter.h"

#include <algorithm>
#include <future>

// The function-local mutex makes the first caller create the engine and every later caller share
// it, up to program exit.
std::shared_ptr<SpeechEngine> SpeechEngine::shared()
{
    // The engine the program's controls share.
    static std::mutex mutex;
    static std::shared_ptr<SpeechEngine> engine;
    std::lock_guard lock(mutex);
    if (!engine)
        engine = std::make_shared<SpeechEngine>();
    return engine;
}

SpeechLibraryInfo SpeechEngine::libraryInfo()
{
    return EspeakLibrary::instance().info();
}

// Blocks until the worker has run initialize(), so m_sampleRate is known here. The promise is
// captured by reference, which holds only because the constructor waits on it. The ahead limit is
// eight seconds of samples: at the 22050 Hz fallback, that is 176,400.
SpeechEngine::SpeechEngine()
{
    std::promise<void> started;
    auto done = started.get_future();
    m_worker = std::thread([this, &started] {
        initialize();
        started.set_value();
        workerMain();
    });
    done.wait();
    setAheadLimit(qint64(m_sampleRate > 0 ? m_sampleRate : 22050) * 8);
}

// Quit and a new generation tell the worker to abandon its work. Clearing wake keeps any control
// from being called back. Run processes are waited for per channel before jobs are dropped, and
// writers are closed outside the lock.
SpeechEngine::~SpeechEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (auto &channel : m_channels) {
            ++channel->generation;
            channel->wake = nullptr;
        }
    }
    m_workAvailable.notify_all();
    m_worker.join();
    std::vector<std::shared_ptr<SoundFileWriter>> writers;
    std::unique_lock lock(m_mutex);
    for (auto &channel : m_channels) {
        // Run processes see the quit and end.
        m_channelReleased.wait(lock, [&] { return !channel->inRuns; });
        reapRunsLocked(*channel);
        dropJobsLocked(*channel, writers);
    }
    lock.unlock();
    for (auto &writer : writers)
        writer->finish();
}

std::shared_ptr<SpeechChannel> SpeechEngine::openChannel(std::function<void()> wake)
{
    auto channel = std::make_shared<SpeechChannel>();
    channel->wake = std::move(wake);
    std::lock_guard lock(m_mutex);
    m_channels.push_back(channel);
    return channel;
}

// Wake is cleared before stop, so the control is not called back while or after its channel stops.
void SpeechEngine::closeChannel(const std::shared_ptr<SpeechChannel> &channel)
{
    {
        std::lock_guard lock(m_mutex);
        channel->wake = nullptr;
    }
    stop(*channel);
    std::lock_guard lock(m_mutex);
    m_channels.erase(std::remove(m_channels.begin(), m_channels.end(), channel), m_channels.end());
}

// Stamps the job with the channel's current generation and rewinds it to the start, so a job
// queued again starts over.
void SpeechEngine::enqueue(SpeechChannel &channel, std::shared_ptr<SpeechJob> job)
{
    {
        std::lock_guard lock(m_mutex);
        job->generation = channel.generation;
        job->part = 0;
        job->position = 0;
        channel.jobs.push_back(std::move(job));
    }
    m_workAvailable.notify_all();
}

// Several jobs can share one writer through enqueueToOpenFile, so each writer is collected once
// and finished once. Clearing the stream throws away samples not yet heard.
void SpeechEngine::dropJobsLocked(SpeechChannel &channel,
                                  std::vector<std::shared_ptr<SoundFileWriter>> &writers)
{
    for (auto &job : channel.jobs) {
        if (job->writer && std::find(writers.begin(), writers.end(), job->writer) == writers.end())
            writers.push_back(job->writer);
    }
    channel.jobs.clear();
    channel.stream.clear();
}

void SpeechEngine::stop(SpeechChannel &channel)
{
    std::vector<std::shared_ptr<SoundFileWriter>> writers;
    {
        std::unique_lock lock(m_mutex);
        ++channel.generation;
        channel.paused = false;
        dropJobsLocked(channel, writers);
        channel.overruns.clear();
        // Waits until neither the worker nor a run process holds the channel, so nothing writes to
        // a writer after it is finished below.
        m_channelReleased.wait(lock, [&] { return !channel.inWorker && !channel.inRuns; });
        reapRunsLocked(channel);
    }
    // The worker has let go: closing here leaves the header right for what was rendered.
    for (auto &writer : writers)
        writer->finish();
}

void SpeechEngine::setPaused(SpeechChannel &channel, bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        channel.paused = paused;
    }
    // Wakes the worker so that it sees the new pause state.
    m_workAvailable.notify_all();
}

// Gain goes to the stream at once. Jobs writing to a file are left as they were handed over. If
// only the gain changed, it returns without cutting the stream or waking the worker.
void SpeechEngine::retune(SpeechChannel &channel, int rate, int pitch, int gain)
{
    {
        std::lock_guard lock(m_mutex);
        channel.stream.setGain(gain);
        bool changed = false;
        for (auto &job : channel.jobs) {
            if (job->writer)
                continue;
            changed = changed || job->rate != rate || job->pitch != pitch;
            job->rate = rate;
            job->pitch = pitch;
            job->gain = gain;
        }
        // Jobs that are all synthesized may still be heard.
        for (const PieceRecord &piece : channel.stream.pieces()) {
            changed = changed || piece.job->rate != rate || piece.job->pitch != pitch;
            piece.job->rate = rate;
            piece.job->pitch = pitch;
            piece.job->gain = gain;
        }
        if (!changed)
            return;
        if (const auto cut = channel.stream.retune())
            requeueLocked(channel, *cut);
    }
    m_workAvailable.notify_all();
}

// Puts the jobs the cut dropped at the front, in their own order, followed by the queued jobs it
// did not drop. Dropped jobs other than the cut job restart from their first part. The cut job
// resumes at the cut's part and position; for example, a position of 40 in a part of 40 characters
// moves it to the next part at position 0.
void SpeechEngine::requeueLocked(SpeechChannel &channel, const StreamCut &cut)
{
    const auto &again = cut.dropped;
    const auto dropped = [&again](const std::shared_ptr<SpeechJob> &job) {
        return std::find(again.begin(), again.end(), job) != again.end();
    };
    std::deque<std::shared_ptr<SpeechJob>> jobs(again.begin(), again.end());
    for (auto &job : channel.jobs) {
        if (!dropped(job))
            jobs.push_back(job);
    }
    channel.jobs = std::move(jobs);
    // What the worker is synthesizing now is dropped as it comes.
    ++channel.generation;
    for (auto &job : channel.jobs) {
        job->generation = channel.generation;
        if (job != cut.job && dropped(job)) {
            job->part = 0;
            job->position = 0;
            job->timeOrigin.reset(); // its time begins again with its first sample
        }
    }
    cut.job->part = cut.part;
    cut.job->position = cut.position;
    // A time origin at or after the cut sample belongs to sound that was dropped, so it is
    // cleared.
    if (cut.job->timeOrigin && *cut.job->timeOrigin >= cut.sample)
        cut.job->timeOrigin.reset();
    SpeechText::Part part;
    if (cut.job->text->part(cut.part, part) && cut.position >= part.text.size()) {
        ++cut.job->part;
        cut.job->position = 0;
    }
}

// Joins the file only when the last queued job is writing to that same open path. The job is moved
// only on success, so on false the caller still holds it.
bool SpeechEngine::enqueueToOpenFile(SpeechChannel &channel, std::shared_ptr<SpeechJob> &job,
                                     const QString &path)
{
    {
        // Under the lock: the worker cannot finish and close the file between the look and
        // the queueing.
        std::lock_guard lock(m_mutex);
        if (channel.jobs.empty())
            return false;
        const auto &writer = channel.jobs.back()->writer;
        if (!writer || !writer->isOpen() || writer->path() != path)
            return false;
        job->writer = writer;
        job->generation = channel.generation;
        job->part = 0;
        job->position = 0;
        channel.jobs.push_back(std::move(job));
    }
    m_workAvailable.notify_all();
    return true;
}

qint64 SpeechEngine::read(SpeechChannel &channel, char *data, qint64 maxBytes)
{
    qint64 got = 0;
    {
        std::lock_guard lock(m_mutex);
        // The byte count is halved into 16-bit samples: a request for 4097 bytes reads at most
        // 2048 samples, that is 4096 bytes.
        got = channel.stream.read(reinterpret_cast<int16_t *>(data), maxBytes / 2);
    }
    // Room freed below the ahead limit: the worker may go on.
    if (got > 0)
        m_workAvailable.notify_all();
    return got * 2;
}

SpeechEngine::StreamState SpeechEngine::streamState(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    // Busy while jobs are queued or the worker or run processes still hold the channel.
    return {!channel.jobs.empty() || channel.inWorker || channel.inRuns, channel.stream.written(),
            channel.stream.consumed()};
}

std::optional<WordMark> SpeechEngine::nextMark(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    return channel.stream.nextMark();
}

std::vector<WordMark> SpeechEngine::takeMarks(SpeechChannel &channel, qint64 played)
{
    std::lock_guard lock(m_mutex);
    return channel.stream.takeMarks(played);
}

ErrorRecord SpeechEngine::endingFailure(SpeechChannel &channel, qint32 firstSpeak)
{
    std::lock_guard lock(m_mutex);
    // Only a failure from speak firstSpeak or later counts; one that ended an earlier run is not
    // reported for this one.
    if (channel.lastEnding && channel.lastEnding->speak >= firstSpeak)
        return channel.lastEnding->error;
    return {};
}

// Copies the failures and clears the list, so each failure is handed out once.
std::vector<SpeechFailure> SpeechEngine::takeFailures(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    std::vector<SpeechFailure> failures(channel.failures.begin(), channel.failures.end());
    channel.failures.clear();
    return failures;
}

std::vector<CueOverrun> SpeechEngine::takeOverruns(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    std::vector<CueOverrun> overruns(channel.overruns.begin(), channel.overruns.end());
    channel.overruns.clear();
    return overruns;
}

// Every failure is queued for takeFailures. Only an ending one replaces lastEnding, which keeps
// just the latest.
void SpeechEngine::reportLocked(SpeechChannel &channel, qint32 speak, qint32 number,
                                const QString &description, bool ending)
{
    ErrorRecord error;
    error.set(number, description);
    if (ending)
        channel.lastEnding = SpeechFailure{speak, error};
    channel.failures.push_back({speak, error});
}

void SpeechEngine::reportError(SpeechChannel &channel, qint32 speak, qint32 number,
                               const QString &description, bool ending)
{
    std::lock_guard lock(m_mutex);
    reportLocked(channel, speak, number, description, ending);
}

void SpeechEngine::setAheadLimit(qint64 samples)
{
    std::lock_guard lock(m_mutex);
    // Kept at least 1; the low-water mark is a quarter of it, so 176,400 gives 44,100.
    m_aheadLimit = std::max<qint64>(samples, 1);
    m_lowWater = m_aheadLimit / 4;
}

void SpeechEngine::setWakeBatch(SpeechChannel &channel, qint64 samples)
{
    std::lock_guard lock(m_mutex);
    // A negative batch is treated as 0.
    channel.stream.setWakeBatch(std::max<qint64>(samples, 0));
}
