#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct pa_simple;

// Records what the default sound output plays, through its monitor, with the time each
// sample went out on the steady clock: the ear of the sound tests.
class MonitorRecorder
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRate = 22050;

    MonitorRecorder() = default;
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Connects to the server of PULSE_SERVER and returns once the recording runs; false when
    // it cannot.
    bool start(int timeoutMs = 10000);
    void stop();

    std::vector<int16_t> samples() const;
    // When `sample` went out: a read returns no earlier than its last sample went out, so the
    // earliest return less the samples it completed is the nearest bound to the start.
    Clock::time_point timeOf(int64_t sample) const;

private:
    void run();

    pa_simple *m_stream = nullptr;
    std::thread m_thread;
    bool m_quit = false;
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    Clock::time_point m_start = Clock::time_point::max();
};

// Where sound begins after at least `silenceMs` of silence (no sample above `threshold`), as
// sample indices; the first sound of the recording counts as one.
std::vector<int64_t> SoundOnsets(const std::vector<int16_t> &samples, int rate, int silenceMs,
                                 int threshold);
// How many stretches of 5 ms hold sound: how much was said, whatever pauses lie between.
int LoudWindows(const std::vector<int16_t> &samples, int rate, int threshold);
// Stretches of silence longer than `silenceMs` between sounds.
int LongSilences(const std::vector<int16_t> &samples, int rate, int silenceMs, int threshold);
