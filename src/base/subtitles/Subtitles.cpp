/*
 * Names the three subtitle formats, formats times for them, and writes cue lists as SRT, WebVTT or
 * LRC text. WriteSubtitles cleans each cue's text with cueLines and skips cues left empty. It then
 * escapes or flattens the lines as each format needs, taking every time stamp from SubtitleTime.
 * SubtitlePathBeside picks where such a file goes next to an exported sound, away from the file
 * being spoken.
 */
#include "subtitles/Subtitles.h"

#include "program/ProgramVersion.h"

#include <QFileInfo>
#include <QStringList>

namespace
{

// The lines of a cue as they may stand in a file: no empty ones, no line breaks but '\n'.
QStringList cueLines(const QString &text)
{
    QStringList lines;
    // Only '\n' splits, and stray '\r' are removed, so "a\r\n\r\nb" gives "a" and "b", each
    // trimmed.
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// WebVTT reads '&' and '<' as markup, and "-->" would end the cue's timing.
QString vttEscaped(const QString &line)
{
    QString out;
    out.reserve(line.size());
    // Escaping '>' as well means no "-->" survives in cue text.
    for (const QChar c : line) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// LRC tags end at ']' and a line is one line.
QString lrcHeaderValue(const QString &value)
{
    QString out = value.simplified();
    out.replace(u']', u')');
    return out;
}

} // namespace

// The lowercase extension is also the name that SubtitleFormatNamed accepts, and so the one stored
// in the settings.
QString SubtitleExtension(SubtitleFormat format)
{
    switch (format) {
    case SubtitleFormat::Srt:
        return QStringLiteral("srt");
    case SubtitleFormat::Vtt:
        return QStringLiteral("vtt");
    case SubtitleFormat::Lrc:
        break;
    }
    return QStringLiteral("lrc");
}

QString SubtitleFormatTitle(SubtitleFormat format)
{
    switch (format) {
    case SubtitleFormat::Srt:
        return QStringLiteral("SRT (SubRip)");
    case SubtitleFormat::Vtt:
        return QStringLiteral("WebVTT");
    case SubtitleFormat::Lrc:
        break;
    }
    return QStringLiteral("LRC (lyrics)");
}

// Matching ignores case, and "webvtt" also names Vtt: "SRT" gives Srt, while "" or "none" gives
// nothing.
std::optional<SubtitleFormat> SubtitleFormatNamed(QStringView name)
{
    for (const SubtitleFormat format :
         {SubtitleFormat::Srt, SubtitleFormat::Vtt, SubtitleFormat::Lrc})
        if (name.compare(SubtitleExtension(format), Qt::CaseInsensitive) == 0)
            return format;
    if (name.compare(u"webvtt", Qt::CaseInsensitive) == 0)
        return SubtitleFormat::Vtt;
    return std::nullopt;
}

QString SubtitlePathBeside(const QString &soundPath, SubtitleFormat format,
                           const QString &spokenFrom)
{
    const QString suffix = QFileInfo(soundPath).suffix();
    // The sound's last suffix is replaced, so "talk.wav" with Vtt gives "talk.vtt", and a path
    // without a suffix just gains one.
    const QString base = suffix.isEmpty() ? soundPath : soundPath.chopped(suffix.size() + 1);
    const QString beside = base + u'.' + SubtitleExtension(format);
    if (spokenFrom.isEmpty())
        return beside;
    // When the subtitle would land on the file being spoken, ".spoken." is put in its name
    // instead. For example, reading "talk.srt" and exporting "talk.mp3" as SRT gives
    // "talk.spoken.srt".
    const QFileInfo source(spokenFrom), target(beside);
    // Canonical paths, which resolve links, are compared only when both files exist; otherwise
    // absolute paths are compared.
    const bool same = target.exists() && source.exists()
                          ? target.canonicalFilePath() == source.canonicalFilePath()
                          : target.absoluteFilePath() == source.absoluteFilePath();
    return same ? base + QStringLiteral(".spoken.") + SubtitleExtension(format) : beside;
}

QString SubtitleTime(SubtitleFormat format, qint64 ms)
{
    // Negative times clamp to 0, and hours are not capped: 3723456 ms gives "01:02:03,456" in SRT,
    // "01:02:03.456" in WebVTT, and "62:03.45" in LRC.
    ms = std::max<qint64>(ms, 0);
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = ms / 60'000 % 60;
    const qint64 seconds = ms / 1000 % 60;
    const qint64 millis = ms % 1000;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    switch (format) {
    case SubtitleFormat::Srt:
    case SubtitleFormat::Vtt:
        return QStringLiteral("%1:%2:%3%4%5")
            .arg(two(hours), two(minutes), two(seconds),
                 format == SubtitleFormat::Srt ? QStringLiteral(",") : QStringLiteral("."))
            .arg(millis, 3, 10, QChar(u'0'));
    case SubtitleFormat::Lrc:
        break;
    }
    // Minutes without an hour field, as players read them; hundredths, rounded down so that a
    // line never shows before its sound.
    return QStringLiteral("%1:%2.%3").arg(two(ms / 60'000), two(seconds), two(millis / 10));
}

QByteArray WriteSubtitles(SubtitleFormat format, const std::vector<SubtitleCue> &cues,
                          const SubtitleHeader &header)
{
    QString out;
    switch (format) {
    case SubtitleFormat::Srt: {
        // Numbering counts only the cues actually written, so it stays consecutive when empty cues
        // are skipped.
        int number = 0;
        for (const SubtitleCue &cue : cues) {
            QStringList lines = cueLines(cue.text);
            if (lines.isEmpty())
                continue;
            // SRT has no escape: an arrow in the text would read as a timing.
            for (QString &line : lines)
                line.replace(QStringLiteral("-->"), QStringLiteral("->"));
            // Every cue ends with a blank line, so the file ends with one too.
            out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                       .arg(++number)
                       .arg(SubtitleTime(format, cue.startMs), SubtitleTime(format, cue.endMs),
                            lines.join(u'\n'));
        }
        break;
    }
    case SubtitleFormat::Vtt:
        // WebVTT needs a blank line after the header, before the first cue.
        out += QStringLiteral("WEBVTT\n\n");
        for (const SubtitleCue &cue : cues) {
            QStringList lines = cueLines(cue.text);
            if (lines.isEmpty())
                continue;
            for (QString &line : lines)
                line = vttEscaped(line);
            out += QStringLiteral("%1 --> %2\n%3\n\n")
                       .arg(SubtitleTime(format, cue.startMs), SubtitleTime(format, cue.endMs),
                            lines.join(u'\n'));
        }
        break;
    case SubtitleFormat::Lrc: {
        const std::pair<const char *, QString> tags[] = {
            {"ti", header.title}, {"ar", header.artist}, {"al", header.album}};
        for (const auto &[tag, value] : tags) {
            // Blank fields are left out, but the re tag is always written, so an empty cue list
            // still yields a header.
            if (!value.trimmed().isEmpty())
                out += QStringLiteral("[%1:%2]\n").arg(QLatin1String(tag), lrcHeaderValue(value));
        }
        out += QStringLiteral("[re:Parlora %1]\n").arg(ProgramVersion::Text());
        // LRC has no end times, so a line shows until the next tag. shownUntil holds the end of
        // the last cue written. Cues 0–1000 and 2500–3000 give [00:00.00], a clearing [00:01.00],
        // [00:02.50], then the closing [00:03.00].
        qint64 shownUntil = -1;
        for (const SubtitleCue &cue : cues) {
            const QStringList lines = cueLines(cue.text);
            if (lines.isEmpty())
                continue;
            // A pause before this line clears the one before it.
            if (shownUntil >= 0 && cue.startMs / 10 > shownUntil / 10)
                out += QStringLiteral("[%1]\n").arg(SubtitleTime(format, shownUntil));
            out +=
                QStringLiteral("[%1]%2\n").arg(SubtitleTime(format, cue.startMs), lines.join(u' '));
            shownUntil = cue.endMs;
        }
        if (shownUntil >= 0)
            out += QStringLiteral("[%1]\n").arg(SubtitleTime(format, shownUntil));
        break;
    }
    }
    // QString::toUtf8 writes no byte-order mark.
    return out.toUtf8();
}
