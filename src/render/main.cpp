// parlora-render: speaks text files into sound files without the window, with the voices,
// values and pronunciation list of Parlora.
//   parlora-render [options] INPUT... -o OUTPUT
#include "Chapters.h"
#include "document/DocumentFile.h"
#include "engine/SpeechVoice.h"
#include "export/PartialFile.h"
#include "export/SoundFileWriter.h"
#include "export/SoundFormat.h"
#include "export/SpeechRenderer.h"
#include "export/WavStream.h"
#include "platform/RegularFile.h"
#include "program/ProgramFolder.h"
#include "program/ProgramVersion.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "speaking/VoiceCatalogue.h"
#include "text/Pronunciation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kFailed = 1;
constexpr int kUsage = 2;
// How often a wait for standard input or for a pipe's reader asks whether to stop.
constexpr int kWaitMs = 100;
const char *const kName = "parlora-render";

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int usageError(const QString &error)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more.\n", kName,
                 error.toLocal8Bit().constData(), kName);
    return kUsage;
}

void print(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// The signals that end a run; they are held back and looked at between blocks of sound, so
// that a run ends without leaving half a file.
sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

int pendingStop()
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

// Standard input, whole. Its writer may take its time or never end: a stop signal ends the
// wait (`stoppedBy`), as it ends a run.
std::optional<QByteArray> readStandardInput(QString &why, int &stoppedBy)
{
    QByteArray bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kWaitMs);
        if ((stoppedBy = pendingStop()) != 0)
            return std::nullopt;
        if (polled == 0 || (polled < 0 && errno == EINTR))
            continue;
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0) {
            why = systemError(errno);
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer.data(), got);
    }
}

// The text of an input as the editor reads it; nothing, and why, when it cannot be read. Of
// what is no regular file only standard input is read.
std::optional<QString> readInput(const QString &path, QString &why, int &stoppedBy)
{
    if (path == u"-") {
        const auto bytes = readStandardInput(why, stoppedBy);
        return bytes ? std::optional(DocumentFile::decode(*bytes)) : std::nullopt;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        why = systemError(ENOENT);
        return std::nullopt;
    }
    if (info.isDir()) {
        why = systemError(EISDIR);
        return std::nullopt;
    }
    DocumentFile::ReadResult read = DocumentFile::read(path);
    if (read.status != DocumentFile::ReadStatus::Ok) {
        why = read.error.isEmpty() ? systemError(EIO) : read.error;
        return std::nullopt;
    }
    return std::move(read.text);
}

// A named pipe or a device opened to write into, without replacing it; a pipe's reader is
// waited for until a stop signal comes (`stoppedBy`). -1, and why, when it cannot be.
int openStreamTarget(const QString &path, QString &why, int &stoppedBy)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info {
            };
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
            why = systemError(errno);
            return -1;
        }
        if ((stoppedBy = pendingStop()) != 0)
            return -1;
        ::poll(nullptr, 0, kWaitMs);
    }
}

// One run: the voice and its values are set on `voice`, the texts read.
class Run
{
public:
    Run(std::shared_ptr<SpeechEngine> engine, SpeechVoice &voice, ProgressBar &progress)
        : m_voice(voice), m_renderer(std::move(engine)), m_progress(progress)
    {
    }

    void fail(const QString &file, const QString &why)
    {
        m_progress.message(QStringLiteral("%1: %2: %3").arg(QLatin1String(kName), file, why));
        m_failed = true;
    }
    bool failed() const { return m_failed; }
    int stoppedBy() const { return m_stoppedBy; }

    // Renders `target` into its file in `format`; a named pipe or a device there takes the
    // sound as a WAV stream.
    void toTarget(const RenderTarget &target, SoundFormat format)
    {
        const RegularFile::Kind kind = RegularFile::KindOf(target.path);
        if (kind != RegularFile::Kind::NamedPipe && kind != RegularFile::Kind::CharacterDevice)
            return toFile(target, format);
        if (format != SoundFormat::Wav)
            return fail(target.path, QStringLiteral("%1: only WAV can be written into it")
                                         .arg(RegularFile::Refusal(kind)));
        QString why;
        const int fd = openStreamTarget(target.path, why, m_stoppedBy);
        if (m_stoppedBy != 0)
            return;
        if (fd < 0)
            return fail(target.path, why);
        toStream(target, fd, target.path);
        ::close(fd);
    }

    // Renders `target` as a WAV stream into `fd`, named `name` in messages.
    void toStream(const RenderTarget &target, int fd, const QString &name)
    {
        WavStream stream(fd, m_voice.engine().sampleRate());
        stream.setStopCheck([this] { return stopped(); });
        const bool spoken = speak(target, [&stream](const int16_t *samples, qint64 count) {
            return stream.write(samples, count);
        });
        if (m_stoppedBy == 0 && (!spoken || !stream.finish()))
            fail(name, m_error.isEmpty() ? stream.errorString() : m_error);
    }

    qint64 done = 0; // characters spoken so far, of every target

private:
    bool stopped() { return (m_stoppedBy = pendingStop()) != 0; }

    // Renders `target` into a file in `format`, in its place only once it is whole.
    void toFile(const RenderTarget &target, SoundFormat format)
    {
        const QString extension = QLatin1String(SoundFormatInfo(format).extension);
        PartialFile partial;
        QString why;
        if (!partial.create(target.path, extension, &why))
            return fail(target.path, why);
        SoundFileWriter writer(m_voice.engine().sampleRate(), format);
        if (!writer.open(partial.path()))
            return fail(target.path, writer.errorString());
        const bool spoken = speak(target, [&writer](const int16_t *samples, qint64 count) {
            return writer.write(samples, count);
        });
        if (m_stoppedBy != 0)
            return;
        if (!spoken || !writer.finish())
            return fail(target.path, m_error.isEmpty() ? writer.errorString() : m_error);
        if (!partial.commit(&why))
            fail(target.path, why);
    }

    bool speak(const RenderTarget &target, const SpeechRenderer::Sink &sink)
    {
        m_error.clear();
        for (const QString &text : target.texts) {
            ErrorRecord warning;
            const ErrorRecord failure = m_renderer.render(
                m_voice, text, sink, [this](qsizetype offset) { m_progress.update(done + offset); },
                [this] { return stopped(); }, &warning);
            if (warning.failed())
                m_progress.message(
                    QStringLiteral("%1: %2: %3")
                        .arg(QLatin1String(kName), target.path, warning.Description));
            if (m_stoppedBy != 0)
                return false;
            if (failure.failed()) {
                m_error = failure.Description; // empty: the sink's own
                return false;
            }
            done += text.size();
            m_progress.update(done);
        }
        return true;
    }

    SpeechVoice &m_voice;
    SpeechRenderer m_renderer;
    ProgressBar &m_progress;
    QString m_error;
    bool m_failed = false;
    int m_stoppedBy = 0;
};

// The voice called `name` as the window lists it, else the first it lists of that language
// tag; the first it lists for none. 0 when there is none.
qint32 chooseVoice(VoiceCatalogue &voices, const SpeechVoice &voice, const QString &name)
{
    const QStringList listed = voices.Names(VoiceCatalogue::AllVoices);
    if (name.isEmpty())
        return listed.isEmpty() ? 0 : voices.GetVoiceIndex(listed.first());
    if (const qint32 voice = voices.GetVoiceIndex(name))
        return voice;
    for (const QString &candidate : listed) {
        const qint32 number = voices.GetVoiceIndex(candidate);
        const QByteArray &tag = voice.engine().voices()[size_t(number - 1)].language;
        if (QString::fromLatin1(tag).compare(name, Qt::CaseInsensitive) == 0)
            return number;
    }
    return 0;
}

int listVoices(VoiceCatalogue &voices, const SpeechVoice &voice)
{
    for (const QString &name : voices.Names(VoiceCatalogue::AllVoices)) {
        const qint32 number = voices.GetVoiceIndex(name);
        print(stdout,
              QStringLiteral("%1\t%2\t%3\n")
                  .arg(name,
                       voices.IsMale(number) ? QStringLiteral("male") : QStringLiteral("female"),
                       QString::fromLatin1(voice.engine().voices()[size_t(number - 1)].language)));
    }
    return 0;
}

// A value of the option `name` within the window's range for it; false (and the message)
// when it is outside.
bool applyValue(const char *name, std::optional<int> value,
                std::optional<VoiceCatalogue::SliderRange> range, int &out, QString &error)
{
    if (!range)
        return true;
    out = value.value_or(range->value);
    if (out >= range->minimum && out <= range->maximum)
        return true;
    error = QStringLiteral("--%1 must be from %2 to %3, not %4")
                .arg(QLatin1String(name))
                .arg(range->minimum)
                .arg(range->maximum)
                .arg(out);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const sigset_t stops = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr); // also for every thread started from here
    // A file that reaches the file size limit fails to grow and is reported, as in the
    // window, instead of ending the run with its hidden file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);

    QString error;
    const auto options = RenderOptions::parse(QCoreApplication::arguments(), error);
    if (!options)
        return usageError(error);
    if (options->help) {
        print(stdout, RenderUsage());
        return 0;
    }
    if (options->version) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QLatin1String(kName), ProgramVersion::Text()));
        return 0;
    }

    const auto engine = SpeechEngine::shared();
    if (!engine->ready()) {
        print(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kName), engine->initError()));
        return kFailed;
    }
    SpeechVoice voice(engine);
    const ProgramFolder folder = ProgramFolder::ofExecutable();
    VoiceCatalogue voices(voice, folder);
    if (options->listVoices)
        return listVoices(voices, voice);

    const qint32 chosen = chooseVoice(voices, voice, options->voice);
    if (chosen == 0)
        return usageError(QStringLiteral("there is no voice '%1' (--list-voices lists them)")
                              .arg(options->voice));
    voice.SetCurrentVoice(chosen);
    int rate = 0, pitch = 0, volume = 0;
    if (!applyValue("rate", options->rate, voices.SpeedRange(), rate, error) ||
        !applyValue("pitch", options->pitch, voices.PitchRange(), pitch, error) ||
        !applyValue("volume", options->volume, voices.VolumeRange(), volume, error))
        return usageError(error);
    voice.SetSpeed(rate);
    voice.SetPitch(pitch);
    voice.SetVolume(volume);
    voice.SetSecondVolume(volume);

    const bool toStandardOutput = options->output == u"-";
    SoundFormat format = SoundFormat::Wav;
    if (!toStandardOutput) {
        const QString suffix = QFileInfo(options->output).suffix();
        const auto named = SoundFormatForExtension(suffix);
        if (!suffix.isEmpty() && !named)
            return usageError(QStringLiteral("%1: no sound format is called '%2' "
                                             "(wav, mp3, ogg, opus, flac)")
                                  .arg(options->output, suffix));
        format = named.value_or(SoundFormat::Wav);
    }
    QRegularExpression pattern(options->split);
    if (!options->split.isEmpty() && !pattern.isValid())
        return usageError(QStringLiteral("--split: %1").arg(pattern.errorString()));

    ProgressBar progress(stderr, isatty(STDERR_FILENO) != 0);
    const auto message = [&progress](const QString &file, const QString &why) {
        progress.message(QStringLiteral("%1: %2: %3").arg(QLatin1String(kName), file, why));
    };
    if (options->correction) {
        ErrorRecord listError;
        const QString listPath = PronunciationListPath(folder);
        voice.SetPronunciationList(PronunciationList::fromFile(listPath, listError));
        if (listError.failed())
            message(listPath, listError.Description);
    }

    // The inputs first, so that the progress knows the whole; one that fails is left out.
    bool inputFailed = false;
    QStringList texts;
    QStringList names; // of the inputs read, for messages
    qint64 total = 0;
    for (const QString &input : options->inputs) {
        QString why;
        int stoppedBy = 0;
        const QString name = input == u"-" ? QStringLiteral("standard input") : input;
        if (auto text = readInput(input, why, stoppedBy)) {
            total += text->size();
            texts << std::move(*text);
            names << name;
        } else if (stoppedBy != 0) {
            return 128 + stoppedBy;
        } else {
            message(name, why);
            inputFailed = true;
        }
    }
    if (texts.isEmpty())
        return kFailed;

    std::vector<RenderTarget> targets;
    if (options->split.isEmpty()) {
        targets = SingleTarget(options->output, texts);
    } else {
        SplitResult split = SplitTargets(options->output, texts, pattern);
        if (split.undecidedText >= 0) {
            message(QStringLiteral("%1: line %2")
                        .arg(names.at(split.undecidedText))
                        .arg(split.undecidedLine),
                    QStringLiteral("--split cannot tell whether this line matches: the pattern "
                                   "needs more than the matcher's limit on a line this long; "
                                   "give a simpler pattern"));
            return kFailed;
        }
        targets = std::move(split.targets);
    }
    texts.clear();
    progress.start(total);
    Run run(engine, voice, progress);
    for (const RenderTarget &target : targets) {
        if (toStandardOutput)
            run.toStream(target, STDOUT_FILENO, QStringLiteral("standard output"));
        else
            run.toTarget(target, format);
        if (run.stoppedBy() != 0) {
            progress.clear();
            return 128 + run.stoppedBy();
        }
    }
    progress.finish();
    return inputFailed || run.failed() ? kFailed : 0;
}
