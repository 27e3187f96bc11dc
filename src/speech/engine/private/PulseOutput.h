#pragma once

#ifndef PARLORA_SPEECH_PRIVATE
#error "engine/private/ belongs to the speech library: include engine/SpeechEngine.h instead"
#endif

#include <QString>

#include <pulse/mainloop-api.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_proplist;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

// Plays one mono 16-bit stream through the sound server's default output (PulseAudio, or
// PipeWire's server for the same protocol). Nothing here waits for the server: connecting,
// opening the stream, corking and closing are requests answered on a thread of the output's
// own, which also pulls the samples as the server asks for them. A server that stops
// answering only holds the sound; a server that goes away is reported.
//
// Positions count samples pulled since the last stop(); heardSamples() is the one the
// listener hears now, from the server's read position less what its device still holds.
class PulseOutput
{
public:
    struct Callbacks {
        // On the output's thread: copy up to `maxBytes` of samples to `data`, return how many
        // bytes were copied (0 when there are none for now).
        std::function<qint64(char *data, qint64 maxBytes)> pull;
        // On the output's thread when the server refused or dropped the output; must only
        // post. `everConnected` tells a server that went away from one never reached.
        std::function<void(bool everConnected, const QString &description)> failed;
    };

    PulseOutput(int sampleRate, Callbacks callbacks);
    ~PulseOutput();
    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    // Connects to the server and opens the stream where that is not done or under way, and
    // takes the stream out of its idle rest.
    void start();
    // Closes the stream; what it held is not played. Positions start again at 0.
    void stop();
    void setPaused(bool paused);
    // Nothing left to play: the stream rests, so the server may let the device sleep.
    void setIdle();
    // From any thread, without blocking: more samples can be pulled.
    void dataAvailable();

    qint64 heardSamples();
    qint64 pulledSamples() const { return m_pulled.load(); }
    // The server refused or dropped the output, and no start() has tried again since.
    bool failed() const { return m_failedFlag.load(); }

    // How long a connection may take before the server counts as not answering.
    static constexpr int kConnectTimeoutMs = 10000;

private:
    struct Timing {
        bool valid = false;
        double heard = 0; // at `at`
        std::chrono::steady_clock::time_point at;
        bool running = false;
        double limit = 0; // everything written to the server
        // Where playback stands now, carried on from the last answer for a little while.
        double now(int rate) const;
    };

    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onClosingStreamState(pa_stream *stream, void *self);
    static void onWritable(pa_stream *stream, size_t bytes, void *self);
    static void onTimingInfo(pa_stream *stream, int success, void *self);
    static void onSuspended(pa_stream *stream, void *self);
    static void onStarted(pa_stream *stream, void *self);
    static void onStreamEvent(pa_stream *stream, const char *name, pa_proplist *properties,
                              void *self);
    static void onWakeFd(pa_mainloop_api *api, pa_io_event *event, int fd, pa_io_event_flags flags,
                         void *self);
    static void onTimer(pa_mainloop_api *api, pa_time_event *event, const struct timeval *tv,
                        void *self);
    static void onDeadline(pa_mainloop_api *api, pa_time_event *event, const struct timeval *tv,
                           void *self);

    // All below run with the loop's lock held.
    bool ensureLoop();
    void connectLocked();
    void dropContextLocked();
    void dropDeadlineLocked();
    void openStreamLocked();
    void closeStreamLocked();
    void dropClosingLocked(pa_stream *stream);
    void fillLocked();
    void applyCorkLocked();
    void failLocked(const QString &description);
    void restartTimerLocked();
    void askTimingLocked();
    void freeze(bool running);

    int m_rate;
    Callbacks m_callbacks;
    int m_wakeFd = -1;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_mainloop_api *m_api = nullptr;
    pa_io_event *m_wakeEvent = nullptr;
    pa_context *m_context = nullptr;
    pa_time_event *m_deadline = nullptr;
    bool m_everConnected = false;
    bool m_failed = false;
    pa_stream *m_stream = nullptr;
    std::vector<pa_stream *> m_closing; // closed while the server was still making them
    pa_time_event *m_timer = nullptr;
    bool m_wantStream = false;
    bool m_paused = false;
    bool m_idle = false;
    bool m_serverCork = false;
    bool m_suspended = false;
    bool m_corked = false;
    bool m_timingPending = false;
    qint64 m_streamBase = 0;
    qint64 m_untriggered = 0;

    std::atomic<qint64> m_pulled{0};
    std::atomic<bool> m_failedFlag{false};
    std::mutex m_timingMutex;
    Timing m_timing;
    qint64 m_lastHeard = 0; // the caller's thread only
};
