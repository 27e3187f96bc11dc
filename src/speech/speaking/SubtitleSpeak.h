#pragma once

#include "engine/SpeechText.h"
#include "subtitles/Subtitles.h"

#include <optional>
#include <vector>

class QTextDocument;

// A Speak of a subtitle document (one cue a paragraph, empty lines between): where it starts
// and the time of each cue paragraph in the text handed over.
struct SubtitleSpeak {
    qsizetype start = 0;     // text-box position the Speak starts at
    SpeechTiming timing;     // offsets in the text as handed over (CR LF line breaks)
    std::vector<size_t> cue; // the cue of each timed part
};

// The cue paragraphs of `document` that begin within text-box positions `start` to `end`,
// each at its cue's start: from the document's start as the cues' times are, from a later
// place relative to the first cue that begins there (what lies before that cue is spoken
// first). Nothing when the paragraphs no longer match the cues one for one.
std::optional<SubtitleSpeak> TimeSubtitleSpeak(const QTextDocument &document,
                                               const std::vector<SubtitleCue> &cues,
                                               qsizetype start, qsizetype end);

// The text-box position where the cue paragraph at `position` begins (the next one from an
// empty line between them); `position` itself past the last.
qsizetype CueParagraphStart(const QTextDocument &document, qsizetype position);
