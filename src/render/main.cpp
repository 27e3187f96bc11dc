// parlora-render: speaks documents into sound files without the window, with the voices,
// values and pronunciation list of Parlora.
//   parlora-render [options] INPUT... -o OUTPUT
#include "books/BookImport.h"
#include "books/ImportProgress.h"
#include "Chapters.h"
#include "engine/SpeechVoice.h"
#include "export/SoundFormat.h"
#include "parallel/ParallelRenderer.h"
#include "parallel/RunWorker.h"
#include "program/ProgramFolder.h"
#include "program/ProgramVersion.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "RenderRun.h"
#include "speaking/VoiceCatalogue.h"
#include "subtitles/SubtitleReader.h"
#include "text/Pronunciation.h"
#include "text/PronunciationFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include <vector>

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

// How often a wait for standard input asks whether to stop.
constexpr int kWaitMs = 100;

// Standard input, whole. Its writer may take its time or never end: a stop signal ends the
// wait (`stoppedBy`), as it ends a run.
std::optional<QByteArray> readStandardInput(QString &why, int &stoppedBy)
{
    QByteArray bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kWaitMs);
        if ((stoppedBy = PendingStop()) != 0)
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

// An input as the editor opens it, a book with its chapters; nothing, and why, when it
// cannot be read. Of what is no regular file only standard input is read.
std::optional<Book> readInput(const QString &path, QString &why, int &stoppedBy)
{
    ImportProgress progress;
    ImportResult read;
    if (path == u"-") {
        const auto bytes = readStandardInput(why, stoppedBy);
        if (!bytes)
            return std::nullopt;
        read = ImportBook(*bytes, QString(), progress);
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

// "en_GB" as "en-gb", the form of eSpeak's tags.
QString languageTag(const QString &language)
{
    return language.trimmed().toLower().replace(u'_', u'-');
}

// The first voice the window lists of the language tag `language` ("en-GB" finds en-gb),
// else of its language alone ("en"); 0 when there is none.
qint32 voiceOfLanguage(VoiceCatalogue &voices, const SpeechVoice &voice, const QString &language)
{
    const QString wanted = languageTag(language);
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

// Speaks the cues of the subtitle file `input` at their times into `output`.
int speakSubtitles(const QString &input, const QString &output, SoundFormat format,
                   const std::shared_ptr<SpeechEngine> &engine, SpeechVoice &voice,
                   ProgressBar &progress, RenderExtras extras)
{
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        progress.message(
            QStringLiteral("%1: %2: %3")
                .arg(QLatin1String(kName), input,
                     QFileInfo(input).isDir() ? systemError(EISDIR) : file.errorString()));
        return kFailed;
    }
    const auto read = SubtitleReader::read(file.readAll(), *SubtitleReader::formatOfPath(input));
    for (const SubtitleReader::Problem &problem : read.problems)
        progress.message(
            QStringLiteral("%1: %2: %3")
                .arg(QLatin1String(kName), input, SubtitleReader::problemText(problem)));
    if (read.cues.empty()) {
        progress.message(
            QStringLiteral("%1: %2: there is no cue to speak").arg(QLatin1String(kName), input));
        return kFailed;
    }
    qint64 total = 0;
    for (const SubtitleCue &cue : read.cues)
        total += cue.text.size();
    progress.start(total);
    RenderRun run(engine, voice, progress, std::move(extras));
    run.cuesTo(input, read.cues, output, format);
    if (run.stoppedBy() != 0) {
        progress.clear();
        return 128 + run.stoppedBy();
    }
    progress.finish();
    return run.failed() ? kFailed : 0;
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
    // A process that speaks runs of a long text for another: nothing else of the program.
    if (argc == 3 && std::strcmp(argv[1], "--worker") == 0)
        return RunWorkerMain(pid_t(std::atoll(argv[2])));

    const sigset_t stops = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr); // also for every thread started from here
    // A file that reaches the file size limit fails to grow and is reported, as in the
    // window, instead of ending the run with its hidden file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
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

    // A voice asked for by name is known before the inputs are read; without one, the first
    // book's language picks it.
    if (!options->voice.isEmpty() && chooseVoice(voices, voice, options->voice, {}) == 0)
        return usageError(QStringLiteral("there is no voice '%1' (--list-voices lists them)")
                              .arg(options->voice));
    int rate = 0, pitch = 0, volume = 0;
    if (!applyValue("rate", options->rate, voices.SpeedRange(), rate, error) ||
        !applyValue("pitch", options->pitch, voices.PitchRange(), pitch, error) ||
        !applyValue("volume", options->volume, voices.VolumeRange(), volume, error))
        return usageError(error);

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
        const QString listFolder = PronunciationListPlace::of(folder).folder();
        voice.SetPronunciationList(PronunciationList::fromFolder(listFolder, listError));
        if (listError.failed())
            message(listFolder, listError.Description);
    }

    // The inputs first, so that the progress knows the whole and the voice and the tags can
    // follow the first book; one that fails is left out.
    const bool subtitleInput =
        options->inputs.size() == 1 && IsSubtitleInput(options->inputs.front());
    bool inputFailed = false;
    std::vector<RenderInput> inputs;
    QStringList names; // of the inputs read, for messages
    qint64 total = 0;
    Book first; // what the first book says about itself, without its text
    for (const QString &input : subtitleInput ? QStringList() : options->inputs) {
        QString why;
        int stoppedBy = 0;
        const bool standardInput = input == u"-";
        const QString name = standardInput ? QStringLiteral("standard input") : input;
        if (auto book = readInput(input, why, stoppedBy)) {
            total += book->text.size();
            if (inputs.empty())
                first = {book->format, {}, {}, book->title, book->author, book->language};
            inputs.push_back({book->title.isEmpty()
                                  ? (standardInput ? name : QFileInfo(input).completeBaseName())
                                  : book->title,
                              std::move(book->text), std::move(book->chapters)});
            names << name;
        } else if (stoppedBy != 0) {
            return 128 + stoppedBy;
        } else {
            message(name, why);
            inputFailed = true;
        }
    }

    const qint32 chosen = chooseVoice(voices, voice, options->voice, first.language);
    if (chosen == 0)
        return usageError(QStringLiteral("there is no voice '%1' (--list-voices lists them)")
                              .arg(options->voice));
    voice.SetCurrentVoice(chosen);
    voice.SetSpeed(rate);
    voice.SetPitch(pitch);
    voice.SetVolume(volume);
    voice.SetSecondVolume(volume);

    const VoiceInfo &info = engine->voices()[size_t(chosen - 1)];
    RenderExtras extras;
    extras.subtitles = options->subtitles;
    extras.chapterMarks = options->chapterMarks;
    extras.numbered = (!options->split.isEmpty() && !options->chapterMarks) || options->chapters;
    // A book names itself: its title, its author as the artist, itself as the album, its
    // language; the options win.
    const QString bookTitle = options->title.isEmpty() ? first.title : options->title;
    extras.tags.title =
        extras.numbered || !bookTitle.isEmpty() || inputs.empty() ? bookTitle : inputs.front().name;
    extras.tags.artist = options->artist.isEmpty() ? first.author : options->artist;
    extras.tags.album = options->album.isEmpty() ? first.title : options->album;
    extras.tags.language =
        first.language.isEmpty() ? QString::fromLatin1(info.language) : languageTag(first.language);
    extras.tags.comment = SoundComment(info.name);

    if (subtitleInput)
        return speakSubtitles(options->inputs.front(), options->output, format, engine, voice,
                              progress, std::move(extras));

    if (inputs.empty())
        return kFailed;

    std::vector<RenderTarget> targets;
    if (options->chapters) {
        targets = ChapterTargets(options->output, inputs);
    } else if (options->split.isEmpty()) {
        // A book's own chapters are marked as --split's are.
        targets = options->chapterMarks ? MarkedTarget(options->output, OwnChapters(inputs))
                                        : SingleTarget(options->output, inputs);
    } else {
        ChapterSplit split = SplitChapters(inputs, pattern);
        if (split.undecidedInput >= 0) {
            message(QStringLiteral("%1: line %2")
                        .arg(names.at(split.undecidedInput))
                        .arg(split.undecidedLine),
                    QStringLiteral("--split cannot tell whether this line matches: the pattern "
                                   "needs more than the matcher's limit on a line this long; "
                                   "give a simpler pattern"));
            return kFailed;
        }
        targets = options->chapterMarks
                      ? MarkedTarget(options->output, std::move(split.chapters))
                      : NumberedTargets(options->output, std::move(split.chapters));
    }
    inputs.clear();
    progress.start(total);
    RenderRun run(engine, voice, progress, std::move(extras));
    // Long texts go to processes of this very program.
    run.setParallel(QCoreApplication::applicationFilePath(),
                    options->jobs > 0 ? options->jobs : ParallelRenderer::UsableCores());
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
