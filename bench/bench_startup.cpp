// Time from process start to the start-up window on the screen, against a bare Qt program that
// shows one window, both started the same way on the same X display. A window counts as on the
// screen when the X server maps it, which is when it sends the window its first Expose.
//
// Uses $DISPLAY, or starts its own Xvfb when there is none.
#include "engine/SpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <vector>

namespace
{

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Watches the root window of a display for top-level windows being mapped.
class MapWatcher
{
public:
    explicit MapWatcher(const QByteArray &display)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            qFatal("cannot connect to the X display %s", display.constData());
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // Waits for the next window to be mapped; false after `timeoutMs`.
    bool waitForMap(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                free(event);
                if (mapped)
                    return true;
            }
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, int(std::max<qint64>(1, timeoutMs - waited.elapsed())));
        }
        return false;
    }

private:
    xcb_connection_t *m_connection = nullptr;
};

// Starts `program` and returns the milliseconds until its first window is mapped.
std::optional<double> timeToWindow(MapWatcher &watcher, const QString &program,
                                   const QProcessEnvironment &environment)
{
    watcher.drain();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    const bool mapped = watcher.waitForMap(30000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    process.kill();
    process.waitForFinished();
    if (!mapped)
        return std::nullopt;
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();

    // An X display: the one we are given, or a private Xvfb.
    QProcess xvfb;
    QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        if (!xvfb.waitForReadyRead(10000))
            qFatal("Xvfb did not start");
        display = ':' + xvfb.readLine().trimmed();
    }
    MapWatcher watcher(display);

    // Each start with a settings store of its own, as on a first start.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));

    const QString parlora = folder + QStringLiteral("/../parlora");
    const QString bare = folder + QStringLiteral("/bench_barewindow");
    // Warm the page cache and the font cache for both.
    timeToWindow(watcher, parlora, environment);
    timeToWindow(watcher, bare, environment);

    constexpr int kRuns = 15;
    std::vector<double> parloraMs, bareMs;
    for (int i = 0; i < kRuns; ++i) {
        const auto a = timeToWindow(watcher, bare, environment);
        const auto b = timeToWindow(watcher, parlora, environment);
        if (!a || !b)
            qFatal("a window did not appear");
        bareMs.push_back(*a);
        parloraMs.push_back(*b);
    }

    // What now happens behind the start-up window: the engine lists its voices.
    QElapsedTimer engineClock;
    engineClock.start();
    const auto engine = SpeechEngine::shared();
    const double engineMs = double(engineClock.nsecsElapsed()) / 1e6;

    std::printf("Process start to the first window on the screen (median of %d, display %s)\n",
                kRuns, display.constData());
    std::printf("  bare Qt program, one window:  %7.1f ms\n", median(bareMs));
    std::printf("  Parlora start-up window:      %7.1f ms   ratio %.2f (goal <= 1.5)\n",
                median(parloraMs), median(parloraMs) / median(bareMs));
    std::printf("  speech engine start with %zu voices, behind the start-up window: %.1f ms\n",
                engine->voices().size(), engineMs);
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished();
    }
    return 0;
}
