#pragma once

#include "export/SoundTags.h"

#include <QMap>
#include <QString>

// The tags and chapter marks of a sound file read back, by TagLib and, apart from it, by
// ffprobe, so that our writer and one reader do not agree on a mistake. Field names are
// lower case: title, artist, album, track ("3/12"), language, comment.
namespace TagReaders
{

struct Read {
    QMap<QString, QString> fields;
    std::vector<ChapterMark> chapters; // end times only where the format keeps them
    QString error;
};

// Through TagLib, by the format's own tag (ID3v2 frames, Vorbis comments, RIFF INFO).
Read ByTagLib(const QString &path, SoundFormat format);
// Through `ffprobe -show_format -show_streams -show_chapters`.
Read ByFfprobe(const QString &path);

} // namespace TagReaders
