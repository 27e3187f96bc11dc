#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A strict reading of the subtitle files the program writes, apart from its own reader, so
// that a mistake of the writer is not read back as what was meant.
namespace SubtitleChecks
{

struct Cue {
    qint64 startMs = 0;
    qint64 endMs = -1; // -1: the format gives none (LRC)
    QString text;
};

// The cues of an SRT ("srt"), WebVTT ("vtt") or LRC ("lrc") file when it is well formed: UTF-8
// without a mark, numbered from 1 (SRT), a timing line of the exact form, text of at most
// `lines` lines of at most `lineLength` characters (0: any), times that increase and do not
// overlap. Else `error` says where it is not, and the cues read until there are returned.
std::vector<Cue> Read(const QString &format, const QByteArray &bytes, QString &error, int lines = 0,
                      int lineLength = 0);

} // namespace SubtitleChecks
