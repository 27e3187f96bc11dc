#include "subtitles/CueSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CueSchedule::CueSchedule(int sampleRate, int rate, int engineFastest, int threshold)
    : m_sampleRate(sampleRate), m_rate(rate),
      m_fastest(
          std::max(rate, std::min(rate * kFastestNumerator / kFastestDenominator, engineFastest))),
      m_threshold(threshold)
{
}

void CueSchedule::trim(std::vector<int16_t> &samples) const
{
    const auto loud = [this](int16_t s) { return std::abs(int(s)) > m_threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) {
        samples.clear();
        return;
    }
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    samples = std::vector<int16_t>(first, last);
}

bool CueSchedule::silence(qint64 count, const Sink &sink)
{
    static const std::vector<int16_t> zeros(4096, 0);
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, qint64(zeros.size()));
        if (!sink(zeros.data(), n)) {
            m_sinkFailed = true;
            return false;
        }
        m_written += n;
        count -= n;
    }
    return true;
}

bool CueSchedule::run(const std::vector<SubtitleCue> &cues, const Speak &speak, const Sink &sink)
{
    m_placed.clear();
    m_written = 0;
    m_sinkFailed = false;
    const auto samplesAt = [this](qint64 ms) { return ms * m_sampleRate / 1000; };
    const auto msAt = [this](qint64 samples) { return samples * 1000 / m_sampleRate; };
    for (size_t i = 0; i < cues.size(); ++i) {
        const QString text = QString(cues[i].text).replace(u'\n', u' ').simplified();
        const qint64 start = std::max(samplesAt(cues[i].startMs), m_written);
        // Until the next cue that starts later; the last has all the time it needs.
        std::optional<qint64> room;
        for (size_t next = i + 1; next < cues.size(); ++next) {
            if (cues[next].startMs > cues[i].startMs) {
                room = std::max<qint64>(samplesAt(cues[next].startMs) - start, 0);
                break;
            }
        }
        int rate = m_rate;
        auto spoken = speak(text, rate);
        if (!spoken)
            return false;
        trim(*spoken);
        // Faster, in proportion to the overrun with a little to spare, then the fastest.
        for (int attempt = 0;
             room && qint64(spoken->size()) > *room && rate < m_fastest && attempt < 3; ++attempt) {
            const double ratio = double(spoken->size()) / double(std::max<qint64>(*room, 1));
            const int faster = attempt == 2 ? m_fastest : int(std::ceil(rate * ratio * 1.04));
            rate = std::clamp(faster, rate + 1, m_fastest);
            spoken = speak(text, rate);
            if (!spoken)
                return false;
            trim(*spoken);
        }
        if (!silence(start - m_written, sink))
            return false;
        if (!spoken->empty() && !sink(spoken->data(), qint64(spoken->size()))) {
            m_sinkFailed = true;
            return false;
        }
        m_written += qint64(spoken->size());
        const qint64 over = room ? std::max<qint64>(qint64(spoken->size()) - *room, 0) : 0;
        m_placed.push_back({i, msAt(start), msAt(m_written), rate, msAt(over)});
    }
    if (!cues.empty()) {
        qint64 lastEnd = 0;
        for (const SubtitleCue &cue : cues)
            lastEnd = std::max(lastEnd, cue.endMs);
        return silence(samplesAt(lastEnd) - m_written, sink);
    }
    return true;
}

std::vector<CueSchedule::Placed> CueSchedule::overruns() const
{
    std::vector<Placed> over;
    std::copy_if(m_placed.begin(), m_placed.end(), std::back_inserter(over),
                 [](const Placed &p) { return p.overMs > 0; });
    return over;
}

std::vector<SubtitleCue> CueSchedule::spokenCues(const std::vector<SubtitleCue> &cues) const
{
    std::vector<SubtitleCue> spoken;
    for (const Placed &placed : m_placed)
        spoken.push_back(
            {placed.startMs, std::max(placed.endMs, placed.startMs + 1), cues[placed.cue].text});
    return spoken;
}

QString CueSchedule::overrunText(const Placed &placed, const std::vector<SubtitleCue> &cues)
{
    const SubtitleCue &cue = cues[placed.cue];
    const QString which = cue.line > 0 ? QStringLiteral("line %1: the cue").arg(cue.line)
                                       : QStringLiteral("cue %1").arg(placed.cue + 1);
    return QStringLiteral("%1 at %2 ran over by %3 s")
        .arg(which, SubtitleTime(SubtitleFormat::Srt, cue.startMs))
        .arg(double(placed.overMs) / 1000.0, 0, 'f', 2);
}
