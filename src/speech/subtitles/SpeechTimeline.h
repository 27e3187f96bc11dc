#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

// Where the words of a rendered text lie in its sound: the sample at which the engine began
// each word and the stretches of silence, so that a subtitle can start where its first word
// is heard and end where its last sound ends. Samples count from the start of the sound;
// offsets are UTF-16 positions in the text that was spoken.
class SpeechTimeline
{
public:
    struct Word {
        qint64 sample;
        qsizetype offset;
    };
    struct Span {
        qint64 start;
        qint64 end; // exclusive
    };

    // Silence is a stretch of at least `minimumSilence` samples no louder than `threshold`.
    explicit SpeechTimeline(qint64 minimumSilence = 110, int threshold = 256);

    // A word begun at `sample` (from the start of the sound) at `offset` in the text.
    void addWord(qint64 sample, qsizetype offset);
    // The next samples of the sound, in order.
    void addSamples(const int16_t *samples, qint64 count);
    // Samples of sound so far.
    qint64 samples() const { return m_samples; }

    const std::vector<Word> &words() const { return m_words; }
    // The silences found so far; one still running at the end counts to samples().
    std::vector<Span> silences() const;

    // The first sample of sound at or after `from`, before `to`; `from` when there is none.
    qint64 soundStart(qint64 from, qint64 to) const;
    // Just past the last sample of sound before `to`, at or after `from`; `from` when there is
    // none.
    qint64 soundEnd(qint64 from, qint64 to) const;

private:
    // The silence that holds `sample`, if any.
    std::optional<Span> silenceAt(qint64 sample) const;

    qint64 m_minimumSilence;
    int m_threshold;
    qint64 m_samples = 0;
    qint64 m_quietSince = 0; // start of the quiet stretch running at the end; -1 in sound
    std::vector<Word> m_words;
    std::vector<Span> m_silences;
};
