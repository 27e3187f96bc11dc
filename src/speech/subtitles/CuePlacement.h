#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

// Where the speech of a cue goes among the others: at its start, with silence before it. A cue
// that would run into the next cue (the next that starts later) is spoken faster, up to
// one and a half times the chosen speed and never beyond the engine's fastest; beyond that it
// starts on time and runs over. Positions are samples from the first of the speech.
class CuePlacement
{
public:
    // The most a cue is sped up: one and a half times the chosen speed.
    static constexpr int kFastestNumerator = 3, kFastestDenominator = 2;

    // `rate` is the chosen speed in words a minute, `engineFastest` the engine's fastest.
    CuePlacement(int sampleRate, int rate, int engineFastest);

    int fastestRate() const { return m_fastest; }
    qint64 samplesAt(qint64 ms) const { return ms * m_sampleRate / 1000; }
    qint64 msAt(qint64 samples) const { return samples * 1000 / m_sampleRate; }

    // Silence still due before cue `cue` of cues starting at `startsMs` once `written`
    // samples are there.
    qint64 silenceBefore(std::span<const qint64> startsMs, size_t cue, qint64 written) const;
    // The samples cue `cue` may last when its speech begins at `start`: until the next cue
    // that starts later; nothing for the last (all the time it needs).
    std::optional<qint64> room(std::span<const qint64> startsMs, size_t cue, qint64 start) const;

    // Renders the cue at `rate` words a minute and gives the length of its speech (the
    // silence around it left out); nothing when it failed or was stopped.
    using Speak = std::function<std::optional<qint64>(int rate)>;
    struct Fit {
        int rate = 0;      // spoken at
        qint64 length = 0; // of its speech
        qint64 over = 0;   // samples it runs into the next cue; 0 when it fits
    };
    // Speaks the cue at the chosen speed, then faster in proportion to the overrun with a
    // little to spare (twice at most), then at the fastest, until it fits in `room`. The last
    // rendering is the one placed; nothing when `speak` failed.
    std::optional<Fit> fit(std::optional<qint64> room, const Speak &speak) const;

    // The first and the end of the samples above `threshold`: the speech without the silence
    // around it (an empty range for silence).
    static std::pair<qint64, qint64> SpeechBounds(const int16_t *samples, qint64 count,
                                                  int threshold = kThreshold);
    static constexpr int kThreshold = 256;

private:
    int m_sampleRate;
    int m_rate;
    int m_fastest;
};
