#pragma once

#include "subtitles/CuePlacement.h"
#include "subtitles/Subtitles.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Speech placed at the times of subtitles: each cue's speech begins at the cue's start, with
// silence between. A cue whose speech would run into the next cue is spoken faster, up to
// kFastest times the chosen speed (and never beyond the engine's fastest); when even that is
// too slow, it still starts on time, runs over, and the next cue starts where it ends. The
// sound lasts at least until the last cue's end.
class CueSchedule
{
public:
    // The most a cue is sped up: one and a half times the chosen speed.
    static constexpr int kFastestNumerator = CuePlacement::kFastestNumerator,
                         kFastestDenominator = CuePlacement::kFastestDenominator;

    // The samples of `text` spoken at `rate` words a minute; nothing when the engine failed
    // (the schedule ends there).
    using Speak = std::function<std::optional<std::vector<int16_t>>(const QString &text, int rate)>;
    // Takes samples in order; false when they could not be kept.
    using Sink = std::function<bool(const int16_t *samples, qint64 count)>;

    struct Placed {
        size_t cue = 0;     // index in the cues handed in
        qint64 startMs = 0; // where its speech begins
        qint64 endMs = 0;   // and ends
        int rate = 0;       // words a minute it was spoken at
        qint64 overMs = 0;  // how far it ran into the next cue; 0 when it fitted
    };

    // `rate` is the chosen speed, `engineFastest` the fastest the engine speaks.
    CueSchedule(int sampleRate, int rate, int engineFastest, int threshold = 256);

    // Speaks the cues, in order, into `sink`. False when the engine or the sink failed; what
    // was placed until then is in placed().
    bool run(const std::vector<SubtitleCue> &cues, const Speak &speak, const Sink &sink);

    const std::vector<Placed> &placed() const { return m_placed; }
    // The cues that ran over.
    std::vector<Placed> overruns() const;
    // The cues as spoken: each one's text over its speech.
    std::vector<SubtitleCue> spokenCues(const std::vector<SubtitleCue> &cues) const;
    int fastestRate() const { return m_placement.fastestRate(); }
    // Sink failed (rather than the engine).
    bool sinkFailed() const { return m_sinkFailed; }

    // "line 14: the cue at 00:00:05,000 ran over by 1.20 s" (by its place in the list when it
    // has no line).
    static QString overrunText(const Placed &placed, const std::vector<SubtitleCue> &cues);

private:
    bool silence(qint64 count, const Sink &sink);

    CuePlacement m_placement;
    int m_threshold;
    qint64 m_written = 0;
    bool m_sinkFailed = false;
    std::vector<Placed> m_placed;
};
