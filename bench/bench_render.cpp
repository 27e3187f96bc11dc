// parlora-render beside the command lines that do the same job, in one run, on the same 50 KB
// text, voice and speed, with one process and with N (--jobs N, default: the processors this
// process may use):
//  1. WAV beside `espeak-ng -w`, and the speed-up from 1 to 2 processes;
//  2. MP3 beside `espeak-ng --stdout | lame -` at the same settings (48 kbit/s CBR);
//  3. FLAC and Opus with N processes beside WAV: what the one encoder beside the synthesis
//     costs;
//  4. peak memory of all its processes together rendering a 5 MB text to MP3 (--memory-kb N
//     for another size) beside `espeak-ng -w` on the same text.
// Options: --runs N (best of N for the 50 KB steps, default 3), --jobs N, --skip-memory,
// --memory-only.
#include "BenchRun.h"
#include "engine/EspeakSpeechControl.h"

#include "parallel/ParallelRenderer.h"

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

void line(const QString &what, double ours, const char *peer, double theirs, double goal)
{
    std::printf("%-12s parlora-render %7.3f s   %-18s %7.3f s   ratio %.2f", qPrintable(what), ours,
                peer, theirs, ours / theirs);
    if (goal > 0)
        std::printf("   (goal <= %.2f)", goal);
    std::printf("\n");
    std::fflush(stdout);
}

QStringList withJobs(QStringList arguments, int jobs)
{
    arguments.insert(1, QString::number(jobs));
    arguments.insert(1, QStringLiteral("--jobs"));
    return arguments;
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
    const int jobs = std::max(1, BenchOption(args, "--jobs", ParallelRenderer::UsableCores()));
    std::printf("voice %s (%s), 175 wpm, text 50 KB, best of %d, %d processors usable, N = %d\n",
                qPrintable(kVoice), qPrintable(espeakVoice), runs, ParallelRenderer::UsableCores(),
                jobs);

    const bool memoryOnly = args.contains(QStringLiteral("--memory-only"));
    const QString wav = dir.filePath(QStringLiteral("ours.wav"));
    if (!memoryOnly) {
        const double espeakWav =
            best(runs, espeak + QStringList{QStringLiteral("-f"), text, QStringLiteral("-w"),
                                            dir.filePath(QStringLiteral("theirs.wav"))});
        const double wavOne = best(runs, withJobs(ours, 1) + QStringList{wav});
        const double wavTwo = best(runs, withJobs(ours, 2) + QStringList{wav});
        const double wavN =
            jobs == 2 ? wavTwo : best(runs, withJobs(ours, jobs) + QStringList{wav});
        line(QStringLiteral("WAV 1 job"), wavOne, "espeak-ng -w", espeakWav, 0);
        line(QStringLiteral("WAV %1 jobs").arg(jobs), wavN, "espeak-ng -w", espeakWav, 0.6);
        std::printf("speed-up from 1 to 2 jobs (WAV): %.2f   (goal >= 1.70)\n", wavOne / wavTwo);

        const QString pipe =
            QStringLiteral("espeak-ng -v '%1' -s 175 -f '%2' --stdout | "
                           "lame --quiet -b 48 --cbr - '%3'")
                .arg(espeakVoice, text, dir.filePath(QStringLiteral("theirs.mp3")));
        const double lame = best(runs, {QStringLiteral("sh"), QStringLiteral("-c"), pipe});
        const QString mp3 = dir.filePath(QStringLiteral("ours.mp3"));
        line(QStringLiteral("MP3 1 job"), best(runs, withJobs(ours, 1) + QStringList{mp3}),
             "espeak-ng | lame", lame, 0);
        line(QStringLiteral("MP3 %1 jobs").arg(jobs),
             best(runs, withJobs(ours, jobs) + QStringList{mp3}), "espeak-ng | lame", lame, 0.45);
        for (const char *format : {"flac", "opus"}) {
            const QString out = dir.filePath(QStringLiteral("ours.") + QLatin1String(format));
            line(QStringLiteral("%1 %2 jobs").arg(QString::fromLatin1(format).toUpper()).arg(jobs),
                 best(runs, withJobs(ours, jobs) + QStringList{out}), "ours, WAV", wavN, 0);
        }
    }
    if (args.contains(QStringLiteral("--skip-memory")))
        return 0;
    const QString big = writeText(dir, QStringLiteral("big.txt"), qsizetype(memoryKb) * 1000);
    QStringList bigOurs = withJobs(ours, jobs);
    bigOurs.replace(bigOurs.indexOf(text), big);
    const Measured mine =
        RunProgramTree(bigOurs + QStringList{dir.filePath(QStringLiteral("big.mp3"))});
    const Measured theirs =
        RunProgram(espeak + QStringList{QStringLiteral("-f"), big, QStringLiteral("-w"),
                                        dir.filePath(QStringLiteral("big.wav"))});
    std::printf("MP3 of %d KB, %d jobs, all processes together: peak %.1f MB proportional "
                "(%.1f MB resident, shared pages counted in each), the largest one %.1f MB; "
                "%.0f s (%s)   espeak-ng -w: peak %.1f MB in %.0f s   (goal < 60 MB)\n",
                memoryKb, jobs, double(mine.treePeakPssKb) / 1024, double(mine.treePeakKb) / 1024,
                double(mine.peakKb) / 1024, mine.seconds, mine.status == 0 ? "ok" : "FAILED",
                double(theirs.peakKb) / 1024, theirs.seconds);
    return mine.status == 0 ? 0 : 1;
}
