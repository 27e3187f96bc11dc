#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// One subtitle: a stretch of time and the text shown in it (its lines joined by '\n').
struct SubtitleCue {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
    int line = 0; // of its timing in the file it was read from; 0 for none
};

enum class SubtitleFormat { Srt, Vtt, Lrc };

// "srt", "vtt", "lrc".
QString SubtitleExtension(SubtitleFormat format);
// "SRT (SubRip)", "WebVTT", "LRC (lyrics)": the formats' own names, in every language.
QString SubtitleFormatTitle(SubtitleFormat format);
// The format named by `name` ("srt", "vtt", "webvtt", "lrc"; letter case ignored), or nothing.
std::optional<SubtitleFormat> SubtitleFormatNamed(QStringView name);
// `soundPath` with the format's extension in place of its own: "book.mp3" -> "book.srt"; but
// "film.spoken.srt" where that would be `spokenFrom`, the subtitle file being spoken, which is
// never replaced.
QString SubtitlePathBeside(const QString &soundPath, SubtitleFormat format,
                           const QString &spokenFrom = {});

// What an LRC file names in its header; the other formats have no place for it.
struct SubtitleHeader {
    QString title;
    QString artist;
    QString album;
};

// The cues as a file of `format`, UTF-8 without a byte-order mark, LF line breaks. The cues
// are expected in order and without overlap; a cue's empty lines are left out, as they would
// end it early.
QByteArray WriteSubtitles(SubtitleFormat format, const std::vector<SubtitleCue> &cues,
                          const SubtitleHeader &header = {});

// "01:02:03,456" (SRT), "01:02:03.456" (WebVTT), "62:03.45" (LRC).
QString SubtitleTime(SubtitleFormat format, qint64 ms);
