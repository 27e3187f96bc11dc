/*
 * Renders each target's speech into a sound file, a named pipe or device, or standard output, and
 * puts the subtitles beside a file. `toTarget` sends regular paths to `toFile`, which writes
 * through a `PartialFile` and `SoundFileWriter`, then tags, commits and writes subtitles; pipes
 * and devices get a WAV stream through `toStream`. Both take a `Produce` callback that feeds
 * samples into a sink: `speak` walks a target's chapters and texts, and `speakCues` places
 * subtitle cues at their times. `m_error` carries a producer's failure text, where empty means the
 * writer's own error. `m_stoppedBy` records a pending stop signal, and `done` counts characters
 * across every target for the progress bar.
 */
#include "RenderRun.h"

#include "engine/SpeechVoice.h"
#include "export/PartialFile.h"
#include "export/SoundFileWriter.h"
#include "export/TextRenderer.h"
#include "export/WavStream.h"
#include "platform/RegularFile.h"
#include "ProgressBar.h"
#include "subtitles/CueBuilder.h"
#include "subtitles/CueSchedule.h"
#include "subtitles/SpeechTimeline.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Put before every message, as in main's messages.
const char *const kName = "parlora-render";

// Samples that stay quiet below this are silence; the speech's own level, before the volume.
int quietLevel(int volume)
{
    // A volume of kDefaultVolume gives 256 and half of it about 128; the floor of 1 keeps the
    // threshold positive even at volume 0.
    return std::max(1, 256 * volume / SpeechVoice::kDefaultVolume);
}

// How often a wait for a pipe's reader asks whether to stop.
constexpr int kWaitMs = 100;

// A named pipe or a device opened to write into, without replacing it; a pipe's reader is
// waited for until a stop signal comes (`stoppedBy`). -1, and why, when it cannot be.
int openStreamTarget(const QString &path, QString &why, int &stoppedBy)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        // Without O_CREAT nothing is created or truncated; O_NONBLOCK makes opening a pipe that
        // has no reader fail with ENXIO instead of blocking, so the loop can check for stop
        // signals.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info {
            };
            // The kind is checked again on the open descriptor, because the path may have been
            // replaced after the caller looked at it.
            if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
                ::close(fd);
                why = QStringLiteral("It changed while it was opened");
                return -1;
            }
            // The writes wait for room themselves, asking whether to stop meanwhile.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        // ENXIO: a pipe without a reader yet.
        if (errno != ENXIO && errno != EINTR) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        // On a stop, -1 is returned with `why` left untouched; callers check `stoppedBy` before
        // looking at the descriptor.
        if ((stoppedBy = PendingStop()) != 0)
            return -1;
        ::poll(nullptr, 0, kWaitMs);
    }
}

} // namespace

// The set that main blocks, so that these signals stay pending instead of ending the process.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

// sigpending only reads the blocked signals without clearing them, so once one arrives every later
// check sees it too. SIGINT wins when several are pending, and a failed sigpending counts as no
// stop.
int PendingStop()
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&pending, signal))
            return signal;
    }
    return 0;
}

// Members are built in declaration order, so m_engine copies `engine` before m_renderer moves it;
// declaring m_renderer first would leave m_engine empty.
RenderRun::RenderRun(std::shared_ptr<SpeechEngine> engine, SpeechVoice &voice,
                     ProgressBar &progress, RenderExtras extras)
    : m_engine(engine), m_voice(voice), m_renderer(std::move(engine)), m_progress(progress),
      m_extras(std::move(extras))
{
}

void RenderRun::fail(const QString &file, const QString &why)
{
    // Unlike warn, this makes the run's exit status a failure.
    warn(file, why);
    m_failed = true;
}

void RenderRun::warn(const QString &file, const QString &why)
{
    m_progress.message(QStringLiteral("%1: %2: %3").arg(QLatin1String(kName), file, why));
}

void RenderRun::toFile(const RenderTarget &target, SoundFormat format)
{
    // The timeline is built only when subtitles are asked for.
    const bool subtitles = m_extras.subtitles.has_value();
    toFile(
        target.path, target.chapters.empty() ? QString() : target.chapters.front().title, format,
        [this, &target, subtitles](const SpeechRenderer::Sink &sink, Spoken &spoken) {
            // Timeline blocks are a two-hundredth of a second, for example 110 samples at 22050
            // Hz.
            SpeechTimeline timeline(m_engine->sampleRate() / 200, quietLevel(m_voice.Volume()));
            if (!speak(target, sink, spoken, subtitles ? &timeline : nullptr))
                return false;
            if (subtitles)
                spoken.cues = CueBuilder::build(spoken.text, timeline, m_engine->sampleRate());
            return true;
        },
        &target);
}

void RenderRun::toTarget(const RenderTarget &target, SoundFormat format)
{
    const RegularFile::Kind kind = RegularFile::KindOf(target.path);
    // Anything but a pipe or a character device goes to toFile, which puts a new file in its
    // place.
    if (kind != RegularFile::Kind::NamedPipe && kind != RegularFile::Kind::CharacterDevice)
        return toFile(target, format);
    if (format != SoundFormat::Wav)
        return fail(
            target.path,
            QStringLiteral("%1: only WAV can be written into it").arg(RegularFile::Refusal(kind)));
    QString why;
    const int fd = openStreamTarget(target.path, why, m_stoppedBy);
    // The stop is checked before the descriptor, because a stop also gives -1 and must not be
    // reported as a failure.
    if (m_stoppedBy != 0)
        return;
    if (fd < 0)
        return fail(target.path, why);
    // toStream reports the stream's failures; the descriptor is closed here, where it was opened.
    toStream(target, fd, target.path);
    ::close(fd);
}

void RenderRun::toStream(const RenderTarget &target, int fd, const QString &name)
{
    toStream([this, &target](const SpeechRenderer::Sink &sink,
                             Spoken &spoken) { return speak(target, sink, spoken, nullptr); },
             fd, name);
}

void RenderRun::cuesTo(const QString &input, const std::vector<SubtitleCue> &cues,
                       const QString &output, SoundFormat format)
{
    const Produce produce = [this, &input, &cues](const SpeechRenderer::Sink &sink,
                                                  Spoken &spoken) {
        return speakCues(input, cues, sink, spoken);
    };
    if (output == u"-")
        return toStream(produce, STDOUT_FILENO, QStringLiteral("standard output"));
    // The file is named after the subtitle file's base name, and `input` is passed on so the
    // subtitle path can follow it.
    toFile(output, QFileInfo(input).completeBaseName(), format, produce, nullptr, input);
}

void RenderRun::toFile(const QString &path, const QString &name, SoundFormat format,
                       const Produce &produce, const RenderTarget *target,
                       const QString &spokenFrom)
{
    const QString extension = QLatin1String(SoundFormatInfo(format).extension);
    PartialFile partial;
    QString why;
    if (!partial.create(path, extension, &why))
        return fail(path, why);
    SoundFileWriter writer(m_engine->sampleRate(), format);
    if (!writer.open(partial.path()))
        return fail(path, writer.errorString());
    // Cleared so that an earlier target's failure text cannot stand for this one's.
    m_error.clear();
    Spoken spoken;
    const bool produced = produce(
        [&writer](const int16_t *samples, qint64 count) { return writer.write(samples, count); },
        spoken);
    // A stop returns before commit, so no half-written file takes the path's place, and it is not
    // counted as a failure.
    if (m_stoppedBy != 0)
        return;
    // An empty m_error means the sink itself failed, so the writer's own error explains it.
    if (!produced || !writer.finish())
        return fail(path, m_error.isEmpty() ? writer.errorString() : m_error);
    const SoundTags tags = tagsFor(target, name, spoken, writer.samplesWritten());
    // A tagging failure marks the run failed, but the sound is still committed.
    if (!WriteSoundTags(partial.path(), format, tags, &why))
        fail(path, why);
    if (!partial.commit(&why))
        return fail(path, why);
    // Subtitles are written only once the sound is in place, with the same title, artist and album
    // as the tags.
    if (m_extras.subtitles)
        writeSubtitles(path, spoken.cues, {tags.title, tags.artist, tags.album}, spokenFrom);
}

void RenderRun::toStream(const Produce &produce, int fd, const QString &name)
{
    WavStream stream(fd, m_engine->sampleRate());
    // This lets stream writes that wait on a slow reader end on a stop signal.
    stream.setStopCheck([this] { return (m_stoppedBy = PendingStop()) != 0; });
    m_error.clear();
    Spoken spoken;
    const bool produced = produce(
        [&stream](const int16_t *samples, qint64 count) { return stream.write(samples, count); },
        spoken);
    if (m_stoppedBy == 0 && (!produced || !stream.finish()))
        fail(name, m_error.isEmpty() ? stream.errorString() : m_error);
}

bool RenderRun::speak(const RenderTarget &target, const SpeechRenderer::Sink &sink, Spoken &spoken,
                      SpeechTimeline *timeline)
{
    qint64 samples = 0;
    // Counting the samples gives each chapter's start; two chapters after 44100 samples of the
    // first give starts 0 and 44100.
    const SpeechRenderer::Sink counted = [&samples, &sink](const int16_t *s, qint64 n) {
        samples += n;
        return sink(s, n);
    };
    for (const RenderChapter &chapter : target.chapters) {
        spoken.starts.push_back(samples);
        for (const QString &text : chapter.texts) {
            // Texts apart, so that a sentence never runs from one into the next.
            if (!spoken.text.isEmpty())
                spoken.text += QStringLiteral("\n\n");
            // Without a timeline spoken.text stays empty, so no separator is added either and
            // `offset` stays 0.
            const qsizetype offset = spoken.text.size();
            if (timeline)
                spoken.text += text;
            ErrorRecord warning;
            const ErrorRecord failure = m_renderer.render(
                m_voice, text, counted, [this](qsizetype at) { m_progress.update(done + at); },
                [this] { return (m_stoppedBy = PendingStop()) != 0; }, &warning, timeline, offset);
            // A warning is reported, but rendering goes on.
            if (warning.failed())
                warn(target.path, warning.Description);
            if (m_stoppedBy != 0)
                return false;
            if (failure.failed()) {
                m_error = failure.Description; // empty: the sink's own
                return false;
            }
            done += text.size();
            m_progress.update(done);
        }
    }
    return true;
}

bool RenderRun::speakCues(const QString &input, const std::vector<SubtitleCue> &cues,
                          const SpeechRenderer::Sink &sink, Spoken &spoken)
{
    ErrorRecord failure;
    // When the engine cannot make a renderer, `speak` is empty and `failure` says why.
    const TextRenderer voice = MakeTextRenderer(m_engine, m_voice, failure);
    if (!voice.speak) {
        m_error = failure.Description;
        return false;
    }
    CueSchedule schedule(voice.sampleRate, voice.rate, voice.fastest, quietLevel(m_voice.Volume()));
    const bool scheduled = schedule.run(
        cues,
        [&](const QString &text, int rate) -> std::optional<std::vector<int16_t>> {
            if ((m_stoppedBy = PendingStop()) != 0)
                return std::nullopt;
            auto samples = voice.speak(text, rate);
            // Only the first try at the base rate counts, so the counted characters add up to the
            // cue texts' total that the bar was started with.
            if (rate == voice.rate) { // not again when it is sped up
                done += text.size();
                m_progress.update(done);
            }
            return samples;
        },
        sink);
    // Overruns are reported even when scheduling failed.
    for (const CueSchedule::Placed &placed : schedule.overruns())
        warn(input, CueSchedule::overrunText(placed, cues));
    if (!scheduled) {
        // A sink failure leaves m_error empty, so the writer's or stream's error is used.
        m_error = schedule.sinkFailed() ? QString()
                                        : QStringLiteral("The speech engine refused the text.");
        return false;
    }
    // The cues at the times they were actually spoken, for the subtitles.
    spoken.cues = schedule.spokenCues(cues);
    return true;
}

SoundTags RenderRun::tagsFor(const RenderTarget *target, const QString &name, const Spoken &spoken,
                             qint64 samples) const
{
    SoundTags tags = m_extras.tags;
    // Sample 22050 at 22050 Hz is 1000 ms.
    const auto ms = [this](qint64 sample) { return sample * 1000 / m_engine->sampleRate(); };
    // The album falls back to the given title, then to `name`, before the title is replaced by the
    // file's own name.
    if (m_extras.numbered) {
        // A book in numbered files: the book is the album, each file its chapter.
        if (tags.album.isEmpty())
            tags.album = tags.title.isEmpty() ? name : tags.title;
        tags.title = name;
    } else if (tags.title.isEmpty()) {
        tags.title = name;
    }
    if (target) {
        tags.track = target->track;
        tags.trackTotal = target->trackTotal;
        if (m_extras.chapterMarks) {
            // Marks go only as far as both lists reach; each chapter ends where the next starts,
            // and the last at the total sample count.
            for (size_t i = 0; i < spoken.starts.size() && i < target->chapters.size(); ++i) {
                const qint64 end = i + 1 < spoken.starts.size() ? spoken.starts[i + 1] : samples;
                tags.chapters.push_back({ms(spoken.starts[i]), ms(end), target->chapters[i].title});
            }
        }
    }
    return tags;
}

void RenderRun::writeSubtitles(const QString &soundPath, const std::vector<SubtitleCue> &cues,
                               const SubtitleHeader &header, const QString &spokenFrom)
{
    const SubtitleFormat format = *m_extras.subtitles;
    const QString path = SubtitlePathBeside(soundPath, format, spokenFrom);
    PartialFile partial;
    QString why;
    if (!partial.create(path, SubtitleExtension(format), &why))
        return fail(path, why);
    QFile file(partial.path());
    const QByteArray bytes = WriteSubtitles(format, cues, header);
    // A short write or a failed flush counts as a failure, and nothing is committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return fail(path, file.errorString());
    file.close();
    if (!partial.commit(&why))
        fail(path, why);
}
