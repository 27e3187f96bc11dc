#include "engine/SpeechEngine.h"

#include "engine/LanguageCodes.h"
#include "engine/SpeechText.h"
#include "engine/TextPieces.h"
#include "export/SoundFileWriter.h"
#include "subtitles/SpeechTimeline.h"
#include "text/Pronunciation.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>

namespace
{

// eSpeak NG keeps global state and may be initialised only once per process (terminating
// and initialising again deadlocks): this is the program's one process-wide object. Every
// engine shares that one start and takes turns with the library.
struct EspeakLibrary {
    std::mutex mutex;
    bool tried = false;
    int sampleRate = 0;
    QByteArray voice; // the voice the library has loaded
    // The engine the program's controls share.
    std::mutex sharedMutex;
    std::shared_ptr<SpeechEngine> shared;
};

EspeakLibrary &espeakLibrary()
{
    static EspeakLibrary library;
    return library;
}

constexpr int kUnityGain = 4096;

QString voiceDisplayName(const char *name)
{
    return QString::fromUtf8(name).replace(u'_', u' ').simplified();
}

} // namespace

struct SpeechEngine::Run {
    SpeechEngine *engine;
    SpeechChannel *channel;
    SpeechJob *job;
    std::uint64_t generation;
    int gain;
    const std::vector<qint32> *codePoints;
    // The piece as spoken, when the pronunciation list rewrote it: positions go back through it.
    const CorrectedText *corrected;
    qsizetype textBase;
    qint64 sampleBase;
    qint64 timelineBase; // where the piece starts in the job's timeline
    bool device;
    bool aborted = false;
};

std::shared_ptr<SpeechEngine> SpeechEngine::shared()
{
    EspeakLibrary &library = espeakLibrary();
    std::lock_guard lock(library.sharedMutex);
    if (!library.shared)
        library.shared = std::make_shared<SpeechEngine>();
    return library.shared;
}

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
    for (auto &channel : m_channels)
        dropJobsLocked(*channel, writers);
    for (auto &writer : writers)
        writer->finish();
}

bool SpeechEngine::initialize()
{
    EspeakLibrary &library = espeakLibrary();
    std::lock_guard lib(library.mutex);
    if (!library.tried) {
        library.tried = true;
        const int rate =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 60, nullptr, espeakINITIALIZE_DONT_EXIT);
        library.sampleRate = rate > 0 ? rate : 0;
    }
    m_sampleRate = library.sampleRate;
    if (m_sampleRate <= 0) {
        m_initError = QStringLiteral("The eSpeak NG speech engine could not be started.");
        return false;
    }
    espeak_SetSynthCallback(&SpeechEngine::callback);

    // Every language voice as a male and a female rendition.
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    QSet<QString> names;
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE *v = list[i];
        if (!v->identifier || !v->name)
            continue;
        const QByteArray id(v->identifier);
        QByteArray language;
        if (v->languages && v->languages[0])
            language = QByteArray(v->languages + 1);
        const QString base = voiceDisplayName(v->name);
        const qint32 lcid = LanguageCodes::lcidForLanguage(language);
        for (const bool male : {true, false}) {
            VoiceInfo info;
            info.language = language;
            info.languageId = lcid;
            info.gender = male ? 2 : 1;
            // The engine's own voices are mostly male; its variants give the other sex.
            if (male)
                info.espeakName = v->gender == 2 ? id + "+m3" : id;
            else
                info.espeakName = v->gender == 2 ? id : id + "+f3";
            info.name = base + (male ? QStringLiteral(" male") : QStringLiteral(" female"));
            if (names.contains(info.name))
                info.name += QStringLiteral(" (%1)").arg(QString::fromUtf8(id));
            names.insert(info.name);
            m_voices.push_back(std::move(info));
        }
    }
    espeak_SetParameter(espeakVOLUME, 100, 0);
    return true;
}

std::shared_ptr<SpeechChannel> SpeechEngine::openChannel(std::function<void()> wake)
{
    auto channel = std::make_shared<SpeechChannel>();
    channel->wake = std::move(wake);
    std::lock_guard lock(m_mutex);
    m_channels.push_back(channel);
    return channel;
}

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

void SpeechEngine::dropJobsLocked(SpeechChannel &channel,
                                  std::vector<std::shared_ptr<SoundFileWriter>> &writers)
{
    for (auto &job : channel.jobs) {
        if (job->writer && std::find(writers.begin(), writers.end(), job->writer) == writers.end())
            writers.push_back(job->writer);
    }
    channel.jobs.clear();
    channel.chunks.clear();
    channel.headIndex = 0;
    channel.marks.clear();
    channel.pieces.clear();
    channel.retunePending = false;
    channel.written = 0;
    channel.consumed = 0;
    channel.starved = true;
}

void SpeechEngine::stop(SpeechChannel &channel)
{
    std::vector<std::shared_ptr<SoundFileWriter>> writers;
    {
        std::unique_lock lock(m_mutex);
        ++channel.generation;
        channel.paused = false;
        dropJobsLocked(channel, writers);
        m_channelReleased.wait(lock, [&] { return !channel.inWorker; });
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
    m_workAvailable.notify_all();
}

void SpeechEngine::retune(SpeechChannel &channel, int rate, int pitch, int gain)
{
    {
        std::lock_guard lock(m_mutex);
        for (SoundChunk &chunk : channel.chunks)
            chunk.gain = gain;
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
        for (PieceRecord &piece : channel.pieces) {
            changed = changed || piece.job->rate != rate || piece.job->pitch != pitch;
            piece.job->rate = rate;
            piece.job->pitch = pitch;
            piece.job->gain = gain;
        }
        if (!changed)
            return;
        const auto cut = findCutLocked(channel);
        if (cut)
            cutLocked(channel, *cut);
        // The piece being heard is still being synthesized: cut once it is whole.
        channel.retunePending = !cut && !channel.pieces.empty();
    }
    m_workAvailable.notify_all();
}

std::optional<SpeechEngine::Cut> SpeechEngine::findCutLocked(SpeechChannel &channel)
{
    // The piece whose sound the sink is taking, or the first it has not begun.
    const qint64 taken = channel.consumed;
    auto piece =
        std::find_if(channel.pieces.begin(), channel.pieces.end(), [taken](const PieceRecord &p) {
            return p.endSample < 0 || p.endSample > taken;
        });
    if (piece == channel.pieces.end())
        return std::nullopt;
    if (piece->startSample >= taken)
        return Cut{piece->startSample, piece->job, piece->part, piece->start};
    // Inside it: the first word not yet taken that begins a sentence.
    SpeechText::Part part;
    if (!piece->job->text->part(piece->part, part))
        return std::nullopt;
    const QStringView text = QStringView(part.text).sliced(piece->start, piece->end - piece->start);
    for (const WordMark &mark : channel.marks) {
        if (piece->endSample >= 0 && mark.sample >= piece->endSample)
            break;
        if (mark.sample < taken || mark.speak != piece->job->speak)
            continue;
        const qsizetype at = mark.offset - part.offset - piece->start;
        if (at <= 0 || at >= text.size())
            continue;
        const qsizetype sentence = TextPieces::sentenceStart(text, at);
        // Only quotes and brackets may stand between the sentence's start and its first word.
        const bool firstWord =
            sentence > 0 && std::none_of(text.begin() + sentence, text.begin() + at,
                                         [](QChar c) { return c.isLetterOrNumber(); });
        if (firstWord)
            return Cut{mark.sample, piece->job, piece->part, piece->start + sentence};
    }
    // None: the next piece starts afresh, after the one being taken ends.
    auto following = std::next(piece);
    if (following != channel.pieces.end())
        return Cut{following->startSample, following->job, following->part, following->start};
    if (piece->endSample >= 0)
        return Cut{piece->endSample, piece->job, piece->part, piece->end};
    return std::nullopt; // the piece is still being synthesized: the next one takes the values
}

void SpeechEngine::cutLocked(SpeechChannel &channel, const Cut &cut)
{
    // The sound from the cut on goes, with its marks and its pieces.
    qint64 at = channel.consumed - qint64(channel.headIndex);
    for (auto chunk = channel.chunks.begin(); chunk != channel.chunks.end(); ++chunk) {
        const qint64 size = qint64(chunk->samples.size());
        if (at + size > cut.sample) {
            chunk->samples.resize(size_t(std::max<qint64>(0, cut.sample - at)));
            const bool keep = !chunk->samples.empty();
            channel.chunks.erase(keep ? std::next(chunk) : chunk, channel.chunks.end());
            break;
        }
        at += size;
    }
    if (!channel.chunks.empty() && channel.chunks.front().samples.size() <= channel.headIndex) {
        channel.chunks.pop_front();
        channel.headIndex = 0;
    }
    channel.written = cut.sample;
    while (!channel.marks.empty() && channel.marks.back().sample >= cut.sample)
        channel.marks.pop_back();

    // The jobs whose sound was dropped go again from where it began, in their order, before
    // those not begun.
    std::vector<std::shared_ptr<SpeechJob>> again{cut.job};
    while (!channel.pieces.empty() && channel.pieces.back().startSample >= cut.sample) {
        const auto job = channel.pieces.back().job;
        if (job != cut.job && std::find(again.begin(), again.end(), job) == again.end())
            again.insert(again.begin() + 1, job);
        channel.pieces.pop_back();
    }
    if (!channel.pieces.empty() && channel.pieces.back().endSample != cut.sample) {
        channel.pieces.back().endSample = cut.sample;
        channel.pieces.back().end = cut.position;
    }
    std::deque<std::shared_ptr<SpeechJob>> jobs(again.begin(), again.end());
    for (auto &job : channel.jobs) {
        if (std::find(again.begin(), again.end(), job) == again.end())
            jobs.push_back(job);
    }
    channel.jobs = std::move(jobs);
    // What the worker is synthesizing now is dropped as it comes.
    ++channel.generation;
    for (auto &job : channel.jobs) {
        job->generation = channel.generation;
        if (job != cut.job && std::find(again.begin(), again.end(), job) != again.end()) {
            job->part = 0;
            job->position = 0;
        }
    }
    cut.job->part = cut.part;
    cut.job->position = cut.position;
    SpeechText::Part part;
    if (cut.job->text->part(cut.part, part) && cut.position >= part.text.size()) {
        ++cut.job->part;
        cut.job->position = 0;
    }
}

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
    qint64 want = maxBytes / 2;
    qint64 got = 0;
    {
        std::lock_guard lock(m_mutex);
        while (want > 0 && !channel.chunks.empty()) {
            SoundChunk &front = channel.chunks.front();
            const qint64 n =
                std::min<qint64>(want, qint64(front.samples.size() - channel.headIndex));
            const int16_t *from = front.samples.data() + channel.headIndex;
            if (front.gain == kUnityGain) {
                std::memcpy(data + got * 2, from, size_t(n) * 2);
            } else {
                // The gain is applied here, so that a new volume is heard at once.
                auto *to = reinterpret_cast<int16_t *>(data + got * 2);
                for (qint64 i = 0; i < n; ++i)
                    to[i] = int16_t(std::clamp((int(from[i]) * front.gain) >> 12, -32768, 32767));
            }
            got += n;
            want -= n;
            channel.headIndex += size_t(n);
            if (channel.headIndex == front.samples.size()) {
                channel.chunks.pop_front();
                channel.headIndex = 0;
            }
        }
        channel.consumed += got;
        while (!channel.pieces.empty() && channel.pieces.front().endSample >= 0 &&
               channel.pieces.front().endSample <= channel.consumed)
            channel.pieces.pop_front();
        if (got == 0)
            channel.starved = true;
    }
    // Room freed below the ahead limit: the worker may go on.
    if (got > 0)
        m_workAvailable.notify_all();
    return got * 2;
}

SpeechEngine::StreamState SpeechEngine::streamState(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    return {!channel.jobs.empty() || channel.inWorker, channel.written, channel.consumed};
}

std::optional<WordMark> SpeechEngine::nextMark(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    if (channel.marks.empty())
        return std::nullopt;
    return channel.marks.front();
}

std::vector<WordMark> SpeechEngine::takeMarks(SpeechChannel &channel, qint64 played)
{
    std::vector<WordMark> due;
    std::lock_guard lock(m_mutex);
    while (!channel.marks.empty() && channel.marks.front().sample < played) {
        due.push_back(channel.marks.front());
        channel.marks.pop_front();
    }
    return due;
}

ErrorRecord SpeechEngine::takeAsyncError(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    ErrorRecord e = channel.asyncError;
    channel.asyncError.clear();
    return e;
}

std::vector<SpeechFailure> SpeechEngine::takeFailures(SpeechChannel &channel)
{
    std::lock_guard lock(m_mutex);
    std::vector<SpeechFailure> failures(channel.failures.begin(), channel.failures.end());
    channel.failures.clear();
    return failures;
}

void SpeechEngine::reportLocked(SpeechChannel &channel, qint32 speak, qint32 number,
                                const QString &description)
{
    channel.asyncError.set(number, description);
    ErrorRecord error;
    error.set(number, description);
    channel.failures.push_back({speak, error});
}

void SpeechEngine::reportError(SpeechChannel &channel, qint32 speak, qint32 number,
                               const QString &description)
{
    std::lock_guard lock(m_mutex);
    reportLocked(channel, speak, number, description);
}

void SpeechEngine::setAheadLimit(qint64 samples)
{
    std::lock_guard lock(m_mutex);
    m_aheadLimit = std::max<qint64>(samples, 1);
    m_lowWater = m_aheadLimit / 4;
}

void SpeechEngine::setWakeBatch(SpeechChannel &channel, qint64 samples)
{
    std::lock_guard lock(m_mutex);
    channel.wakeBatch = std::max<qint64>(samples, 0);
}

std::shared_ptr<SpeechChannel> SpeechEngine::pickLocked(std::shared_ptr<SpeechJob> &job)
{
    // A device stream about to run dry comes first; then round robin over whatever may run,
    // so that a file renders at full speed while the device jobs wait for their sinks.
    const size_t n = m_channels.size();
    std::shared_ptr<SpeechChannel> candidate;
    for (size_t k = 0; k < n; ++k) {
        auto &ch = m_channels[(m_nextChannel + k) % n];
        if (ch->jobs.empty() || ch->paused)
            continue;
        const auto &head = ch->jobs.front();
        if (stateOf(*head) == JobState::WaitingForText) {
            m_waitingForText = true;
            continue;
        }
        if (!head->writer) {
            const qint64 ahead = ch->written - ch->consumed;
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
    if (candidate) {
        job = candidate->jobs.front();
        const auto at = std::find(m_channels.begin(), m_channels.end(), candidate);
        m_nextChannel = size_t(at - m_channels.begin() + 1) % n;
    }
    return candidate;
}

SpeechEngine::JobState SpeechEngine::stateOf(const SpeechJob &job)
{
    if (job.part < job.text->partCount())
        return JobState::Ready;
    return job.text->complete() ? JobState::Done : JobState::WaitingForText;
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
        if (stateOf(*job) != JobState::Done) {
            const Step step{job->part, job->position, channel->generation,
                            job->rate, job->pitch,    job->gain};
            channel->inWorker = true;
            lock.unlock();
            synthesizePiece(*channel, job, step);
            lock.lock();
            channel->inWorker = false;
        }
        if (job->generation == channel->generation && !channel->jobs.empty() &&
            channel->jobs.front() == job && stateOf(*job) == JobState::Done)
            finishJobLocked(*channel, job);
        m_channelReleased.notify_all();
    }
}

void SpeechEngine::finishJobLocked(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job)
{
    channel.jobs.pop_front();
    // The next speak to the same file goes on in it; otherwise the file is complete.
    if (job->writer && (channel.jobs.empty() || channel.jobs.front()->writer != job->writer))
        job->writer->finish();
    if (channel.wake)
        channel.wake();
}

void SpeechEngine::synthesizePiece(SpeechChannel &channel, const std::shared_ptr<SpeechJob> &job,
                                   const Step &step)
{
    EspeakLibrary &library = espeakLibrary();
    std::lock_guard lib(library.mutex);
    SpeechText::Part part;
    if (!job->text->part(step.part, part))
        return;
    const qsizetype start = step.position;
    TextPieces::Piece piece = TextPieces::next(part.text, start);
    // A part cut where no sentence ends goes on in the next without a pause.
    if (piece.end == part.text.size() && !part.sentenceEnd)
        piece.sentenceEnd = false;
    const QString source = part.text.sliced(start, piece.end - start);
    // The list rewrites one piece at a time, here on the worker, so that a long text starts
    // as soon as a short one.
    std::optional<CorrectedText> corrected;
    ErrorRecord correctionError;
    if (job->pronunciation && !job->pronunciation->isEmpty())
        corrected = job->pronunciation->correct(source, correctionError);
    TextPieces::Encoded encoded;
    TextPieces::encode(corrected ? QStringView(corrected->text()) : QStringView(source), encoded);

    ErrorRecord failure;
    if (library.voice != job->voice) {
        if (espeak_SetVoiceByName(job->voice.constData()) != EE_OK) {
            failure.set(ErrorNumber::VoiceNotLoaded,
                        QStringLiteral("The voice could not be loaded."));
            library.voice.clear();
        } else {
            library.voice = job->voice;
        }
    }
    if (!failure.failed()) {
        espeak_SetParameter(espeakRATE, step.rate, 0);
        espeak_SetParameter(espeakPITCH, step.pitch, 0);

        qint64 sampleBase = 0;
        if (!job->writer) {
            std::lock_guard lock(m_mutex);
            if (step.generation != channel.generation)
                return; // retuned or stopped meanwhile
            sampleBase = channel.written;
            channel.pieces.push_back({job, step.part, start, piece.end, sampleBase, -1});
        }
        Run run{this,
                &channel,
                job.get(),
                step.generation,
                step.gain,
                &encoded.codePointOffsets,
                corrected ? &*corrected : nullptr,
                part.offset + start,
                sampleBase,
                job->timeline ? job->timeline->samples() : 0,
                !job->writer};
        const unsigned flags = espeakCHARS_UTF8 | (piece.sentenceEnd ? espeakENDPAUSE : 0);
        const espeak_ERROR result =
            espeak_Synth(encoded.utf8.constData(), size_t(encoded.utf8.size()) + 1, 0,
                         POS_CHARACTER, 0, flags, nullptr, &run);
        SoundFileWriter *writer = job->writer.get();
        if (result != EE_OK) {
            failure.set(ErrorNumber::EngineFailed,
                        QStringLiteral("The speech engine refused the text."));
        } else if (writer && (writer->failed() || (!run.aborted && !writer->flush()))) {
            // A full disk, a quota or a file size limit: this file ends here.
            failure.set(ErrorNumber::FileAccess,
                        QStringLiteral("The sound file %1 could not be written: %2")
                            .arg(writer->path(), writer->errorString()));
        }
        if (run.aborted && !failure.failed())
            return; // stopped
    }
    std::lock_guard lock(m_mutex);
    if (step.generation != channel.generation)
        return;
    if (!job->writer && !channel.pieces.empty() && channel.pieces.back().job == job)
        channel.pieces.back().endSample = channel.written;
    if (correctionError.failed() && !job->correctionReported) {
        // The piece is spoken as corrected so far; the speech goes on.
        job->correctionReported = true;
        reportLocked(channel, job->speak, correctionError.Number, correctionError.Description);
        if (channel.wake)
            channel.wake();
    }
    if (!failure.failed()) {
        job->position = piece.end;
        job->part = step.part;
        if (job->position >= part.text.size()) {
            ++job->part;
            job->position = 0;
        }
        if (channel.retunePending && !job->writer) {
            channel.retunePending = false;
            if (const auto cut = findCutLocked(channel))
                cutLocked(channel, *cut);
        }
        return;
    }
    // A failed job ends, and with it every job that would go on in the same file.
    reportLocked(channel, job->speak, failure.Number, failure.Description);
    const auto writer = job->writer;
    channel.jobs.pop_front();
    while (writer && !channel.jobs.empty() && channel.jobs.front()->writer == writer)
        channel.jobs.pop_front();
    if (writer)
        writer->finish();
    if (channel.wake)
        channel.wake();
}

int SpeechEngine::callback(short *wav, int count, espeak_EVENT *events)
{
    if (!events)
        return 0;
    auto *run = static_cast<Run *>(events->user_data);
    if (!run)
        return 0;
    return run->engine->onAudio(*run, wav, count, events);
}

int SpeechEngine::onAudio(Run &run, short *wav, int count, espeak_EVENT *events)
{
    if (run.aborted)
        return 1;
    const int16_t *samples = wav;
    // A device stream takes its gain as it is read.
    if (wav && count > 0 && !run.device && run.gain != kUnityGain) {
        m_scratch.resize(size_t(count));
        const int gain = run.gain;
        for (int i = 0; i < count; ++i) {
            const int v = (int(wav[i]) * gain) >> 12;
            m_scratch[size_t(i)] = int16_t(std::clamp(v, -32768, 32767));
        }
        samples = m_scratch.data();
    }

    if (!run.device) {
        {
            std::lock_guard lock(m_mutex);
            if (run.generation != run.channel->generation || m_quit) {
                run.aborted = true;
                return 1;
            }
        }
        if (SpeechTimeline *timeline = run.job->timeline.get()) {
            for (espeak_EVENT *e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
                const qsizetype offset = wordOffset(run, *e);
                if (offset >= 0)
                    timeline->addWord(run.timelineBase + e->sample, offset);
            }
            // The speech's own level, whatever the volume.
            if (wav && count > 0)
                timeline->addSamples(wav, count);
        }
        if (wav && count > 0 && !run.job->writer->write(samples, count)) {
            run.aborted = true;
            return 1;
        }
        return 0;
    }

    std::lock_guard lock(m_mutex);
    SpeechChannel &ch = *run.channel;
    if (run.generation != ch.generation || m_quit) {
        run.aborted = true;
        return 1;
    }
    for (espeak_EVENT *e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        const qsizetype offset = wordOffset(run, *e);
        if (offset < 0)
            continue;
        const qint64 sample = run.sampleBase + e->sample;
        if (!ch.marks.empty() && ch.marks.back().sample > sample)
            continue;
        ch.marks.push_back({sample, qint32(offset), run.job->speak});
    }
    if (wav && count > 0) {
        // The gain as it is now: a change during the piece holds for all of it.
        ch.chunks.push_back({std::vector<int16_t>(samples, samples + count), run.job->gain});
        ch.written += count;
        if (ch.starved && ch.written - ch.consumed >= std::min(ch.wakeBatch, m_aheadLimit / 2)) {
            ch.starved = false;
            if (ch.wake)
                ch.wake();
        }
    }
    return 0;
}

qsizetype SpeechEngine::wordOffset(const Run &run, const espeak_EVENT &event)
{
    if (event.type != espeakEVENT_WORD || event.length <= 0 || event.text_position < 1)
        return -1;
    const size_t index = size_t(event.text_position - 1);
    if (index >= run.codePoints->size())
        return -1;
    qsizetype offset = (*run.codePoints)[index];
    if (run.corrected)
        offset = run.corrected->toSource(offset);
    return offset + run.textBase;
}
