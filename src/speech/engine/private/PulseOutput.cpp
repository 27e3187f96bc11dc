/*
 * Plays mono 16-bit samples through a sound server from a threaded main loop created on the first
 * start(). A context is connected first, and the stream is opened once the context is ready. The
 * server's write requests and the eventfd wake both lead to fillLocked(), which pulls samples
 * through the caller's callback. A 20 ms timer and each stream start ask the server for timing,
 * which fills Timing for heardSamples() on the caller's thread under m_timingMutex. Pause, idle
 * and the server's cork requests meet in applyCorkLocked(), and failLocked() reports one failure
 * per connection until start() connects again.
 */
#include "engine/private/PulseOutput.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The server's buffer for the stream. Start, pause and stop are heard this much later at
// most; a shorter one risks gaps on a busy machine.
constexpr int kBufferMs = 200;
// How often the server is asked where playback stands while the stream runs, and how far the
// position is carried on from the last answer: a server that stops answering holds the marks
// within this.
constexpr pa_usec_t kTimingPeriodUs = 20 * 1000;
// At 22050 Hz the estimate runs on at most 2205 samples past the server's last answer.
constexpr double kCarryLimitSeconds = 0.1;

// Holds the main loop's lock for a scope, so public methods called from other threads do not race
// with callbacks running on the loop's thread.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop) : m_loop(loop)
    {
        pa_threaded_mainloop_lock(loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

QString contextError(pa_context *context)
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

} // namespace

// When eventfd fails, m_wakeFd stays negative and dataAvailable() does nothing, so filling then
// waits for the server's own write requests.
PulseOutput::PulseOutput(int sampleRate, Callbacks callbacks)
    : m_rate(sampleRate), m_callbacks(std::move(callbacks))
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// Stream and context are released under the lock. The lock is let go before the loop is stopped,
// because stopping waits for the loop's thread.
PulseOutput::~PulseOutput()
{
    if (m_loop) {
        {
            LoopLock lock(m_loop);
            closeStreamLocked();
            dropContextLocked();
            if (m_wakeEvent)
                m_api->io_free(m_wakeEvent);
            m_wakeEvent = nullptr;
        }
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

// On a failed loop start everything made here is undone, so the next start() tries again from
// nothing.
bool PulseOutput::ensureLoop()
{
    if (m_loop)
        return true;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    pa_threaded_mainloop_set_name(m_loop, "parlora-sound");
    m_api = pa_threaded_mainloop_get_api(m_loop);
    if (m_wakeFd >= 0)
        m_wakeEvent =
            m_api->io_new(m_api, m_wakeFd, PA_IO_EVENT_INPUT, &PulseOutput::onWakeFd, this);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        if (m_wakeEvent)
            m_api->io_free(m_wakeEvent);
        m_wakeEvent = nullptr;
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    return true;
}

// m_wantStream lets onContextState() open the stream once a connection that is still under way
// becomes ready.
void PulseOutput::start()
{
    if (!ensureLoop()) {
        if (m_callbacks.failed)
            m_callbacks.failed(false, QStringLiteral("The sound system could not be started."));
        return;
    }
    LoopLock lock(m_loop);
    m_wantStream = true;
    if (m_idle) {
        m_idle = false;
        applyCorkLocked();
    }
    // A connection that failed is made anew: the server may be back.
    if (m_failed) {
        closeStreamLocked();
        dropContextLocked();
    }
    if (!m_context)
        connectLocked();
    else if (!m_stream && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        openStreamLocked();
}

// Timing is reset under its own mutex because heardSamples() reads it from the caller's thread;
// stream positions restart at 0.
void PulseOutput::stop()
{
    if (m_loop) {
        LoopLock lock(m_loop);
        m_wantStream = false;
        closeStreamLocked();
        if (m_failed)
            dropContextLocked();
        m_pulled = 0;
        m_streamBase = 0;
    }
    std::lock_guard timing(m_timingMutex);
    m_timing = Timing();
    m_lastHeard = 0;
}

// Before the loop exists the flag is only stored; openStreamLocked() later opens the stream
// corked.
void PulseOutput::setPaused(bool paused)
{
    if (!m_loop) {
        m_paused = paused;
        return;
    }
    LoopLock lock(m_loop);
    m_paused = paused;
    applyCorkLocked();
}

void PulseOutput::setIdle()
{
    if (!m_loop)
        return;
    LoopLock lock(m_loop);
    m_idle = true;
    applyCorkLocked();
}

// Adds 1 to the eventfd counter, which wakes the loop thread into onWakeFd().
void PulseOutput::dataAvailable()
{
    if (m_wakeFd < 0)
        return;
    const uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
}

// Worked example: heard 10000 and 0.05 s since `at` at 22050 Hz gives 11102.5. If only 10500
// samples were written, the result is capped at 10500.
double PulseOutput::Timing::now(int rate) const
{
    double now = heard;
    if (running) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
        now += std::clamp(seconds, 0.0, kCarryLimitSeconds) * rate;
    }
    return std::min(now, limit);
}

// The max stops the reported position from going back when a fresh answer lands behind the carried
// estimate. An estimate of 11102 followed by an answer of 11050 still reports 11102.
qint64 PulseOutput::heardSamples()
{
    std::lock_guard lock(m_timingMutex);
    if (m_timing.valid)
        m_lastHeard = std::max(m_lastHeard, qint64(std::floor(m_timing.now(m_rate))));
    return m_lastHeard;
}

// Clears the failure state for a fresh attempt. With NOAUTOSPAWN no server is launched, and the
// deadline fails the attempt unless PA_CONTEXT_READY drops it first.
void PulseOutput::connectLocked()
{
    m_failed = false;
    m_failedFlag = false;
    m_everConnected = false;
    m_context = pa_context_new(m_api, "Parlora");
    if (!m_context) {
        failLocked(QStringLiteral("The sound system could not be started."));
        return;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        failLocked(QStringLiteral("There is no sound server: %1").arg(contextError(m_context)));
        return;
    }
    m_deadline =
        pa_context_rttime_new(m_context, pa_rtclock_now() + pa_usec_t(kConnectTimeoutMs) * 1000,
                              &PulseOutput::onDeadline, this);
}

void PulseOutput::dropDeadlineLocked()
{
    if (m_deadline)
        m_api->time_free(m_deadline);
    m_deadline = nullptr;
}

// The state callback is cleared before disconnecting, so the context's termination does not come
// back through failLocked() as a failure.
void PulseOutput::dropContextLocked()
{
    dropDeadlineLocked();
    // Streams still being made end with their connection.
    while (!m_closing.empty())
        dropClosingLocked(m_closing.back());
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_failed = false;
    m_failedFlag = false;
}

// Worked example: at 22050 Hz the target length is 22050*200/1000*2 = 8820 bytes. A new stream's
// read index starts from 0, so m_streamBase records how many samples were pulled before it. The
// other fields are left to the server.
void PulseOutput::openStreamLocked()
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(m_rate), 1};
    m_stream = pa_stream_new(m_context, "Speech", &format, nullptr);
    if (!m_stream) {
        failLocked(QStringLiteral("The sound output could not be opened: %1")
                       .arg(contextError(m_context)));
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::onWritable, this);
    pa_stream_set_suspended_callback(m_stream, &PulseOutput::onSuspended, this);
    pa_stream_set_started_callback(m_stream, &PulseOutput::onStarted, this);
    pa_stream_set_event_callback(m_stream, &PulseOutput::onStreamEvent, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(m_rate * kBufferMs / 1000 * 2);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    m_serverCork = false;
    m_suspended = false;
    m_corked = m_paused || m_idle;
    m_streamBase = m_pulled;
    m_untriggered = 0;
    m_timingPending = false;
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY |
                                         (m_corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
        failLocked(QStringLiteral("The sound output could not be opened: %1")
                       .arg(contextError(m_context)));
}

// Callbacks are removed first, so a stream on its way out pulls no more samples and reports
// nothing further.
void PulseOutput::closeStreamLocked()
{
    if (m_timer)
        m_api->time_free(m_timer);
    m_timer = nullptr;
    if (!m_stream)
        return;
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_suspended_callback(m_stream, nullptr, nullptr);
    pa_stream_set_started_callback(m_stream, nullptr, nullptr);
    pa_stream_set_event_callback(m_stream, nullptr, nullptr);
    pa_stream *stream = m_stream;
    m_stream = nullptr;
    // A stream the server is still making cannot be disconnected yet: dropped now, it would
    // be made all the same and stay on the server. It is disconnected once it is ready.
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        pa_stream_set_state_callback(stream, &PulseOutput::onClosingStreamState, this);
        m_closing.push_back(stream);
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

// READY, FAILED and TERMINATED all end the wait; the stream is then released.
void PulseOutput::onClosingStreamState(pa_stream *stream, void *self)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_CREATING || state == PA_STREAM_UNCONNECTED)
        return;
    auto *out = static_cast<PulseOutput *>(self);
    out->dropClosingLocked(stream);
}

// The lookup makes a second call for the same stream do nothing.
void PulseOutput::dropClosingLocked(pa_stream *stream)
{
    const auto at = std::find(m_closing.begin(), m_closing.end(), stream);
    if (at == m_closing.end())
        return;
    m_closing.erase(at);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

// Only the first failure of a connection is reported. m_failedFlag mirrors it atomically for
// failed() on other threads.
void PulseOutput::failLocked(const QString &description)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failedFlag = true;
    dropDeadlineLocked();
    if (m_callbacks.failed)
        m_callbacks.failed(m_everConnected, description);
}

// Readiness cancels the connect deadline and opens the stream if start() asked for one. Failure or
// termination is worded by whether the server was ever reached.
void PulseOutput::onContextState(pa_context *context, void *self)
{
    auto *out = static_cast<PulseOutput *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        out->m_everConnected = true;
        out->dropDeadlineLocked();
        if (out->m_wantStream && !out->m_stream)
            out->openStreamLocked();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        out->failLocked((out->m_everConnected
                             ? QStringLiteral("The sound server went away while speaking: %1")
                             : QStringLiteral("There is no sound server: %1"))
                            .arg(contextError(context)));
        break;
    default:
        break;
    }
}

// Runs once kConnectTimeoutMs passes with the context not yet ready.
void PulseOutput::onDeadline(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
{
    auto *out = static_cast<PulseOutput *>(self);
    out->dropDeadlineLocked();
    out->failLocked(QStringLiteral("The sound server did not answer within %1 seconds.")
                        .arg(kConnectTimeoutMs / 1000));
}

// A ready stream starts the timing timer and gets its first samples at once.
void PulseOutput::onStreamState(pa_stream *stream, void *self)
{
    auto *out = static_cast<PulseOutput *>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        out->restartTimerLocked();
        out->fillLocked();
        break;
    case PA_STREAM_FAILED:
        out->failLocked(QStringLiteral("The sound output failed: %1")
                            .arg(contextError(pa_stream_get_context(stream))));
        break;
    default:
        break;
    }
}

void PulseOutput::onWritable(pa_stream *, size_t, void *self)
{
    static_cast<PulseOutput *>(self)->fillLocked();
}

void PulseOutput::onWakeFd(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags, void *self)
{
    uint64_t count = 0;
    [[maybe_unused]] const auto got = read(fd, &count, sizeof count);
    static_cast<PulseOutput *>(self)->fillLocked();
}

// Fills whole samples while the server has room for at least one. A pull of 0 cancels the write. A
// short pull means the source ran dry. Example: 8820 bytes of room and a pull of 3000 bytes writes
// 3000, adds 1500 to m_pulled and marks the stream dry.
void PulseOutput::fillLocked()
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    size_t room = pa_stream_writable_size(m_stream);
    if (room == size_t(-1))
        return;
    bool dry = false;
    while (room >= 2) {
        void *buffer = nullptr;
        size_t size = room;
        if (pa_stream_begin_write(m_stream, &buffer, &size) < 0 || !buffer)
            return;
        // Rounded down to an even byte count so only whole 16-bit samples are asked for.
        size &= ~size_t(1);
        const qint64 got =
            size > 0 ? m_callbacks.pull(static_cast<char *>(buffer), qint64(size)) : 0;
        if (got <= 0) {
            pa_stream_cancel_write(m_stream);
            dry = true;
            break;
        }
        if (pa_stream_write(m_stream, buffer, size_t(got), nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        m_pulled += got / 2;
        // Bytes written since the stream opened or was last triggered.
        m_untriggered += got;
        room -= size_t(got);
        {
            std::lock_guard lock(m_timingMutex);
            m_timing.limit = double(m_pulled.load());
        }
        if (size_t(got) < size) {
            dry = true;
            break;
        }
    }
    // Less than the server waits for before it starts: what there is plays now.
    if (dry && m_untriggered > 0) {
        m_untriggered = 0;
        if (pa_operation *o = pa_stream_trigger(m_stream, nullptr, nullptr))
            pa_operation_unref(o);
    }
}

// The timer is not armed while corked; applyCorkLocked() re-arms it on uncork.
void PulseOutput::restartTimerLocked()
{
    if (!m_stream || m_corked)
        return;
    const pa_usec_t when = pa_rtclock_now() + kTimingPeriodUs;
    if (m_timer)
        pa_context_rttime_restart(m_context, m_timer, when);
    else
        m_timer = pa_context_rttime_new(m_context, when, &PulseOutput::onTimer, this);
}

// At most one timing request is outstanding; onTimingInfo() clears m_timingPending.
void PulseOutput::askTimingLocked()
{
    if (m_timingPending || !m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    if (pa_operation *o =
            pa_stream_update_timing_info(m_stream, &PulseOutput::onTimingInfo, this)) {
        m_timingPending = true;
        pa_operation_unref(o);
    }
}

// Re-arms itself, so timing is asked every 20 ms while the stream is ready and uncorked.
void PulseOutput::onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
{
    auto *out = static_cast<PulseOutput *>(self);
    if (!out->m_stream || pa_stream_get_state(out->m_stream) != PA_STREAM_READY)
        return;
    out->askTimingLocked();
    out->restartTimerLocked();
}

void PulseOutput::onStarted(pa_stream *, void *self)
{
    // Playback began (again): where it stands is worth knowing at once.
    static_cast<PulseOutput *>(self)->askTimingLocked();
}

// Answers for a stream closed since the request are ignored. Example: a read index of 88200 bytes
// is 44100 samples. With 100000 µs of sink latency at 22050 Hz, 2205 samples are still held, so
// heard = base + 41895.
void PulseOutput::onTimingInfo(pa_stream *stream, int success, void *self)
{
    auto *out = static_cast<PulseOutput *>(self);
    out->m_timingPending = false;
    if (!success || stream != out->m_stream)
        return;
    const pa_timing_info *info = pa_stream_get_timing_info(stream);
    if (!info || info->read_index_corrupt)
        return;
    // The server's read position less what its device still holds; after the stream ran dry
    // the device has played on for as long as it has been dry.
    const double read = double(std::max<int64_t>(info->read_index, 0)) / 2;
    // Device latency in microseconds, turned into samples.
    double held = double(info->sink_usec) * out->m_rate / 1e6;
    if (!info->playing)
        held = std::max(0.0, held - double(std::max<int64_t>(info->since_underrun, 0)) / 2);
    // `at` is moved back by the answer's age, so the carried estimate counts from when the server
    // measured.
    const auto age = std::chrono::microseconds(pa_timeval_age(&info->timestamp));
    std::lock_guard lock(out->m_timingMutex);
    out->m_timing.valid = true;
    out->m_timing.heard = double(out->m_streamBase) + std::max(0.0, read - held);
    out->m_timing.at = std::chrono::steady_clock::now() - age;
    out->m_timing.running = !out->m_corked && !out->m_suspended;
    out->m_timing.limit = double(out->m_pulled.load());
}

// A suspended device stops the carried position; resuming starts it again from where it stood.
void PulseOutput::onSuspended(pa_stream *stream, void *self)
{
    auto *out = static_cast<PulseOutput *>(self);
    out->m_suspended = pa_stream_is_suspended(stream) > 0;
    out->freeze(!out->m_corked && !out->m_suspended);
}

void PulseOutput::onStreamEvent(pa_stream *, const char *name, pa_proplist *, void *self)
{
    // A call or another program asks for silence, and later gives the device back.
    auto *out = static_cast<PulseOutput *>(self);
    if (std::strcmp(name, PA_STREAM_EVENT_REQUEST_CORK) == 0)
        out->m_serverCork = true;
    else if (std::strcmp(name, PA_STREAM_EVENT_REQUEST_UNCORK) == 0)
        out->m_serverCork = false;
    else
        return;
    out->applyCorkLocked();
}

// Pause, idle and the server's request all cork. The server is asked only for a ready stream.
// Uncorking restarts timing and refills at once.
void PulseOutput::applyCorkLocked()
{
    const bool cork = m_paused || m_idle || m_serverCork;
    if (!m_stream || cork == m_corked)
        return;
    m_corked = cork;
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        if (pa_operation *o = pa_stream_cork(m_stream, cork ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(o);
        if (!cork) {
            restartTimerLocked();
            fillLocked();
        }
    }
    freeze(!m_corked && !m_suspended);
}

// heard is first moved to the current estimate, so switching between running and frozen causes no
// jump.
void PulseOutput::freeze(bool running)
{
    // The position stands still from here, or moves on from here.
    std::lock_guard lock(m_timingMutex);
    if (!m_timing.valid)
        return;
    m_timing.heard = m_timing.now(m_rate);
    m_timing.at = std::chrono::steady_clock::now();
    m_timing.running = running;
}
