#pragma once

#include "export/SoundFormat.h"

#include <QString>

#include <vector>

// A chapter of a sound file: where it starts and ends, in milliseconds, and its name.
struct ChapterMark {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString title;
};

// What a sound file says about itself, as players show it.
struct SoundTags {
    QString title;
    QString artist; // the author
    QString album;  // the book
    int track = 0;  // 0: none
    int trackTotal = 0;
    QString language; // a language tag: "de", "en-gb"
    QString comment;
    std::vector<ChapterMark> chapters;
};

// Writes `tags` into the finished sound file at `path` through TagLib: ID3v2.4 for MP3 (its
// chapters as CHAP frames under one CTOC), Vorbis comments for Ogg Vorbis, Opus and FLAC (its
// chapters as CHAPTER001=HH:MM:SS.mmm and CHAPTER001NAME), the LIST INFO chunk for WAV (which
// keeps no chapters). Tags already there are replaced. False, and `error`, when the file
// cannot be tagged; its sound is then as it was.
bool WriteSoundTags(const QString &path, SoundFormat format, const SoundTags &tags,
                    QString *error = nullptr);

// Whether `format` keeps chapter marks.
bool SoundFormatKeepsChapters(SoundFormat format);
// Chapter marks beyond this number go unmarked (the Vorbis form numbers them in three digits).
constexpr int kMostChapterMarks = 999;

// "Spoken by Parlora 1.3.2 (voice)", the comment of every file it writes.
QString SoundComment(const QString &voice);
// The ISO 639-2 code of a language tag's language ("de-at" -> "deu"), empty when it has none.
QString Iso639Part2(const QString &languageTag);
