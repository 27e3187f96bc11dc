/*
 * Records what the default output plays by reading its PulseAudio monitor on a background thread,
 * and analyses such recordings. `start` opens the stream, starts `run`, and waits until reads keep
 * pace with playback. `run` appends 10 ms chunks to `m_samples` under `m_mutex` and lowers
 * `m_start`, which `timeOf` uses to map a sample index to a steady-clock time. The free functions
 * split samples into 5 ms windows that are loud when any sample exceeds the threshold, then count
 * sounds and silences over them.
 */
#include "MonitorRecorder.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cstdlib>

MonitorRecorder::~MonitorRecorder()
{
    stop();
}

bool MonitorRecorder::start(int timeoutMs)
{
    pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
    // Small fragments: the reads come close behind the sound, and the server keeps the
    // output's own buffer small for the monitor's sake.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // Fragment size is in bytes: 22050 / 100 * 2 = 440 bytes, which is 220 16-bit mono samples, or
    // 10 ms.
    attr.fragsize = kRate / 100 * 2;
    int error = 0;
    m_stream = pa_simple_new(nullptr, "parlora-test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                             "monitor", &format, nullptr, &attr, &error);
    if (!m_stream)
        return false;
    m_thread = std::thread([this] { run(); });
    // The server may first finish a long block it began before the recording asked for
    // short ones: the recording is live once reads come as fast as the sound.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(m_mutex);
        // kRate / 5 = 4410 samples, 200 ms of sound. On timeout the thread keeps running; `stop`
        // (also run by the destructor) ends it.
        if (m_samples.size() >= size_t(kRate / 5))
            return true;
    }
    return false;
}

void MonitorRecorder::stop()
{
    if (!m_stream)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // The thread must be joined before the stream is freed, because `run` may still be inside
    // `pa_simple_read` on it.
    m_thread.join();
    pa_simple_free(m_stream);
    m_stream = nullptr;
}

void MonitorRecorder::run()
{
    std::vector<int16_t> chunk(kRate / 100);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_quit)
                return;
        }
        int error = 0;
        // The length is in bytes, two per sample.
        if (pa_simple_read(m_stream, chunk.data(), chunk.size() * 2, &error) < 0)
            return;
        const auto now = Clock::now();
        std::lock_guard lock(m_mutex);
        m_samples.insert(m_samples.end(), chunk.begin(), chunk.end());
        const auto span = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(m_samples.size()) / kRate));
        // Each read bounds the start by its return time minus the duration of everything recorded
        // so far; the minimum over all reads is kept.
        m_start = std::min(m_start, now - span);
    }
}

std::vector<int16_t> MonitorRecorder::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

MonitorRecorder::Clock::time_point MonitorRecorder::timeOf(int64_t sample) const
{
    std::lock_guard lock(m_mutex);
    return m_start + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(double(sample) / kRate));
}

namespace
{

// Per window of 5 ms: whether any sample in it is louder than the threshold.
std::vector<bool> loudWindows(const std::vector<int16_t> &samples, int window, int threshold)
{
    // Rounds up, so a partial last window still gets an entry.
    std::vector<bool> loud((samples.size() + size_t(window) - 1) / size_t(window));
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > threshold)
            loud[i / size_t(window)] = true;
    }
    return loud;
}

} // namespace

std::vector<int64_t> SoundOnsets(const std::vector<int16_t> &samples, int rate, int silenceMs,
                                 int threshold)
{
    // 5 ms windows: 22050 / 200 = 110 samples each.
    const int window = rate / 200;
    const auto loud = loudWindows(samples, window, threshold);
    // Truncates to whole windows, e.g. 300 ms gives 60 and 12 ms gives 2.
    const size_t quiet = size_t(silenceMs / 5);
    std::vector<int64_t> onsets;
    // Starting at `quiet` makes the recording's first sound count as an onset.
    size_t silent = quiet;
    for (size_t w = 0; w < loud.size(); ++w) {
        if (!loud[w]) {
            ++silent;
            continue;
        }
        if (silent >= quiet) {
            // The first loud sample of the window.
            size_t i = w * size_t(window);
            // The window is loud, so a sample above the threshold lies inside it and the scan
            // stops before its end.
            while (std::abs(int(samples[i])) <= threshold)
                ++i;
            onsets.push_back(int64_t(i));
        }
        silent = 0;
    }
    return onsets;
}

int LongSilences(const std::vector<int16_t> &samples, int rate, int silenceMs, int threshold)
{
    const auto loud = loudWindows(samples, rate / 200, threshold);
    const size_t quiet = size_t(silenceMs / 5);
    int count = 0;
    size_t silent = 0;
    bool sounded = false;
    for (const bool l : loud) {
        if (!l) {
            ++silent;
            continue;
        }
        // Only silence between two sounds counts, and it must be longer than `quiet` windows.
        // Leading and trailing silence is never counted.
        if (sounded && silent > quiet)
            ++count;
        sounded = true;
        silent = 0;
    }
    return count;
}

int LoudWindows(const std::vector<int16_t> &samples, int rate, int threshold)
{
    const auto loud = loudWindows(samples, rate / 200, threshold);
    return int(std::count(loud.begin(), loud.end(), true));
}
