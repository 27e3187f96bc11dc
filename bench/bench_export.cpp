// Export figures beside the command-line tools that do the same job, in one run, on the
// rendering of the same 50 KB text:
//  1. asynchronous export to WAV beside `cp` of the temporary file;
//  2. asynchronous export to MP3, Opus and FLAC beside `lame`, `opusenc` and `flac` on that
//     temporary WAV, at the same settings (48 kbit/s CBR, 32 kbit/s, level 5);
//  3. synchronous export to WAV beside `espeak-ng -w` on the same text, voice and speed;
//  4. peak memory of a synchronous MP3 export of a 5 MB text (--memory-kb N for another size)
//     beside `espeak-ng -w` rendering the same text.
// Options: --runs N (best of N for the fast steps, default 3), --skip-encoders, --skip-memory.
#include "BenchRun.h"
#include "engine/EspeakSpeechControl.h"
#include "export/SpeechExporter.h"
#include "settings/MemorySettings.h"
#include "speaking/SpeakingSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Everything an export needs, built once: settings, a temporary folder as the program folder, the
// two espeak voices and the speaking session over them.
struct Exporting {
    MemorySettings settings;
    QTemporaryDir program;
    EspeakSpeechControl voice;
    EspeakSpeechControl voice2;
    // Members are built in declaration order, so the session is made after the settings, folder
    // and voices it takes.
    SpeakingSession session{voice, voice2, settings, ProgramFolder(program.path())};
    qint32 voiceNumber = 1;

    Exporting()
    {
        settings.setValue(SettingKeys::CorrectSpeech, QStringLiteral("0"));
        // Picks the first voice whose name starts with "English"; voices are numbered from 1, and
        // 1 stays when none matches.
        for (qint32 v = 1; v <= voice.VoiceCount(); ++v) {
            if (voice.VoiceName(v).startsWith(QStringLiteral("English"))) {
                voiceNumber = v;
                break;
            }
        }
    }
    QByteArray espeakVoice() const
    {
        // voiceNumber is one-based, hence the -1; this name is what the espeak-ng peers get after
        // -v.
        return voice.engine().voices()[size_t(voiceNumber - 1)].espeakName;
    }
    void speak(const QString &text)
    {
        // Speed 175 matches the -s 175 given to espeak-ng, so both render at the same rate.
        session.SpeakText(
            {.text = text, .voice = voiceNumber, .speed = 175, .volume = 100, .pitch = 50});
    }
    void waitFor(SpeechControl &control)
    {
        // Polls until the control is idle, handling events for up to 20 ms at a time.
        while (control.Busy() != 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    // Seconds from the order to the file in its place.
    double exportTo(ExportOrder order)
    {
        SpeechExporter exporter(voice, voice2, session);
        bool ok = false;
        QEventLoop loop;
        QObject::connect(
            &exporter, &SpeechExporter::finished, &loop, [&](const ExportOutcome &outcome) {
                // Any outcome other than Finished counts as a failure and prints its reason.
                ok = outcome.kind == ExportOutcome::Finished;
                if (!ok)
                    std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.reason));
                loop.quit();
            });
        QElapsedTimer clock;
        clock.start();
        exporter.start(order);
        // The loop is entered only while the export still runs; when start returns with nothing
        // running, ok holds what the handler set, or false.
        if (exporter.running())
            loop.exec();
        // -1 marks a failed export.
        return ok ? double(clock.nsecsElapsed()) / 1e9 : -1;
    }
};

double best(std::vector<double> values)
{
    // -1 when there are no values.
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

void line(const char *what, double ours, const char *peer, double theirs, double goal)
{
    // The ratio is ours over theirs, so a value below 1 means the export was faster.
    std::printf("%-22s export %8.3f s   %-10s %8.3f s   ratio %.2f   (goal <= %.1f)\n", what, ours,
                peer, theirs, ours / theirs, goal);
    std::fflush(stdout);
}

// Runs in its own process, started by main with --memory-child, so the peak resident memory
// RunProgram reports is this export's alone.
int memoryChild(qsizetype kilobytes, const QString &folder)
{
    Exporting e;
    ExportOrder order;
    order.synchronous = true;
    order.target = folder + QStringLiteral("/big.mp3");
    order.format = SoundFormat::Mp3;
    // ProseText is seeded, so this is the same text main wrote to big.txt for espeak-ng.
    const QString text = ProseText(kilobytes * 1000);
    order.speak = [&] { e.speak(text); };
    const double seconds = e.exportTo(order);
    // Stops the second voice's rendering once the export has finished.
    e.voice2.Stop();
    return seconds < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--memory-child")))
        return memoryChild(BenchOption(args, "--memory-child", 5000), args.last());
    // At least one run, so best always has a value.
    const int runs = std::max(1, BenchOption(args, "--runs", 3));
    const int memoryKb = BenchOption(args, "--memory-kb", 5000);

    QTemporaryDir dir;
    const QString text = ProseText(50 * 1000);
    QFile textFile(dir.filePath(QStringLiteral("text.txt")));
    textFile.open(QIODevice::WriteOnly);
    // The same text in a file, for espeak-ng -f.
    textFile.write(text.toUtf8());
    textFile.close();

    Exporting e;
    std::printf("voice %s, 175 wpm, text %lld bytes\n", e.espeakVoice().constData(),
                qlonglong(text.size()));
    e.speak(text);
    e.voice.Stop(); // only the rendering into the temporary file is wanted
    e.waitFor(e.voice2);
    // The WAV the session rendered, which the cp and encoder peers take as their input.
    const QString wav = e.session.TempWavePath();
    std::printf("temporary WAV %lld bytes\n", qlonglong(QFileInfo(wav).size()));

    const auto asynchronous = [&](SoundFormat format, const QString &name) {
        ExportOrder order;
        order.target = dir.filePath(name);
        order.format = format;
        return e.exportTo(order);
    };
    {
        std::vector<double> ours, theirs;
        for (int i = 0; i < runs; ++i) {
            // Both write a new file: replacing one would add the freeing of the old blocks.
            QFile::remove(dir.filePath(QStringLiteral("a.wav")));
            QFile::remove(dir.filePath(QStringLiteral("c.wav")));
            ours.push_back(asynchronous(SoundFormat::Wav, QStringLiteral("a.wav")));
            theirs.push_back(
                RunProgram({QStringLiteral("cp"), wav, dir.filePath(QStringLiteral("c.wav"))})
                    .seconds);
        }
        // Best of the runs on both sides, against a goal of 1.2.
        line("async WAV", best(ours), "cp", best(theirs), 1.2);
    }
    struct Encoder {
        const char *name;
        SoundFormat format;
        QStringList command;
    };
    const QString out = dir.filePath(QStringLiteral("peer"));
    const Encoder encoders[] = {
        {"async MP3",
         SoundFormat::Mp3,
         {"lame", "--quiet", "-b", "48", "--cbr", wav, out + QStringLiteral(".mp3")}},
        {"async Opus",
         SoundFormat::Opus,
         {"opusenc", "--quiet", "--bitrate", "32", wav, out + QStringLiteral(".opus")}},
        {"async FLAC",
         SoundFormat::Flac,
         {"flac", "-s", "-f", "-5", wav, "-o", out + QStringLiteral(".flac")}},
    };
    // Each encoder runs once, not best of runs; --skip-encoders ends the loop before the first.
    for (const Encoder &encoder : encoders) {
        if (args.contains(QStringLiteral("--skip-encoders")))
            break;
        const QString ext = QLatin1String(SoundFormatInfo(encoder.format).extension);
        // The target is "a." plus the format's own extension.
        const double ours = asynchronous(encoder.format, QStringLiteral("a.") + ext);
        const Measured theirs = RunProgram(encoder.command);
        line(encoder.name, ours, qPrintable(encoder.command.first()), theirs.seconds, 1.1);
    }
    {
        std::vector<double> ours, theirs;
        for (int i = 0; i < runs; ++i) {
            ExportOrder order;
            order.synchronous = true;
            order.target = dir.filePath(QStringLiteral("s.wav"));
            order.speak = [&] { e.speak(text); };
            ours.push_back(e.exportTo(order));
            e.voice2.Stop(); // its rendering of the same text is not part of the export
            // The same voice, speed and text file as the export, written to a WAV.
            theirs.push_back(RunProgram({QStringLiteral("espeak-ng"), QStringLiteral("-v"),
                                         QString::fromLatin1(e.espeakVoice()), QStringLiteral("-s"),
                                         QStringLiteral("175"), QStringLiteral("-w"),
                                         dir.filePath(QStringLiteral("e.wav")),
                                         QStringLiteral("-f"), textFile.fileName()})
                                 .seconds);
        }
        line("sync WAV", best(ours), "espeak-ng", best(theirs), 1.1);
    }
    if (!args.contains(QStringLiteral("--skip-memory"))) {
        const QString big = dir.filePath(QStringLiteral("big.txt"));
        QFile bigFile(big);
        bigFile.open(QIODevice::WriteOnly);
        bigFile.write(ProseText(qsizetype(memoryKb) * 1000).toUtf8());
        bigFile.close();
        // Measured as a separate child so its peak excludes this process, which already holds a
        // session and its rendering.
        const Measured ours =
            RunProgram({QCoreApplication::applicationFilePath(), QStringLiteral("--memory-child"),
                        QString::number(memoryKb), dir.path()});
        const Measured theirs =
            RunProgram({QStringLiteral("espeak-ng"), QStringLiteral("-v"),
                        QString::fromLatin1(e.espeakVoice()), QStringLiteral("-w"),
                        dir.filePath(QStringLiteral("big.wav")), QStringLiteral("-f"), big});
        // ru_maxrss is in KB, so dividing by 1024 gives MB; the ratio divides our peak by
        // espeak-ng's.
        std::printf("sync MP3 of %d KB: peak %.1f MB in %.0f s (%s)   espeak-ng -w: peak %.1f MB   "
                    "ratio %.2f   (goal < 150 MB)\n",
                    memoryKb, ours.peakKb / 1024.0, ours.seconds,
                    ours.status == 0 ? "finished" : "FAILED", theirs.peakKb / 1024.0,
                    double(ours.peakKb) / double(theirs.peakKb));
    }
    return 0;
}
