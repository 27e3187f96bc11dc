#include "export/SpokenChapters.h"

#include "subtitles/SpeechTimeline.h"

#include <algorithm>
#include <limits>

namespace
{

// The offsets in `spoken` of the document positions `positions` (ascending, none before
// `documentStart`); the text's size for a position past its end.
std::vector<qsizetype> spokenOffsets(const QString &spoken, qsizetype documentStart,
                                     const std::vector<qsizetype> &positions)
{
    std::vector<qsizetype> offsets;
    qsizetype at = 0;
    qsizetype position = documentStart;
    for (const qsizetype wanted : positions) {
        while (position < wanted && at < spoken.size()) {
            // CR LF is the one position of a line break.
            at += spoken[at] == u'\r' && at + 1 < spoken.size() && spoken[at + 1] == u'\n' ? 2 : 1;
            ++position;
        }
        offsets.push_back(at);
    }
    return offsets;
}

} // namespace

std::vector<ChapterMark> SpokenChapterMarks(const std::vector<DocumentChapter> &chapters,
                                            const QString &spoken, qsizetype documentStart,
                                            const SpeechTimeline &timeline, int sampleRate)
{
    std::vector<ChapterMark> marks;
    if (sampleRate <= 0 || documentStart < 0)
        return marks;
    // Where each chapter starts and ends in the spoken text; a chapter the speak begins in
    // starts with it.
    std::vector<qsizetype> positions;
    for (const DocumentChapter &chapter : chapters)
        positions.push_back(std::max(chapter.position, documentStart));
    const std::vector<qsizetype> offsets = spokenOffsets(spoken, documentStart, positions);
    const std::vector<SpeechTimeline::Word> &words = timeline.words();
    std::vector<qint64> starts; // samples
    for (size_t i = 0; i < chapters.size(); ++i) {
        const qsizetype next = i + 1 < chapters.size() ? chapters[i + 1].position
                                                       : std::numeric_limits<qsizetype>::max();
        if (next <= documentStart || offsets[i] >= spoken.size())
            continue; // over before the speak began, or after its text
        const qsizetype end = i + 1 < offsets.size() ? offsets[i + 1] : spoken.size();
        qint64 sample = -1;
        if (chapters[i].position <= documentStart) {
            sample = 0;
        } else {
            // The engine reports words in order of the sound.
            const auto word = std::find_if(words.begin(), words.end(), [&](const auto &w) {
                return w.offset >= offsets[i] && w.offset < end;
            });
            if (word != words.end())
                sample = word->sample;
        }
        if (sample < 0 || (!starts.empty() && sample <= starts.back()))
            continue;
        starts.push_back(sample);
        marks.push_back({sample * 1000 / sampleRate, 0, chapters[i].title});
    }
    const qint64 endMs = timeline.samples() * 1000 / sampleRate;
    for (size_t i = 0; i < marks.size(); ++i)
        marks[i].endMs =
            i + 1 < marks.size() ? marks[i + 1].startMs : std::max(endMs, marks[i].startMs);
    return marks;
}
