#pragma once

#include "subtitles/SpeechTimeline.h"
#include "subtitles/Subtitles.h"

#include <QStringList>
#include <QStringView>

#include <vector>

// Subtitles for rendered speech: a cue per sentence (as the speech cuts sentences), a long one
// cut at a clause boundary (a comma, semicolon, colon or dash), else between words, so that no
// cue has more than two lines of 42 characters. A cue runs from the sound of its first word
// (where the engine began the word, moved on to where it is heard when it begins with a stop
// or a breath) to the end of the last sound before the next cue. A sentence in which nothing
// is spoken gets no cue.
namespace CueBuilder
{

constexpr int kLineLength = 42;
constexpr int kLines = 2;

// The cues of `text` as spoken in `timeline` at `sampleRate`, the times in the sound's own
// milliseconds.
std::vector<SubtitleCue> build(QStringView text, const SpeechTimeline &timeline, int sampleRate);

// The lines `words` are shown in: as even as may be, preferring to break after a clause, each
// at most kLineLength long (a single longer word is cut).
QStringList wrap(const QStringList &words);

} // namespace CueBuilder
