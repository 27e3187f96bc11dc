// The engine's worker thread: it starts the library, picks the next piece among the channels'
// jobs and synthesizes it into the channel's device stream or the job's sound file.
#include "engine/PieceText.h"
#include "engine/private/EspeakLibrary.h"
#include "engine/private/SampleGain.h"
#include "engine/private/SpeechChannel.h"
#include "engine/SpeechEngine.h"
#include "engine/SpeechText.h"
#include "engine/SpeechVoice.h"
#include "engine/TextPieces.h"
#include "errors/ErrorNumbers.h"
#include "export/SoundFileWriter.h"
#include "subtitles/CuePlacement.h"
#include "subtitles/SpeechTimeline.h"
#include "text/Pronunciation.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

// One piece being synthesized, as the library hands its sound back.
struct SpeechEngine::Run final : EspeakLibrary::Receiver {
    Run(SpeechEngine &engine, SpeechChannel &channel, SpeechJob &job, const Step &step)
        : engine(engine), channel(channel), job(job), generation(step.generation), gain(step.gain),
          device(!job.writer)
    {
    }
    bool sound(const int16_t *samples, int count, const std::vector<SpokenWord> &words) override
    {
        return engine.onSound(*this, samples, count, words);
    }

    SpeechEngine &engine;
    SpeechChannel &channel;
    SpeechJob &job;
    const std::uint64_t generation;
    const int gain;
    const bool device;
    const std::vector<qint32> *codePoints = nullptr;
    // The piece as spoken: positions go back through it to the whole text.
    const PieceText *text = nullptr;
    qint64 sampleBase = 0;
    qint64 timelineBase = 0; // where the piece starts in the job's timeline
    bool aborted = false;

    // The offset in the job's text of a word the library reached; -1 past the piece.
    qsizetype wordOffset(const SpokenWord &word) const
    {
        if (word.codePoint >= codePoints->size())
            return -1;
        return text->toText((*codePoints)[word.codePoint]);
    }
};

// A timed part being spoken into memory, a piece at a time, to be placed at its time.
struct SpeechEngine::CueRun final : EspeakLibrary::Receiver {
    CueRun(SpeechEngine &engine, SpeechChannel &channel, std::uint64_t generation)
        : engine(engine), channel(channel), generation(generation)
    {
    }
    bool sound(const int16_t *wav, int count, const std::vector<SpokenWord> &spoken) override
    {
        {
            std::lock_guard lock(engine.m_mutex);
            if (generation != channel.generation || engine.m_quit) {
                aborted = true;
                return false;
            }
        }
        for (const SpokenWord &word : spoken) {
            if (word.codePoint < codePoints->size())
                words.push_back({base + word.sample, text->toText((*codePoints)[word.codePoint])});
        }
        if (wav && count > 0)
            samples.insert(samples.end(), wav, wav + count);
        return true;
    }

    SpeechEngine &engine;
    SpeechChannel &channel;
    const std::uint64_t generation;
    const std::vector<qint32> *codePoints = nullptr;
    const PieceText *text = nullptr;
    qint64 base = 0; // samples of the pieces before
    bool aborted = false;
    std::vector<int16_t> samples;
    std::vector<std::pair<qint64, qsizetype>> words; // sample, offset in the job's text
};

void SpeechEngine::initialize()
{
    EspeakLibrary &library = EspeakLibrary::instance();
    m_sampleRate = library.start();
    if (m_sampleRate <= 0) {
        m_initError = QStringLiteral("The eSpeak NG speech engine could not be started.");
        return;
    }
    m_voices = library.voices();
}

std::shared_ptr<SpeechChannel> SpeechEngine::pickLocked(std::shared_ptr<SpeechJob> &job)
{
    // A device stream about to run dry comes first; then round robin over whatever may run,
    // so that a file renders at full speed while the device jobs wait for their sinks. Pause
    // is for the ear: a paused device stream waits, a paused file only lets the others go
    // first.
    const size_t n = m_channels.size();
    std::shared_ptr<SpeechChannel> candidate;
    std::shared_ptr<SpeechChannel> pausedFile;
    // Run processes take every core: a paused file waits for them to end.
    const bool runsGoing = std::any_of(m_channels.begin(), m_channels.end(),
                                       [](const auto &ch) { return ch->inRuns; });
    for (size_t k = 0; k < n; ++k) {
        auto &ch = m_channels[(m_nextChannel + k) % n];
        if (ch->jobs.empty() || ch->inRuns)
            continue;
        const auto &head = ch->jobs.front();
        if (ch->paused && !head->writer)
            continue;
        if (stateOf(*head) == JobState::WaitingForText || waitsForRunsLocked(*head)) {
            m_waitingForText = true;
            continue;
        }
        if (ch->paused) {
            if (!pausedFile && !runsGoing)
                pausedFile = ch;
            continue;
        }
        if (!head->writer) {
            const qint64 ahead = ch->stream.written() - ch->stream.consumed();
            if (ahead >= m_aheadLimit)
                continue;
            if (ahead < m_lowWater) {
                candidate = ch;
                break;
            }
        }
        if (!candidate)
            candidate = ch;
    }
    if (!candidate)
        candidate = pausedFile;
    if (candidate) {
        job = candidate->jobs.front();
        const auto at = std::find(m_channels.begin(), m_channels.end(), candidate);
        m_nextChannel = size_t(at - m_channels.begin() + 1) % n;
    }
    return candidate;
}

SpeechEngine::JobState SpeechEngine::stateOf(const SpeechJob &job)
{
    switch (job.text->stateOf(job.part)) {
    case SpeechText::PartState::Ready:
        return JobState::Ready;
    case SpeechText::PartState::Coming:
        return JobState::WaitingForText;
    case SpeechText::PartState::Ended:
        break;
    }
    return JobState::Done;
}

void SpeechEngine::workerMain()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::shared_ptr<SpeechJob> job;
        m_waitingForText = false;
        std::shared_ptr<SpeechChannel> channel = m_quit ? nullptr : pickLocked(job);
        if (m_quit)
            return;
        if (!channel) {
            // The rest of a text comes within moments of its start: look again soon.
            if (m_waitingForText)
                m_workAvailable.wait_for(lock, std::chrono::milliseconds(5));
            else
                m_workAvailable.wait(lock);
            continue;
        }
        if (inRunsLocked(*job)) {
            startRunsLocked(channel, job);
            continue;
        }
        Ending ending;
        if (stateOf(*job) != JobState::Done) {
            const Step step{job->part, job->position, channel->generation,
                            job->rate, job->pitch,    job->gain};
            std::optional<DueCue> due;
            if (!job->writer && job->timing) {
                if (!job->timeOrigin)
                    job->timeOrigin = channel->stream.written();
                due = dueCueLocked(*job);
                if (due && silenceBeforeCueLocked(*channel, *job, *due))
                    continue;
            }
            channel->inWorker = true;
            lock.unlock();
            ending =
                due ? speakCue(*channel, job, step, *due) : synthesizePiece(*channel, job, step);
            lock.lock();
        }
        if (!ending.ended && job->generation == channel->generation && !channel->jobs.empty() &&
            channel->jobs.front() == job && stateOf(*job) == JobState::Done)
            ending = finishJobLocked(*channel);
        if (ending.file) {
            // Still busy for stop() and Busy() until the file is whole.
            channel->inWorker = true;
            lock.unlock();
            ending.file->finish();
            lock.lock();
        }
        channel->inWorker = false;
        if (ending.ended && channel->wake)
            channel->wake();
        m_channelReleased.notify_all();
    }
}

void SpeechEngine::reportCorrectionLocked(SpeechChannel &channel, SpeechJob &job,
                                          const ErrorRecord &error)
{
    // Once a job: the piece is spoken as corrected so far and the speech goes on.
    if (!error.failed() || job.correctionReported)
        return;
    job.correctionReported = true;
    reportLocked(channel, job.speak, error.Number, error.Description, false);
    if (channel.wake)
        channel.wake();
}

SpeechEngine::Ending SpeechEngine::finishJobLocked(SpeechChannel &channel)
{
    const auto job = channel.jobs.front();
    channel.jobs.pop_front();
    // The next speak to the same file goes on in it; otherwise the file is complete.
    if (job->writer && (channel.jobs.empty() || channel.jobs.front()->writer != job->writer))
        return {true, job->writer};
    return {true, nullptr};
}

SpeechEngine::Ending SpeechEngine::synthesizePiece(SpeechChannel &channel,
                                                   const std::shared_ptr<SpeechJob> &job,
                                                   const Step &step)
{
    EspeakLibrary::Turn library = EspeakLibrary::instance().turn();
    // The list rewrites one piece at a time, here on the worker, so that a long text starts
    // as soon as a short one.
    PieceText text;
    if (!PieceText::take(*job->text, step.part, step.position, job->pronunciation.get(), text,
                         &job->correction))
        return {};
    const qsizetype start = step.position;
    const TextPieces::Piece piece = text.piece;
    const ErrorRecord &correctionError = text.correctionError;
    TextPieces::Encoded encoded;
    TextPieces::encode(text.spoken(), encoded);

    ErrorRecord failure;
    if (!library.setVoice(job->voice))
        failure.set(ErrorNumber::VoiceNotLoaded, QStringLiteral("The voice could not be loaded."));
    if (!failure.failed()) {
        library.setRateAndPitch(step.rate, step.pitch);
        Run run(*this, channel, *job, step);
        run.codePoints = &encoded.codePointOffsets;
        run.text = &text;
        run.timelineBase = job->timeline ? job->timeline->samples() : 0;
        if (run.device) {
            std::lock_guard lock(m_mutex);
            if (step.generation != channel.generation)
                return {}; // retuned or stopped meanwhile
            run.sampleBase = channel.stream.written();
            channel.stream.beginPiece(job, step.part, start, piece.end);
        }
        const bool spoken = library.synthesize(encoded.utf8, piece.sentenceEnd, run);
        SoundFileWriter *writer = job->writer.get();
        if (!spoken) {
            failure.set(ErrorNumber::EngineFailed,
                        QStringLiteral("The speech engine refused the text."));
        } else if (writer && (writer->failed() || (!run.aborted && !writer->flush()))) {
            // A full disk, a quota or a file size limit: this file ends here.
            failure.set(ErrorNumber::FileAccess,
                        QStringLiteral("The sound file %1 could not be written: %2")
                            .arg(writer->path(), writer->errorString()));
        }
        if (run.aborted && !failure.failed())
            return {}; // stopped
    }
    std::lock_guard lock(m_mutex);
    if (step.generation != channel.generation)
        return {};
    if (!job->writer)
        channel.stream.endPiece(job);
    reportCorrectionLocked(channel, *job, correctionError);
    if (!failure.failed()) {
        job->position = piece.end;
        job->part = step.part;
        if (job->position >= text.partLength) {
            ++job->part;
            job->position = 0;
        }
        if (!job->writer) {
            if (const auto cut = channel.stream.cutPending())
                requeueLocked(channel, *cut);
        }
        return {};
    }
    // A failed job ends, and with it every job that would go on in the same file.
    reportLocked(channel, job->speak, failure.Number, failure.Description, true);
    const auto writer = job->writer;
    channel.jobs.pop_front();
    while (writer && !channel.jobs.empty() && channel.jobs.front()->writer == writer)
        channel.jobs.pop_front();
    return {true, writer};
}

bool SpeechEngine::onSound(Run &run, const int16_t *wav, int count,
                           const std::vector<SpokenWord> &words)
{
    if (run.aborted)
        return false;
    const int16_t *samples = wav;
    // A device stream takes its gain as it is read.
    if (wav && count > 0 && !run.device && run.gain != kUnityGain) {
        m_scratch.resize(size_t(count));
        ApplyGain(wav, m_scratch.data(), count, run.gain);
        samples = m_scratch.data();
    }

    if (!run.device) {
        {
            std::lock_guard lock(m_mutex);
            if (run.generation != run.channel.generation || m_quit) {
                run.aborted = true;
                return false;
            }
        }
        if (SpeechTimeline *timeline = run.job.timeline.get()) {
            for (const SpokenWord &word : words) {
                const qsizetype offset = run.wordOffset(word);
                if (offset >= 0)
                    timeline->addWord(run.timelineBase + word.sample, offset);
            }
            // The speech's own level, whatever the volume.
            if (wav && count > 0)
                timeline->addSamples(wav, count);
        }
        if (wav && count > 0 && !run.job.writer->write(samples, count)) {
            run.aborted = true;
            return false;
        }
        return true;
    }

    std::lock_guard lock(m_mutex);
    SpeechChannel &ch = run.channel;
    if (run.generation != ch.generation || m_quit) {
        run.aborted = true;
        return false;
    }
    for (const SpokenWord &word : words) {
        const qsizetype offset = run.wordOffset(word);
        if (offset >= 0)
            ch.stream.addMark({run.sampleBase + word.sample, qint32(offset), run.job.speak});
    }
    // The gain as it is now: a change during the piece holds for all of it.
    if (wav && count > 0 && ch.stream.append(samples, count, run.job.gain, m_aheadLimit) && ch.wake)
        ch.wake();
    return true;
}

std::optional<SpeechEngine::DueCue> SpeechEngine::dueCueLocked(SpeechJob &job)
{
    SpeechText::Part part;
    if (!job.text->part(job.part, part))
        return std::nullopt;
    const qsizetype at = part.offset + job.position;
    const SpeechTiming &timing = *job.timing;
    // The first timed part not begun yet, and whether only blanks lie before it.
    const auto next =
        std::lower_bound(timing.begin(), timing.end(), at,
                         [](const TimedText &t, qsizetype o) { return t.offset < o; });
    if (next == timing.end() || next->offset >= part.offset + part.text.size())
        return std::nullopt;
    const QStringView before = QStringView(part.text).sliced(job.position, next->offset - at);
    if (!before.trimmed().isEmpty())
        return std::nullopt;
    qsizetype end = part.text.size();
    if (std::next(next) != timing.end())
        end = std::clamp<qsizetype>(std::next(next)->offset - part.offset, job.position, end);
    return DueCue{size_t(next - timing.begin()), end};
}

bool SpeechEngine::silenceBeforeCueLocked(SpeechChannel &channel, SpeechJob &job, const DueCue &due)
{
    std::vector<qint64> starts;
    for (const TimedText &t : *job.timing)
        starts.push_back(t.startMs);
    const CuePlacement placement(m_sampleRate, job.rate, SpeechVoice::kMaxSpeed);
    SoundStream &stream = channel.stream;
    const qint64 written = stream.written() - *job.timeOrigin;
    const qint64 ahead = stream.written() - stream.consumed();
    // A long pause goes in as the sink takes it, never more than the limit ahead.
    const qint64 count =
        std::min(placement.silenceBefore(starts, due.cue, written), m_aheadLimit - ahead);
    if (count <= 0)
        return false;
    const std::vector<int16_t> zeros(size_t(count), 0);
    if (stream.append(zeros.data(), int(count), job.gain, m_aheadLimit) && channel.wake)
        channel.wake();
    return true;
}

SpeechEngine::Ending SpeechEngine::speakCue(SpeechChannel &channel,
                                            const std::shared_ptr<SpeechJob> &job, const Step &step,
                                            const DueCue &due)
{
    EspeakLibrary::Turn library = EspeakLibrary::instance().turn();
    std::vector<qint64> starts;
    for (const TimedText &t : *job->timing)
        starts.push_back(t.startMs);
    const CuePlacement placement(m_sampleRate, step.rate, SpeechVoice::kMaxSpeed);
    qint64 start = 0;
    {
        std::lock_guard lock(m_mutex);
        if (step.generation != channel.generation || !job->timeOrigin)
            return {};
        start = channel.stream.written() - *job->timeOrigin;
    }

    ErrorRecord failure;
    ErrorRecord correctionError;
    CueRun run(*this, channel, step.generation);
    qsizetype end = step.position;
    std::pair<qint64, qint64> bounds;
    // The whole part at `rate`, piece by piece, up to the blanks before the next one.
    const auto speak = [&](int rate) -> std::optional<qint64> {
        library.setRateAndPitch(rate, step.pitch);
        run.samples.clear();
        run.words.clear();
        qsizetype position = step.position;
        for (;;) {
            SpeechText::Part part;
            job->text->part(step.part, part);
            if (position >= due.end ||
                QStringView(part.text).sliced(position, due.end - position).trimmed().isEmpty())
                break;
            PieceText text;
            if (!PieceText::take(*job->text, step.part, position, job->pronunciation.get(), text,
                                 &job->correction))
                break;
            if (text.correctionError.failed())
                correctionError = text.correctionError;
            TextPieces::Encoded encoded;
            TextPieces::encode(text.spoken(), encoded);
            run.codePoints = &encoded.codePointOffsets;
            run.text = &text;
            run.base = qint64(run.samples.size());
            if (!library.synthesize(encoded.utf8, text.piece.sentenceEnd, run)) {
                if (!run.aborted)
                    failure.set(ErrorNumber::EngineFailed,
                                QStringLiteral("The speech engine refused the text."));
                return std::nullopt;
            }
            if (run.aborted)
                return std::nullopt;
            position = std::max(text.piece.end, position + 1);
        }
        end = position;
        bounds = CuePlacement::SpeechBounds(run.samples.data(), qint64(run.samples.size()));
        return bounds.second - bounds.first;
    };
    std::optional<CuePlacement::Fit> fit;
    if (!library.setVoice(job->voice))
        failure.set(ErrorNumber::VoiceNotLoaded, QStringLiteral("The voice could not be loaded."));
    else
        fit = placement.fit(placement.room(starts, due.cue, start), speak);

    std::lock_guard lock(m_mutex);
    if (step.generation != channel.generation || (!fit && !failure.failed()))
        return {}; // stopped or retuned meanwhile
    reportCorrectionLocked(channel, *job, correctionError);
    if (!fit) {
        reportLocked(channel, job->speak, failure.Number, failure.Description, true);
        channel.jobs.pop_front();
        return {true, nullptr};
    }
    SoundStream &stream = channel.stream;
    const qint64 at = stream.written();
    stream.beginPiece(job, step.part, step.position, end);
    for (const auto &[sample, offset] : run.words)
        stream.addMark(
            {at + std::max<qint64>(sample - bounds.first, 0), qint32(offset), job->speak});
    bool wake = false;
    if (fit->length > 0)
        wake = stream.append(run.samples.data() + bounds.first, int(fit->length), job->gain,
                             m_aheadLimit);
    stream.endPiece(job);
    if (fit->over > 0) {
        channel.overruns.push_back({job->speak, qint32(due.cue), placement.msAt(fit->over)});
        wake = true;
    }
    if (wake && channel.wake)
        channel.wake();
    // Blanks after it go with it: the job always moves on.
    job->position = std::max(end, due.end);
    SpeechText::Part part;
    if (job->text->part(step.part, part) && job->position >= part.text.size()) {
        ++job->part;
        job->position = 0;
    }
    if (const auto cut = stream.cutPending())
        requeueLocked(channel, *cut);
    return {};
}
