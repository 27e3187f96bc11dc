#pragma once

#include "subtitles/Subtitles.h"

#include <QString>

#include <vector>

// The subtitle file the document was opened from, and its cues with their times, kept aside
// from the text; gone with the document.
struct OpenedSubtitles {
    QString path;
    std::vector<SubtitleCue> cues;
};
