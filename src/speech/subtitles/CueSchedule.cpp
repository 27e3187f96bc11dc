/*
 * Writes the speech for a list of cues into a sink in time order, padding with zeros so that each
 * cue begins at its start time or, after an overrun, right where the previous one ended. run keeps
 * a count of the samples written, which CuePlacement turns into the silence before each cue and
 * the room that cue may fill. Each cue's result is recorded as a Placed entry, which overruns,
 * spokenCues and overrunText read afterwards. After run returns false, sinkFailed tells a sink
 * failure apart from an engine failure.
 */
#include "subtitles/CueSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CueSchedule::CueSchedule(int sampleRate, int rate, int engineFastest, int threshold)
    : m_placement(sampleRate, rate, engineFastest), m_threshold(threshold)
{
}

bool CueSchedule::silence(qint64 count, const Sink &sink)
{
    // One shared block of zeros is handed out in pieces of up to 4096 samples; a count of zero or
    // less writes nothing.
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
    // Each run starts over, so placed() and sinkFailed() only describe the latest run.
    m_placed.clear();
    m_written = 0;
    m_sinkFailed = false;
    std::vector<qint64> starts;
    for (const SubtitleCue &cue : cues)
        starts.push_back(cue.startMs);
    for (size_t i = 0; i < cues.size(); ++i) {
        const QString text = QString(cues[i].text).replace(u'\n', u' ').simplified();
        const qint64 start = m_written + m_placement.silenceBefore(starts, i, m_written);
        std::vector<int16_t> spoken;
        std::pair<qint64, qint64> bounds;
        const auto fit = m_placement.fit(
            m_placement.room(starts, i, start), [&](int rate) -> std::optional<qint64> {
                auto samples = speak(text, rate);
                if (!samples)
                    return std::nullopt;
                spoken = std::move(*samples);
                bounds =
                    CuePlacement::SpeechBounds(spoken.data(), qint64(spoken.size()), m_threshold);
                return bounds.second - bounds.first;
            });
        // An engine failure returns here with m_sinkFailed left false.
        if (!fit)
            return false;
        if (!silence(start - m_written, sink))
            return false;
        if (fit->length > 0 && !sink(spoken.data() + bounds.first, fit->length)) {
            m_sinkFailed = true;
            return false;
        }
        m_written += fit->length;
        m_placed.push_back({i, m_placement.msAt(start), m_placement.msAt(m_written), fit->rate,
                            m_placement.msAt(fit->over)});
    }
    // The sound is padded to the latest end of any cue, not just the last cue's end, so it lasts
    // at least as long as the subtitles.
    if (!cues.empty()) {
        qint64 lastEnd = 0;
        for (const SubtitleCue &cue : cues)
            lastEnd = std::max(lastEnd, cue.endMs);
        return silence(m_placement.samplesAt(lastEnd) - m_written, sink);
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
