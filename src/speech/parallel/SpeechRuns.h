#pragma once

#include "engine/SpeechText.h"

#include <cstdint>
#include <optional>
#include <vector>

// A long text is spoken in runs, each by a process of its own that starts from the library's
// first state: eSpeak NG carries state from one piece to the next (the phase of its wave, its
// noise) that no call resets, so a run that began anywhere else would not sound the same to
// the sample. The runs are cut from the text alone, never from the number of processes, so
// that every number of them gives the same sound.
struct SpeechRun {
    qsizetype offset = 0;                // of its first character in the whole text
    std::vector<SpeechText::Part> parts; // offsets counted from the run's start
    qsizetype length = 0;                // characters
    // The blanks before it (at most PieceText::kMostBlanksBefore), which the engine takes
    // into the correction of its first piece.
    QString before;
};

namespace SpeechRuns
{
// Characters a run holds at least (it ends at the first pause after them): under 3 minutes of
// speech and about 0.15 s of one core's time, small beside a book so that the processes stay
// balanced, large beside the fork and pipe cost of a run (about a millisecond).
constexpr qsizetype kRunLength = 3000;
// Texts shorter than this are spoken in the calling process: a run process costs a program start
// and a voice load (0.02 s of a core, longer on a busy machine), about what a second process
// saves on a text shorter than two runs.
constexpr qsizetype kParallelThreshold = 2 * kRunLength;
} // namespace SpeechRuns

// Cuts a text taken in parts into runs where the engine starts a new piece after a pause (the
// end of a sentence or a paragraph), so that each run's pieces are those the engine would
// speak, with the same pauses. Parts come as they are taken; a run is handed out once its end
// is known.
class SpeechRunCutter
{
public:
    explicit SpeechRunCutter(qsizetype runLength = SpeechRuns::kRunLength);

    // The runs that the new parts of `text` complete, at most `most` of them (the next call
    // goes on where this one stopped); the parts before are not read again.
    std::vector<SpeechRun> take(const SpeechText &text, size_t most = SIZE_MAX);
    // What is left once the text is complete; nothing when it is empty.
    std::optional<SpeechRun> finish();

private:
    void add(const SpeechText::Part &part, qsizetype from, qsizetype to, bool sentenceEnd);

    qsizetype m_runLength;
    QString m_previousEnd; // the blanks the part before ends with
    size_t m_nextPart = 0;
    qsizetype m_from = 0; // in the part being cut: where the open run's share of it begins
    qsizetype m_at = 0;   // and where the next piece begins
    SpeechRun m_open;
};

// The runs of a whole text.
std::vector<SpeechRun> CutIntoRuns(const SpeechText &text,
                                   qsizetype runLength = SpeechRuns::kRunLength);
