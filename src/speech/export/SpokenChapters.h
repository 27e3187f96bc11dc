#pragma once

#include "export/SoundTags.h"

#include <QString>

#include <vector>

class SpeechTimeline;

// A chapter of a document: where it starts (text-box positions) and its name.
struct DocumentChapter {
    qsizetype position = 0;
    QString title;
};

// The chapter marks of one rendering of `chapters` (in the document's order): `spoken` is the text
// of its speak, taken from the document at `documentStart` (its line breaks CR LF where the
// document counts one position), `timeline` where its words lie in the sound. Each chapter is
// marked from the first word spoken at or after its start (the chapter the speech begins in from
// the sound's start) to the next mark, the last to the sound's end. A chapter of which no word was
// spoken is left out.
std::vector<ChapterMark> SpokenChapterMarks(const std::vector<DocumentChapter> &chapters,
                                            const QString &spoken, qsizetype documentStart,
                                            const SpeechTimeline &timeline, int sampleRate);
