// Speak in the main window on a short and on a long document: the time from the Speak command
// to the first sample handed to the sound server, and the longest time the window's thread
// was held up meanwhile. The short document is the peer of the long one.
// Run it with a sound server (scripts/test's null sink, or PULSE_SERVER pointing at one).
#include "BenchSeams.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "i18n/TextLookup.h"
#include "mainwindow/MainWindow.h"
#include "platform/ErrorReporter.h"
#include "platform/SoundCheck.h"
#include "settings/MemorySettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace
{

class PrintedReport : public ErrorReporter
{
public:
    void showError(const ErrorRecord &error) override
    {
        std::fprintf(stderr, "error %d: %s\n", error.Number, qPrintable(error.Description));
    }
};

// English prose with CR LF lines wrapped at about 70 columns, `chars` long.
QString sampleText(qsizetype chars)
{
    const QString paragraph = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the team meets for a short\r\n"
        "update on the computer in the office; everyone listens to the news and\r\n"
        "takes notes about the next steps. Then the meeting ends, and the work goes on.\r\n"
        "\r\n");
    QString text;
    text.reserve(chars);
    while (text.size() + paragraph.size() <= chars)
        text += paragraph;
    text += QString(chars - text.size(), u'x');
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run {
    double firstSampleMs; // from the Speak command to the first sample at the sound server
    double commandMs;     // the Speak command itself, on the window's thread
    double stallMs;       // the longest the window's thread did not get to its timer
};

Run speakOnce(MainWindow &window, EspeakSpeechControl &voice, bool speak = true)
{
    QElapsedTimer clock;
    std::atomic<qint64> first = -1; // set on the sound output's thread
    voice.setConsumeObserver([&](const char *, qint64, qint64) {
        qint64 none = -1;
        first.compare_exchange_strong(none, clock.nsecsElapsed());
    });
    // A timer that should run every millisecond: the gaps between its runs are the stalls.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    probe.start(1);
    QApplication::processEvents();
    last = clock.nsecsElapsed();
    const qint64 before = last;
    if (speak)
        window.speak();
    else
        first = clock.nsecsElapsed();
    const qint64 command = clock.nsecsElapsed() - before;
    while (first < 0 && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    // A little longer: stalls just after the first sample count too.
    const qint64 until = clock.elapsed() + 300;
    while (clock.elapsed() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    probe.stop();
    voice.setConsumeObserver(nullptr);
    window.stopSpeech();
    return {first / 1e6, command / 1e6, longest / 1e6};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The temporary WAV files go to a folder of the benchmark's own.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (!SoundCardPresent()) {
        std::fprintf(stderr,
                     "No sound server; start one (see scripts/test) and set PULSE_SERVER.\n");
        return 1;
    }
    MemorySettings settings; // the user's settings stay alone; the correction list is on
    TextLookup texts(ProgramFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
    texts.SetCurrentLanguage(QStringLiteral("english"));
    NoPrompts prompts;
    NoLauncher launcher;
    PrintedReport report;
    const auto engine = SpeechEngine::shared();
    EspeakSpeechControl voice(engine);
    EspeakSpeechControl voice2(engine);
    KnownSoundCheck soundCheck(true);
    MainWindow window(
        MainWindowServices{settings, texts, prompts, launcher, report, voice, voice2, soundCheck});
    window.load(QString());
    window.show();

    // The peer of the stalls: the same window doing nothing.
    {
        std::vector<double> idle;
        for (int i = 0; i < 15; ++i)
            idle.push_back(speakOnce(window, voice, false).stallMs);
        std::printf("idle   longest stall %7.1f ms (worst %.1f)   (median of 15)\n", median(idle),
                    *std::max_element(idle.begin(), idle.end()));
    }
    const qsizetype sizes[] = {1024, 10 * 1024 * 1024};
    const char *names[] = {"1 KB", "10 MB"};
    Run medians[2];
    for (int s = 0; s < 2; ++s) {
        window.document().setText(sampleText(sizes[s]));
        QApplication::processEvents();
        speakOnce(window, voice); // warm up
        std::vector<double> first, command, stall;
        for (int i = 0; i < 15; ++i) {
            const Run run = speakOnce(window, voice);
            first.push_back(run.firstSampleMs);
            command.push_back(run.commandMs);
            stall.push_back(run.stallMs);
        }
        medians[s] = {median(first), median(command), median(stall)};
        std::printf("%-5s  first sample %7.1f ms   Speak command %7.1f ms   longest stall %7.1f ms "
                    "(worst %.1f)   (median of 15)\n",
                    names[s], medians[s].firstSampleMs, medians[s].commandMs, medians[s].stallMs,
                    *std::max_element(stall.begin(), stall.end()));
    }
    std::printf("ratio 10 MB / 1 KB to the first sample: %.2f (goal at most 1.5); longest stall "
                "at 10 MB %.1f ms (goal < 50)\n",
                medians[1].firstSampleMs / medians[0].firstSampleMs, medians[1].stallMs);
    std::printf("RESULT first_1KB_ms=%.1f first_10MB_ms=%.1f ratio=%.2f stall_1KB_ms=%.1f "
                "stall_10MB_ms=%.1f command_10MB_ms=%.1f\n",
                medians[0].firstSampleMs, medians[1].firstSampleMs,
                medians[1].firstSampleMs / medians[0].firstSampleMs, medians[0].stallMs,
                medians[1].stallMs, medians[1].commandMs);
    return 0;
}
