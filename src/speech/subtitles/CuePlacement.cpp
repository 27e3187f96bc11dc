/*
 * Turns cue start times into sample positions and picks the speed each cue is rendered at, so that
 * its speech ends before the next later cue starts. fit calls the caller's renderer again and
 * again, each time faster, and the caller keeps the last rendering. SpeechBounds trims the silence
 * from a rendering so that only its loud part is measured.
 */
#include "subtitles/CuePlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The sample rate is kept at least 1 so msAt never divides by zero. The fastest speed is never
// below the chosen one: rate 180 with an engine fastest of 250 gives min(270, 250) = 250, while
// rate 300 with 250 gives 300, so that cue is never sped up.
CuePlacement::CuePlacement(int sampleRate, int rate, int engineFastest)
    : m_sampleRate(std::max(sampleRate, 1)), m_rate(rate),
      m_fastest(
          std::max(rate, std::min(rate * kFastestNumerator / kFastestDenominator, engineFastest)))
{
}

qint64 CuePlacement::silenceBefore(std::span<const qint64> startsMs, size_t cue,
                                   qint64 written) const
{
    if (cue >= startsMs.size())
        return 0;
    // After an overrun the written samples are already past the cue's start, so no silence is due.
    return std::max<qint64>(samplesAt(startsMs[cue]) - written, 0);
}

std::optional<qint64> CuePlacement::room(std::span<const qint64> startsMs, size_t cue,
                                         qint64 start) const
{
    // Cues starting at the same time as this one are skipped, so the room runs to the first
    // strictly later cue; a start already past that cue gives 0.
    for (size_t next = cue + 1; next < startsMs.size(); ++next) {
        if (startsMs[next] > startsMs[cue])
            return std::max<qint64>(samplesAt(startsMs[next]) - start, 0);
    }
    return std::nullopt;
}

std::optional<CuePlacement::Fit> CuePlacement::fit(std::optional<qint64> room,
                                                   const Speak &speak) const
{
    Fit fit{m_rate, 0, 0};
    auto length = speak(fit.rate);
    if (!length)
        return std::nullopt;
    for (int attempt = 0; room && *length > *room && fit.rate < m_fastest && attempt < 3;
         ++attempt) {
        const double ratio = double(*length) / double(std::max<qint64>(*room, 1));
        // Example: 12000 samples into a room of 10000 at rate 180 gives a ratio of 1.2 and
        // ceil(180 × 1.2 × 1.04) = 225. The third attempt jumps straight to the fastest.
        const int faster = attempt == 2 ? m_fastest : int(std::ceil(fit.rate * ratio * 1.04));
        // Each attempt is at least one faster and at most the fastest, so the loop also ends once
        // the fastest is reached.
        fit.rate = std::clamp(faster, fit.rate + 1, m_fastest);
        length = speak(fit.rate);
        if (!length)
            return std::nullopt;
    }
    fit.length = *length;
    fit.over = room ? std::max<qint64>(*length - *room, 0) : 0;
    return fit;
}

std::pair<qint64, qint64> CuePlacement::SpeechBounds(const int16_t *samples, qint64 count,
                                                     int threshold)
{
    const auto loud = [threshold](int16_t s) { return std::abs(int(s)) > threshold; };
    const int16_t *end = samples + count;
    const int16_t *first = std::find_if(samples, end, loud);
    if (first == end)
        return {0, 0};
    const int16_t *last = end;
    // This stops because `first` is loud, so the backward scan halts at or after it.
    while (!loud(*(last - 1)))
        --last;
    return {first - samples, last - samples};
}
