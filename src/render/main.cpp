// parlora-render: speaks documents into sound files without the window, with the voices,
// values and pronunciation list of Parlora.
//   parlora-render [options] INPUT... -o OUTPUT
#include "books/BookImport.h"
#include "books/ImportProgress.h"
#include "Chapters.h"
#include "engine/SpeechVoice.h"
#include "export/PartialFile.h"
#include "export/SoundFileWriter.h"
#include "export/SoundFormat.h"
#include "export/SpeechRenderer.h"
#include "export/WavStream.h"
#include "program/ProgramFolder.h"
#include "program/ProgramVersion.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "speaking/VoiceCatalogue.h"
#include "text/Pronunciation.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

constexpr int kFailed = 1;
constexpr int kUsage = 2;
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

// An input as the editor opens it; nothing, and why, when it cannot be read.
std::optional<Book> readInput(const QString &path, QString &why)
{
    ImportProgress progress;
    ImportResult read;
    if (path == u"-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            why = in.errorString();
            return std::nullopt;
        }
        const QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            why = in.errorString();
            return std::nullopt;
        }
        read = ImportBook(bytes, QString(), progress);
    } else {
        const QFileInfo info(path);
        if (!info.exists()) {
            why = systemError(ENOENT);
            return std::nullopt;
        }
        if (info.isDir()) {
            why = systemError(EISDIR);
            return std::nullopt;
        }
        read = ImportBook(path, progress);
    }
    if (read.error.failed()) {
        why = read.error.failure == ImportFailure::Unreadable && !read.error.detail.isEmpty()
                  ? read.error.detail
                  : QLatin1String(TextOf(read.error.failure).english) +
                        (read.error.detail.isEmpty()
                             ? QString()
                             : QStringLiteral(" (%1)").arg(read.error.detail));
        return std::nullopt;
    }
    return std::move(read.book);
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

    // Renders `target` as a WAV stream to standard output.
    void toStandardOutput(const RenderTarget &target)
    {
        WavStream stream(STDOUT_FILENO, m_voice.engine().sampleRate());
        const bool spoken = speak(target, [&stream](const int16_t *samples, qint64 count) {
            return stream.write(samples, count);
        });
        if (m_stoppedBy == 0 && (!spoken || !stream.finish()))
            fail(QStringLiteral("standard output"),
                 m_error.isEmpty() ? stream.errorString() : m_error);
    }

    qint64 done = 0; // characters spoken so far, of every target

private:
    bool speak(const RenderTarget &target, const SpeechRenderer::Sink &sink)
    {
        m_error.clear();
        for (const QString &text : target.texts) {
            ErrorRecord warning;
            const ErrorRecord failure = m_renderer.render(
                m_voice, text, sink, [this](qsizetype offset) { m_progress.update(done + offset); },
                [this] { return (m_stoppedBy = pendingStop()) != 0; }, &warning);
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

// The first voice the window lists of the language tag `language` ("en-GB" finds en-gb),
// else of its language alone ("en"); 0 when there is none.
qint32 voiceOfLanguage(VoiceCatalogue &voices, const SpeechVoice &voice, const QString &language)
{
    const QString wanted = language.toLower().replace(u'_', u'-');
    if (wanted.isEmpty())
        return 0;
    const QString primary = wanted.section(u'-', 0, 0);
    qint32 fallback = 0;
    for (const QString &candidate : voices.Names(VoiceCatalogue::AllVoices)) {
        const qint32 number = voices.GetVoiceIndex(candidate);
        const QString tag =
            QString::fromLatin1(voice.engine().voices()[size_t(number - 1)].language).toLower();
        if (tag == wanted)
            return number;
        if (fallback == 0 && (tag == primary || tag.section(u'-', 0, 0) == primary))
            fallback = number;
    }
    return fallback;
}

// The voice called `name` as the window lists it, else the first it lists of that language
// tag; without a name, one of the book's language, else the first it lists. 0 when there is
// none.
qint32 chooseVoice(VoiceCatalogue &voices, const SpeechVoice &voice, const QString &name,
                   const QString &bookLanguage)
{
    const QStringList listed = voices.Names(VoiceCatalogue::AllVoices);
    if (name.isEmpty()) {
        if (const qint32 number = voiceOfLanguage(voices, voice, bookLanguage))
            return number;
        return listed.isEmpty() ? 0 : voices.GetVoiceIndex(listed.first());
    }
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

// Qt's GUI classes complain once when the session has no runtime folder (as root, in a
// service): nothing a user of a shell needs to read. Every other message goes on.
QtMessageHandler qtMessages = nullptr;
void quietRuntimeFolder(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        qtMessages(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    const sigset_t stops = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr); // also for every thread started from here
    // Qt's HTML and Markdown readers need Qt's GUI classes (fonts), never a screen.
    qputenv("QT_QPA_PLATFORM", "minimal");
    qtMessages = qInstallMessageHandler(quietRuntimeFolder);
    QGuiApplication app(argc, argv);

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

    // The inputs first, so that the progress knows the whole and the voice can follow the
    // book's language; one that fails is left out.
    bool inputFailed = false;
    QList<Book> books;
    qint64 total = 0;
    QString bookLanguage;
    for (const QString &input : options->inputs) {
        QString why;
        if (auto book = readInput(input, why)) {
            total += book->text.size();
            if (bookLanguage.isEmpty())
                bookLanguage = book->language;
            books << std::move(*book);
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", kName,
                         (input == u"-" ? QStringLiteral("standard input") : input)
                             .toLocal8Bit()
                             .constData(),
                         why.toLocal8Bit().constData());
            inputFailed = true;
        }
    }

    const qint32 chosen = chooseVoice(voices, voice, options->voice, bookLanguage);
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

    if (books.isEmpty())
        return kFailed;

    std::vector<RenderTarget> targets;
    if (options->chapters) {
        targets = ChapterTargets(options->output, books);
    } else {
        QStringList texts;
        for (Book &book : books)
            texts << std::move(book.text);
        targets = options->split.isEmpty() ? SingleTarget(options->output, texts)
                                           : SplitTargets(options->output, texts, pattern);
    }
    books.clear();
    progress.start(total);
    Run run(engine, voice, progress);
    for (const RenderTarget &target : targets) {
        if (toStandardOutput)
            run.toStandardOutput(target);
        else
            run.toFile(target, format);
        if (run.stoppedBy() != 0) {
            progress.clear();
            return 128 + run.stoppedBy();
        }
    }
    progress.finish();
    return inputFailed || run.failed() ? kFailed : 0;
}
