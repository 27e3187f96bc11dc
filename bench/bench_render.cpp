// parlora-render beside the command lines that do the same job, in one run, on the same 50 KB
// text, voice and speed:
//  1. WAV beside `espeak-ng -w`;
//  2. MP3 beside `espeak-ng --stdout | lame -` at the same settings (48 kbit/s CBR);
//  3. peak memory rendering a 5 MB text to MP3 (--memory-kb N for another size) beside
//     `espeak-ng -w` on the same text.
// Options: --runs N (best of N for the 50 KB steps, default 3), --skip-memory.
#include "BenchRun.h"
#include "engine/EspeakSpeechControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{

const QString kVoice = QStringLiteral("English (Great Britain) male");

// Best of `runs`; -1 when one failed.
double best(int runs, const QStringList &arguments)
{
    double fastest = -1;
    for (int i = 0; i < runs; ++i) {
        const Measured m = RunProgram(arguments);
        if (m.status != 0) {
            std::fprintf(stderr, "failed (%d): %s\n", m.status, qPrintable(arguments.join(u' ')));
            return -1;
        }
        fastest = fastest < 0 ? m.seconds : std::min(fastest, m.seconds);
    }
    return fastest;
}

void line(const char *what, double ours, const char *peer, double theirs, double goal)
{
    std::printf("%-6s parlora-render %7.3f s   %-22s %7.3f s   ratio %.2f   (goal <= %.2f)\n", what,
                ours, peer, theirs, ours / theirs, goal);
    std::fflush(stdout);
}

QString writeText(const QTemporaryDir &dir, const QString &name, qsizetype bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(ProseText(bytes, QStringLiteral(".\n")).toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = std::max(1, BenchOption(args, "--runs", 3));
    const int memoryKb = BenchOption(args, "--memory-kb", 5000);
    const QString render =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../parlora-render");

    // The eSpeak NG name behind the voice, so that both speak alike.
    EspeakSpeechControl control;
    QString espeakVoice;
    for (qint32 v = 1; v <= control.VoiceCount(); ++v) {
        if (control.VoiceName(v) == kVoice)
            espeakVoice = QString::fromLatin1(control.engine().voices()[size_t(v - 1)].espeakName);
    }
    if (espeakVoice.isEmpty())
        qFatal("no voice '%s'", qPrintable(kVoice));

    QTemporaryDir dir;
    const QString text = writeText(dir, QStringLiteral("text.txt"), 50 * 1000);
    const QStringList ours{render,
                           QStringLiteral("--voice"),
                           kVoice,
                           QStringLiteral("--rate"),
                           QStringLiteral("175"),
                           QStringLiteral("--no-correction"),
                           text,
                           QStringLiteral("-o")};
    const QStringList espeak{QStringLiteral("espeak-ng"), QStringLiteral("-v"), espeakVoice,
                             QStringLiteral("-s"), QStringLiteral("175")};
    std::printf("voice %s (%s), 175 wpm, text 50 KB, best of %d\n", qPrintable(kVoice),
                qPrintable(espeakVoice), runs);

    line("WAV", best(runs, ours + QStringList{dir.filePath(QStringLiteral("ours.wav"))}),
         "espeak-ng -w",
         best(runs, espeak + QStringList{QStringLiteral("-f"), text, QStringLiteral("-w"),
                                         dir.filePath(QStringLiteral("theirs.wav"))}),
         1.05);

    const QString pipe = QStringLiteral("espeak-ng -v '%1' -s 175 -f '%2' --stdout | "
                                        "lame --quiet -b 48 --cbr - '%3'")
                             .arg(espeakVoice, text, dir.filePath(QStringLiteral("theirs.mp3")));
    line("MP3", best(runs, ours + QStringList{dir.filePath(QStringLiteral("ours.mp3"))}),
         "espeak-ng | lame", best(runs, {QStringLiteral("sh"), QStringLiteral("-c"), pipe}), 0.9);

    if (args.contains(QStringLiteral("--skip-memory")))
        return 0;
    const QString big = writeText(dir, QStringLiteral("big.txt"), qsizetype(memoryKb) * 1000);
    QStringList bigOurs = ours;
    bigOurs.replace(bigOurs.indexOf(text), big);
    const Measured mine =
        RunProgram(bigOurs + QStringList{dir.filePath(QStringLiteral("big.mp3"))});
    const Measured theirs =
        RunProgram(espeak + QStringList{QStringLiteral("-f"), big, QStringLiteral("-w"),
                                        dir.filePath(QStringLiteral("big.wav"))});
    std::printf(
        "MP3 of %d KB: peak %.1f MB in %.0f s (%s)   espeak-ng -w: peak %.1f MB in %.0f s   "
        "(goal < 150 MB)\n",
        memoryKb, double(mine.peakKb) / 1024, mine.seconds, mine.status == 0 ? "ok" : "FAILED",
        double(theirs.peakKb) / 1024, theirs.seconds);
    return mine.status == 0 ? 0 : 1;
}
