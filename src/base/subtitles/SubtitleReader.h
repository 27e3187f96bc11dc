#pragma once

#include "subtitles/Subtitles.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Reads SRT and WebVTT files as they are met: with or without a byte-order mark, CR LF or LF,
// cue numbers or none, WebVTT headers, notes, styles and cue settings, markup in the text.
// What is not sane (a timing that cannot be read, text without a timing, times going
// backwards, lines that are not UTF-8 in a UTF-8 file) is reported by its line number, and
// the rest is still read.
namespace SubtitleReader
{

struct Problem {
    enum Kind {
        BadTiming,         // a timing line that cannot be read: its cue is left out
        TextWithoutTiming, // text where a timing should be: left out
        MissingBlankLine,  // a cue's timing right after another cue's text
        StartsBackwards,   // starts before the cue before it: placed by its time
        EndsBeforeStart,   // ends before it starts: ends where it starts
        NotUtf8,           // a line that is not UTF-8: read as Windows-1252
        MissingHeader,     // a WebVTT file without its "WEBVTT" line
    };
    int line = 0; // from 1
    Kind kind = BadTiming;
};

struct Result {
    SubtitleFormat format = SubtitleFormat::Srt;
    // In the order of their start times (cues with the same start keep the file's order).
    std::vector<SubtitleCue> cues;
    std::vector<Problem> problems;
};

// A WebVTT file by its first line, else `assumed`.
Result read(QByteArrayView bytes, SubtitleFormat assumed = SubtitleFormat::Srt);
// Srt or Vtt by the file's extension; nothing for any other file.
std::optional<SubtitleFormat> formatOfPath(const QString &path);

// "line 12: the timing cannot be read; the cue is left out".
QString problemText(const Problem &problem);
// The language key of a problem's text: "Subtitles_BadTiming" and so on.
const char *problemKey(Problem::Kind kind);

// The cues' texts as a document: one cue a paragraph, its lines joined by a blank, an empty
// line between cues.
QString documentText(const std::vector<SubtitleCue> &cues);
// The paragraphs of such a document, as the texts of its cues: the stretches between empty
// lines, each trimmed.
std::vector<QString> documentParagraphs(QStringView text);

} // namespace SubtitleReader
