/*
 * Drives one export as a small state machine on the event loop: start() picks a step from the
 * order, the m_poll timer calls poll(), which dispatches on m_step, and end() is the single exit
 * that joins the worker, discards the partial files, returns to Idle and emits finished(). A
 * synchronous order has m_voice render into m_rendered, and an asynchronous one waits for m_voice2
 * to finish the session's temporary WAV. An order with cues has them spoken on a worker thread
 * straight into m_output. Copies and conversions also run on that worker, which reports back
 * through m_workerMutex, the atomic m_workerDone and a queued poll(). complete() then tags the
 * partial file, commits it over the target and writes any subtitles.
 */
#include "export/SpeechExporter.h"

#include "engine/SpeechControl.h"
#include "engine/SpeechText.h"
#include "export/ExportProgress.h"
#include "export/SoundFileWriter.h"
#include "speaking/SpeakingSession.h"
#include "subtitles/CueBuilder.h"
#include "subtitles/CueSchedule.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

// Default period of m_poll; setPollInterval() can change it.
constexpr int kPollMs = 50;

QString extensionOf(SoundFormat format)
{
    return QString::fromLatin1(SoundFormatInfo(format).extension);
}

// Decides from the first four bytes whether progress is estimated as WAV; a file that cannot be
// opened, or is still shorter than four bytes, also counts as WAV.
bool startsLikeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(4);
    return head.size() < 4 || head == "RIFF" || head == "RF64";
}

} // namespace

SpeechExporter::SpeechExporter(SpeechControl &voice, SpeechControl &voice2,
                               SpeakingSession &session, QObject *parent)
    : QObject(parent), m_voice(voice), m_voice2(voice2), m_session(session)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &SpeechExporter::poll);
}

// Signals are blocked so that cancelling during destruction emits no finished(); the worker, which
// captures this, is joined in any case because a joinable std::thread must not be destroyed.
SpeechExporter::~SpeechExporter()
{
    if (running()) {
        blockSignals(true);
        cancel();
    }
    stopWorker();
}

// A start while another export runs is ignored. Each failure path below reports through a
// zero-delay single shot, so finished() comes after start() returns, and m_step is set to a
// non-Idle value first because end() does nothing while idle.
void SpeechExporter::start(const ExportOrder &order)
{
    if (running())
        return;
    m_order = order;
    m_clock.start();
    m_firstFraction = 0;
    QString error;
    const QString extension = extensionOf(order.format);
    // Reset so that nothing from the last export reaches the tags, the subtitles or overruns().
    m_speech = {};
    m_spokenCues.clear();
    {
        std::lock_guard lock(m_workerMutex);
        m_overruns.clear();
    }
    // Cue export: the worker writes the target format directly into m_output, so the first share
    // covers all of it.
    if (!order.cues.empty()) {
        m_step = Step::Scheduling;
        m_firstWeight = 1;
        m_secondWeight = 0;
        if (!m_output.create(order.target, extension, &error)) {
            QTimer::singleShot(0, this, [this, error] { end(ExportOutcome::Failed, error); });
            return;
        }
        startSchedule();
        return;
    }
    if (!order.synchronous) {
        if (!m_output.create(order.target, extension, &error)) {
            m_step = Step::WaitingForVoice2; // so that end() reports it
            QTimer::singleShot(0, this, [this, error] { end(ExportOutcome::Failed, error); });
            return;
        }
        m_step = Step::WaitingForVoice2;
        m_firstWeight = 1;
        // The second share is the cost of the copy or conversion relative to the wait; e.g. if
        // ConversionCost(format) were 3, a finished wait shows 1/4 = 0.25 and a half-done
        // conversion (1 + 1.5) / 4 = 0.625.
        m_secondWeight =
            order.format == SoundFormat::Wav ? CopyCost() : ConversionCost(order.format);
        m_poll.start();
        // Polled at once rather than after the first interval, so a temporary file that is already
        // finished starts its transfer without delay.
        QTimer::singleShot(0, this, &SpeechExporter::poll);
        return;
    }

    m_step = Step::Rendering;
    m_firstWeight = 1;
    // A WAV order needs no second step; any other format is weighted for a conversion, which
    // renderingEnded() starts only when the rendered file is not already in that format.
    m_secondWeight = order.format == SoundFormat::Wav ? 0 : ConversionCost(order.format);
    if (!m_rendered.create(order.target, extension, &error)) {
        QTimer::singleShot(0, this, [this, error] { end(ExportOutcome::Failed, error); });
        return;
    }
    if (!m_voice.SetOutputFile(m_rendered.path())) {
        const QString why = m_voice.lastError().Description;
        restoreVoices();
        QTimer::singleShot(0, this, [this, why] { end(ExportOutcome::Failed, why); });
        return;
    }
    // The second control renders the same text into its temporary file: it waits, so that
    // the export gets the engine to itself. Paused after the speak, which starts its rendering
    // afresh; a pause of the user's stays as it is.
    if (m_order.speak)
        m_order.speak();
    if (m_step != Step::Rendering)
        return; // cancelled meanwhile (the window closed during an error report)
    if (m_session.IsPaused() == 0)
        m_pausedVoice2 = m_voice2.Pause();
    if (m_voice.failed()) {
        const QString why = m_voice.lastError().Description;
        m_voice.Stop();
        restoreVoices();
        QTimer::singleShot(0, this, [this, why] { end(ExportOutcome::Failed, why); });
        return;
    }
    m_poll.start();
}

void SpeechExporter::poll()
{
    switch (m_step) {
    case Step::Rendering:
        pollRendering();
        break;
    case Step::WaitingForVoice2:
        pollVoice2();
        break;
    case Step::Transferring:
        pollTransfer();
        break;
    case Step::Scheduling:
        pollSchedule();
        break;
    case Step::Idle:
        m_poll.stop();
        return;
    }
    if (running())
        Q_EMIT progressed();
}

// Estimates rendering progress as the file's size over the bytes expected for the last spoken
// length and speed, taken as WAV when the file starts like one; e.g. 400000 of an estimated
// 1000000 bytes gives 0.4. The cap of 0.99 leaves 1 to the code that sees the rendering end.
double SpeechExporter::renderFraction(const QString &path, SoundFormat expected) const
{
    const qint64 size = QFileInfo(path).size();
    if (size <= 0)
        return 0;
    const SoundFormat format = startsLikeWav(path) ? SoundFormat::Wav : expected;
    const double estimate =
        EstimatedFileBytes(m_session.LastSpokenLength(), m_session.LastSpokenSpeed(), format);
    return std::min(0.99, double(size) / estimate);
}

void SpeechExporter::pollRendering()
{
    const qint32 busy = m_voice.Busy();
    // A control that cannot say whether it is busy, or that reports a failure of the
    // rendering, ends the wait.
    if (m_voice.failed()) {
        const QString why = m_voice.lastError().Description;
        m_voice.Stop();
        restoreVoices();
        end(ExportOutcome::Failed, why);
        return;
    }
    // Still busy: max keeps the fraction from going back when the estimate changes.
    if (busy != 0) {
        m_firstFraction =
            std::max(m_firstFraction, renderFraction(m_rendered.path(), m_order.format));
        return;
    }
    renderingEnded();
}

void SpeechExporter::renderingEnded()
{
    // Done first, so the voice stops writing into the file and voice2 resumes whatever happens
    // next.
    restoreVoices();
    m_firstFraction = 1;
    m_speech = m_voice.LastFileSpeech();
    // The words and timeline are kept only when they belong to this file; otherwise chapters and
    // built subtitles have nothing to work from.
    if (m_speech.path != m_rendered.path())
        m_speech = {};
    const auto format = SoundFileFormat(m_rendered.path());
    QString error;
    if (!format) {
        end(ExportOutcome::Failed,
            QFile::exists(m_rendered.path())
                ? QStringLiteral("The speech was not rendered into a sound file.")
                : QString::fromLocal8Bit(std::strerror(ENOENT)));
        return;
    }
    // Already in the wanted format: the rendered partial file itself is tagged and committed, with
    // no transfer.
    if (*format == m_order.format) {
        if (!complete(m_rendered, error)) {
            end(ExportOutcome::Failed, error);
            return;
        }
        end(ExportOutcome::Finished);
        return;
    }
    // Rendered as WAV: converted beside the target.
    if (!m_output.create(m_order.target, extensionOf(m_order.format), &error)) {
        end(ExportOutcome::Failed, error);
        return;
    }
    startTransfer(m_rendered.path(), true);
}

void SpeechExporter::pollVoice2()
{
    // The temporary file is copied only once its rendering has ended.
    const qint32 busy = m_voice2.Busy();
    if (m_voice2.failed()) {
        end(ExportOutcome::Failed, m_voice2.lastError().Description);
        return;
    }
    const QString source = m_session.TempWavePath();
    if (busy != 0) {
        m_firstFraction = std::max(m_firstFraction, renderFraction(source, SoundFormat::Wav));
        return;
    }
    m_firstFraction = 1;
    m_speech = m_voice2.LastFileSpeech();
    if (m_speech.path != source)
        m_speech = {};
    // A WAV order is a plain copy; any other format is converted.
    startTransfer(source, m_order.format != SoundFormat::Wav);
}

void SpeechExporter::startTransfer(const QString &source, bool convert)
{
    m_step = Step::Transferring;
    // A fresh progress object for the worker, which gets a raw pointer to it; it is replaced only
    // by the next transfer or schedule, after end() or takeWorkerResult() has joined the previous
    // worker.
    m_transfer = std::make_unique<TransferProgress>();
    m_workerDone = false;
    TransferProgress *progress = m_transfer.get();
    const QString target = m_output.path();
    const SoundFormat format = m_order.format;
    m_worker = std::thread([this, progress, source, target, format, convert] {
        QString error;
        const bool ok = convert ? ConvertSoundFile(source, target, format, *progress, &error)
                                : CopySoundFile(source, target, *progress, &error);
        {
            std::lock_guard lock(m_workerMutex);
            m_workerOk = ok;
            m_workerError = error;
        }
        // Set only after the result is stored under the mutex, so a poll that sees it true finds
        // the result ready; the queued poll() runs on the exporter's own thread.
        m_workerDone = true;
        // Finished now rather than at the next look.
        QMetaObject::invokeMethod(this, &SpeechExporter::poll, Qt::QueuedConnection);
    });
    if (!m_poll.isActive())
        m_poll.start();
}

void SpeechExporter::startSchedule()
{
    const TextRenderer voice = m_voice.RendererNow();
    if (!voice.speak) {
        const QString why = m_voice.lastError().Description;
        QTimer::singleShot(0, this, [this, why] { end(ExportOutcome::Failed, why); });
        return;
    }
    m_speech.voice = voice.voice;
    m_speech.language = voice.language;
    m_transfer = std::make_unique<TransferProgress>();
    m_workerDone = false;
    m_cuesDone = 0;
    TransferProgress *progress = m_transfer.get();
    // The cues, target and format are captured by value, so the worker does not read m_order or
    // m_output.
    m_worker = std::thread([this, progress, voice, cues = m_order.cues, target = m_output.path(),
                            format = m_order.format] {
        SoundFileWriter writer(voice.sampleRate, format);
        CueSchedule schedule(voice.sampleRate, voice.rate, voice.fastest);
        bool ok = writer.open(target);
        if (ok) {
            ok = schedule.run(
                cues,
                [&](const QString &text, int rate) -> std::optional<std::vector<int16_t>> {
                    // The cancel flag is checked before each cue's speech; once it is set, no more
                    // text is spoken.
                    if (progress->cancel)
                        return std::nullopt;
                    // Only calls at the voice's own rate are counted, so speech at another rate
                    // does not add to m_cuesDone.
                    if (rate == voice.rate)
                        ++m_cuesDone;
                    return voice.speak(text, rate);
                },
                [&writer](const int16_t *samples, qint64 count) {
                    return writer.write(samples, count);
                });
            // finish() is called even after a failed schedule; ok stays true only if both
            // succeeded.
            ok = writer.finish() && ok;
        }
        {
            std::lock_guard lock(m_workerMutex);
            m_workerOk = ok;
            // The writer's own message is used when it has one; otherwise the failure is put down
            // to the engine refusing a cue's text.
            m_workerError = writer.failed() || !writer.errorString().isEmpty()
                                ? writer.errorString()
                                : QStringLiteral("The speech engine refused the text.");
            m_spokenCues = schedule.spokenCues(cues);
            m_overruns = schedule.overruns();
        }
        m_workerDone = true;
        QMetaObject::invokeMethod(this, &SpeechExporter::poll, Qt::QueuedConnection);
    });
    m_poll.start();
}

void SpeechExporter::pollSchedule()
{
    // Cues spoken over cues ordered; the max avoids a division by zero.
    m_firstFraction = double(m_cuesDone) / double(std::max<size_t>(m_order.cues.size(), 1));
    if (!m_workerDone)
        return;
    QString error;
    const bool ok = takeWorkerResult(error);
    if (ok && complete(m_output, error))
        end(ExportOutcome::Finished);
    else
        end(ExportOutcome::Failed, error);
}

bool SpeechExporter::takeWorkerResult(QString &error)
{
    // Joined before the result is read, so the worker has written it and has ended.
    stopWorker();
    std::lock_guard lock(m_workerMutex);
    error = m_workerError;
    return m_workerOk;
}

std::vector<CueSchedule::Placed> SpeechExporter::overruns() const
{
    std::lock_guard lock(m_workerMutex);
    return m_overruns;
}

void SpeechExporter::pollTransfer()
{
    if (!m_workerDone)
        return;
    QString error;
    const bool ok = takeWorkerResult(error);
    // After a synchronous render and conversion, the rendered WAV is no longer needed.
    m_rendered.discard();
    if (ok && complete(m_output, error))
        end(ExportOutcome::Finished);
    else
        end(ExportOutcome::Failed, error);
}

bool SpeechExporter::complete(PartialFile &file, QString &error)
{
    // An empty language or comment is taken from the voice that rendered; a value given in the
    // order is kept.
    SoundTags tags = m_order.tags;
    if (tags.language.isEmpty())
        tags.language = m_speech.language;
    if (tags.comment.isEmpty())
        tags.comment = SoundComment(m_speech.voice);
    // Marks need the words of a rendering: a cue export has no timeline, and m_speech is empty
    // when the last file speech was of another file.
    if (!m_order.chapters.empty() && m_order.cues.empty() &&
        SoundFormatKeepsChapters(m_order.format) && m_speech.timeline && m_speech.text)
        tags.chapters = SpokenChapterMarks(m_order.chapters, m_speech.text->joined(),
                                           m_speech.text->documentStart(), *m_speech.timeline,
                                           m_speech.sampleRate);
    // Tags go into the partial file before the commit, so the target is replaced only by a tagged
    // file; the subtitles follow the commit.
    if (!WriteSoundTags(file.path(), m_order.format, tags, &error) || !file.commit(&error))
        return false;
    return !m_order.subtitles || writeSubtitles(error);
}

bool SpeechExporter::writeSubtitles(QString &error)
{
    const QString path = SubtitlePathBeside(m_order.target, *m_order.subtitles, m_order.cuesFrom);
    std::vector<SubtitleCue> cues = m_spokenCues;
    // In a cue export the cues are those the schedule placed; otherwise they are built from the
    // rendered words and their sample positions.
    if (m_order.cues.empty()) {
        if (!m_speech.timeline || !m_speech.text || m_speech.sampleRate <= 0) {
            error = QStringLiteral("%1: the words of the speech are not known.").arg(path);
            return false;
        }
        cues = CueBuilder::build(m_speech.text->joined(), *m_speech.timeline, m_speech.sampleRate);
    }
    PartialFile partial;
    if (!partial.create(path, SubtitleExtension(*m_order.subtitles), &error))
        return false;
    QFile file(partial.path());
    const QByteArray bytes = WriteSubtitles(
        *m_order.subtitles, cues, {m_order.tags.title, m_order.tags.artist, m_order.tags.album});
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.close();
    return partial.commit(&error);
}

void SpeechExporter::stopWorker()
{
    if (m_worker.joinable()) {
        // The cancel flag is raised only for a worker still running; the schedule checks it before
        // each cue, and the copy and conversion are handed the same object. join() then waits for
        // the thread to end.
        if (m_transfer && !m_workerDone)
            m_transfer->cancel = true;
        m_worker.join();
    }
}

// The first share times its fraction, or, during a transfer, the whole first share plus the second
// share times the transfer's fraction; with weights 1 and 0 this is just the first fraction.
double SpeechExporter::fraction() const
{
    const double total = m_firstWeight + m_secondWeight;
    if (total <= 0)
        return 0;
    double done = m_firstWeight * m_firstFraction;
    if (m_step == Step::Transferring && m_transfer)
        done = m_firstWeight + m_secondWeight * m_transfer->fraction();
    return std::clamp(done / total, 0.0, 1.0);
}

std::optional<qint64> SpeechExporter::timeLeftMs() const
{
    return TimeLeftMs(elapsedMs(), fraction());
}

void SpeechExporter::restoreVoices()
{
    if (m_order.synchronous)
        m_voice.SetOutputFile(QString());
    // voice2 is resumed only when this export paused it and the session has not been paused since,
    // so a pause by the user stays.
    if (m_pausedVoice2 && m_session.IsPaused() == 0)
        m_voice2.Resume();
    m_pausedVoice2 = false;
}

void SpeechExporter::cancel()
{
    if (!running())
        return;
    // Only the rendering step has a voice to stop; in the other steps, stopWorker() cancels and
    // joins any worker.
    if (m_step == Step::Rendering) {
        m_voice.Stop();
        restoreVoices();
    }
    stopWorker();
    end(ExportOutcome::Cancelled);
}

void SpeechExporter::end(ExportOutcome::Kind kind, const QString &reason)
{
    // Guarded, so a second end() does nothing, such as one from a queued poll after a cancel;
    // m_step becomes Idle before finished(), so a handler may start the next export.
    if (!running())
        return;
    m_poll.stop();
    stopWorker();
    m_rendered.discard();
    m_output.discard();
    m_step = Step::Idle;
    Q_EMIT finished(ExportOutcome{kind, reason});
}
