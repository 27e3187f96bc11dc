/*
 * Takes the rendered sound in through addSamples, records each quiet stretch long enough to count
 * as silence, and answers where sound begins and ends around a word. Silences are found as the
 * samples arrive, so they lie in order and never overlap. A quiet stretch still open at the end is
 * kept only in m_quietSince until sound resumes.
 */
#include "subtitles/SpeechTimeline.h"

#include <algorithm>
#include <cstdlib>

SpeechTimeline::SpeechTimeline(qint64 minimumSilence, int threshold)
    : m_minimumSilence(std::max<qint64>(minimumSilence, 1)), m_threshold(threshold)
{
}

void SpeechTimeline::addWord(qint64 sample, qsizetype offset)
{
    m_words.push_back({sample, offset});
}

void SpeechTimeline::addSamples(const int16_t *samples, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        const bool quiet = std::abs(int(samples[i])) <= m_threshold;
        const qint64 at = m_samples + i;
        if (quiet && m_quietSince < 0) {
            m_quietSince = at;
        } else if (!quiet && m_quietSince >= 0) {
            // A quiet stretch is judged only once sound resumes; a shorter one is dropped.
            if (at - m_quietSince >= m_minimumSilence)
                m_silences.push_back({m_quietSince, at});
            m_quietSince = -1;
        }
    }
    m_samples += count;
}

std::vector<SpeechTimeline::Span> SpeechTimeline::silences() const
{
    std::vector<Span> all = m_silences;
    if (m_quietSince >= 0 && m_samples - m_quietSince >= m_minimumSilence)
        all.push_back({m_quietSince, m_samples});
    return all;
}

std::optional<SpeechTimeline::Span> SpeechTimeline::silenceAt(qint64 sample) const
{
    if (m_quietSince >= 0 && sample >= m_quietSince && sample < m_samples)
        return m_samples - m_quietSince >= m_minimumSilence
                   ? std::optional<Span>(Span{m_quietSince, m_samples})
                   : std::nullopt;
    // The binary search relies on the ordered silences. It finds the last silence starting at or
    // before `sample`, which holds the sample only if it ends after it.
    const auto after = std::upper_bound(m_silences.begin(), m_silences.end(), sample,
                                        [](qint64 at, const Span &s) { return at < s.start; });
    if (after == m_silences.begin() || std::prev(after)->end <= sample)
        return std::nullopt;
    return *std::prev(after);
}

qint64 SpeechTimeline::soundStart(qint64 from, qint64 to) const
{
    const auto quiet = silenceAt(from);
    // Example: silence [1000, 1500) with from 1200 and to 3000 gives 1500. A silence reaching `to`
    // or the end of the sound gives `from`.
    return quiet && quiet->end < std::min(to, m_samples) ? quiet->end : from;
}

qint64 SpeechTimeline::soundEnd(qint64 from, qint64 to) const
{
    to = std::min(to, m_samples);
    if (to <= from)
        return from;
    // This looks at the sample just before `to`: silence [2000, 2600) with to 2500 gives 2000, and
    // the result is never less than `from`.
    const auto quiet = silenceAt(to - 1);
    return quiet ? std::max(quiet->start, from) : to;
}
