// Speech engine figures beside the eSpeak NG command-line program on the same text and voice:
//  1. latency from Speak to the first samples handed to the sound device (1 KB, 1 MB texts)
//     beside the time to the first byte of `espeak-ng --stdout`;
//  2. rendering a 50 KB text to a WAV file beside `espeak-ng -w`;
//  3. peak resident memory rendering a 5 MB text to a file and speaking it to the device.
// Run it with a sound server (scripts/test's null sink, or PULSE_SERVER pointing at one).
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

namespace
{

QString proseText(qsizetype bytes)
{
    static const char *const words[] = {
        "the",    "speech",   "engine",  "reads",   "every",  "line",    "of",        "this",
        "long",   "document", "aloud",   "while",   "people", "listen",  "carefully", "and",
        "follow", "each",     "word",    "on",      "their",  "screens", "today",     "morning",
        "river",  "mountain", "quietly", "bright",  "small",  "garden",  "window",    "reason",
        "number", "seven",    "twelve",  "history", "music"};
    std::mt19937 random(4711);
    QString text;
    text.reserve(bytes + 100);
    while (text.size() < bytes) {
        const int n = 6 + int(random() % 12);
        QString sentence;
        for (int i = 0; i < n; ++i) {
            if (i)
                sentence += u' ';
            sentence += QLatin1String(words[random() % std::size(words)]);
        }
        sentence[0] = sentence[0].toUpper();
        text +=
            sentence + (random() % 5 == 0 ? QStringLiteral(", and then ") : QStringLiteral(". "));
    }
    text.truncate(bytes);
    return text;
}

qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts a new peak at the present resident size.
void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        clear.write("5");
}

// Polls gently, so that the waiting takes no processor time from the engine's worker.
void waitIdle(SpeechControl &c)
{
    while (c.Busy()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds from the call to the control's first samples handed to the sink.
double controlLatency(EspeakSpeechControl &voice, const QString &text)
{
    QElapsedTimer clock;
    // Set on the sound output's thread.
    std::atomic<qint64> first = -1;
    voice.setConsumeObserver([&](const char *, qint64, qint64) {
        qint64 none = -1;
        first.compare_exchange_strong(none, clock.nsecsElapsed());
    });
    clock.start();
    voice.Speak(text);
    while (first < 0 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    voice.Stop();
    voice.setConsumeObserver(nullptr);
    return first / 1e6;
}

// Milliseconds from starting `espeak-ng --stdout` to its first byte of output.
double cliFirstByte(const QString &textFile, const QByteArray &voice)
{
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("espeak-ng"),
            {QStringLiteral("--stdout"), QStringLiteral("-v"), QString::fromLatin1(voice),
             QStringLiteral("-f"), textFile});
    p.waitForReadyRead(30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    p.kill();
    p.waitForFinished();
    return ms;
}

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!SoundCardPresent()) {
        std::fprintf(stderr,
                     "No sound server; start one (see scripts/test) and set PULSE_SERVER.\n");
        return 1;
    }
    EspeakSpeechControl voice;
    const QByteArray voiceName =
        voice.engine().voices()[size_t(voice.CurrentVoice() - 1)].espeakName;
    std::printf("voice %s, speed %d wpm, %d Hz\n", voiceName.constData(), voice.Speed(),
                voice.engine().sampleRate());

    // 1. Latency.
    voice.Speak(QStringLiteral("Warm up."));
    waitIdle(voice);
    double lat[2], cli[2];
    const qsizetype sizes[2] = {1024, 1024 * 1024};
    for (int s = 0; s < 2; ++s) {
        const QString text = proseText(sizes[s]);
        const QString file = dir.filePath(QStringLiteral("latency.txt"));
        writeText(file, text);
        std::vector<double> a, b;
        for (int i = 0; i < 7; ++i) {
            a.push_back(controlLatency(voice, text));
            b.push_back(cliFirstByte(file, voiceName));
        }
        lat[s] = median(a);
        cli[s] = median(b);
        std::printf(
            "latency %-5s  control %7.2f ms   espeak-ng --stdout %7.2f ms   (median of 7)\n",
            s ? "1 MB" : "1 KB", lat[s], cli[s]);
    }

    // 2. Rendering 50 KB to a WAV file.
    const QString text50 = proseText(50 * 1024);
    const QString file50 = dir.filePath(QStringLiteral("render.txt"));
    writeText(file50, text50);
    std::vector<double> ours, theirs;
    // Best of five, taken in turns: the machine is shared, and the best run is the one least
    // disturbed.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        voice.SetOutputFile(dir.filePath(QStringLiteral("control.wav")));
        voice.Speak(text50);
        waitIdle(voice);
        ours.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-w"), dir.filePath(QStringLiteral("cli.wav")),
                           QStringLiteral("-v"), QString::fromLatin1(voiceName),
                           QStringLiteral("-s"), QString::number(voice.Speed()),
                           QStringLiteral("-f"), file50});
        theirs.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double renderOurs = best(ours), renderTheirs = best(theirs);
    const qint64 wavOurs = QFileInfo(dir.filePath(QStringLiteral("control.wav"))).size();
    const qint64 wavTheirs = QFileInfo(dir.filePath(QStringLiteral("cli.wav"))).size();
    std::printf("render 50 KB  control %7.0f ms   espeak-ng -w %7.0f ms   ratio %.3f   (best of 5; "
                "WAV %lld "
                "vs %lld bytes)\n",
                renderOurs, renderTheirs, renderOurs / renderTheirs, (long long)wavOurs,
                (long long)wavTheirs);

    // 3. Peak memory with a 5 MB text, 10 s each.
    QString text5;
    {
        text5 = proseText(5 * 1024 * 1024);
    }
    const qint64 before = peakRssKb();
    resetPeakRss();
    const qint64 baseline = peakRssKb();
    voice.SetOutputFile(dir.filePath(QStringLiteral("big.wav")));
    QElapsedTimer clock;
    clock.start();
    voice.Speak(text5);
    while (clock.elapsed() < 10000 && voice.Busy()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    voice.Stop();
    const qint64 fileRss = peakRssKb();
    const qint64 rendered = QFileInfo(dir.filePath(QStringLiteral("big.wav"))).size();
    QFile::remove(dir.filePath(QStringLiteral("big.wav")));

    resetPeakRss();
    voice.SetOutputFile(QString());
    clock.restart();
    voice.Speak(text5);
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    const qint64 ahead = voice.bufferedSamples();
    voice.Stop();
    const qint64 deviceRss = peakRssKb();
    std::printf(
        "memory 5 MB   to file %6.1f MB (%.0f MB of WAV in 10 s)   to device %6.1f MB (%.1f s "
        "buffered ahead)   at start %.1f MB (peak before %.1f MB)\n",
        fileRss / 1024.0, rendered / 1048576.0, deviceRss / 1024.0,
        double(ahead) / voice.engine().sampleRate(), baseline / 1024.0, before / 1024.0);

    std::printf("RESULT latency_1KB_ms=%.2f cli_1KB_ms=%.2f latency_1MB_ms=%.2f cli_1MB_ms=%.2f "
                "render50KB_ms=%.0f cli_render50KB_ms=%.0f render_ratio=%.3f peak_rss_file_MB=%.1f "
                "peak_rss_device_MB=%.1f\n",
                lat[0], cli[0], lat[1], cli[1], renderOurs, renderTheirs, renderOurs / renderTheirs,
                fileRss / 1024.0, deviceRss / 1024.0);
    return 0;
}
