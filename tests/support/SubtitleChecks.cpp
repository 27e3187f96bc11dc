/*
 * Parses SRT, WebVTT or LRC bytes strictly into cues and stops at the first departure from the
 * expected form. Read first checks the encoding and the final line break for all three formats.
 * LRC then takes its own loop over timed lines, while SRT and WebVTT share a block loop of cue
 * number (SRT only), timing line, text lines and blank line. The fail lambda records the error
 * with a one-based line number, and the add lambda checks order and overlap before keeping a cue.
 */
#include "SubtitleChecks.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace SubtitleChecks
{

namespace
{

qint64 ms(const QRegularExpressionMatch &m, int first)
{
    // Takes four captures from `first` on as hours, minutes, seconds and milliseconds:
    // "01:02:03,456" gives ((1*60+2)*60+3)*1000+456 = 3723456.
    return ((m.captured(first).toLongLong() * 60 + m.captured(first + 1).toLongLong()) * 60 +
            m.captured(first + 2).toLongLong()) *
               1000 +
           m.captured(first + 3).toLongLong();
}

} // namespace

std::vector<Cue> Read(const QString &format, const QByteArray &bytes, QString &error, int lines,
                      int lineLength)
{
    std::vector<Cue> cues;
    error.clear();
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(bytes);
    // Invalid UTF-8, a leading byte order mark and any carriage return anywhere are all rejected
    // with the same message.
    if (decoder.hasError() || bytes.startsWith("\xEF\xBB\xBF") || text.contains(u'\r')) {
        error = QStringLiteral("not UTF-8 with LF line breaks and no mark");
        return cues;
    }
    QStringList all = text.split(u'\n');
    // Text that ends in a line break splits into a last empty element ("a\n" gives "a" and ""),
    // which is removed next. Empty input passes here, so it yields no cues and no error for SRT
    // and fails the header check for WebVTT.
    if (all.isEmpty() || !all.last().isEmpty()) {
        error = QStringLiteral("no line break at the end");
        return cues;
    }
    all.removeLast();
    // Returns a copy of the cues read so far for the callers that return it. Inside add the copy
    // is dropped, and only the error it sets ends the block loop, through that loop's condition.
    const auto fail = [&error, &cues](int line, const QString &why) {
        error = QStringLiteral("line %1: %2").arg(line + 1).arg(why);
        return cues;
    };
    const auto add = [&](int line, Cue cue) {
        // A cue may start exactly where the previous one ends. It may not start before the
        // previous start, or before the previous end when that end is known.
        if (!cues.empty() && (cue.startMs < cues.back().startMs ||
                              (cues.back().endMs >= 0 && cue.startMs < cues.back().endMs)))
            fail(line, QStringLiteral("starts before the cue before it ends"));
        else if (cue.endMs >= 0 && cue.endMs <= cue.startMs)
            fail(line, QStringLiteral("ends before it starts"));
        else
            cues.push_back(std::move(cue));
    };

    if (format == u"lrc") {
        // Minutes take two or more digits, seconds two and hundredths two: "[01:02.50]text" gives
        // (1*60+2)*1000 + 50*10 = 62500 ms.
        const QRegularExpression tag(QStringLiteral("^\\[(\\d\\d+):(\\d\\d)\\.(\\d\\d)\\](.*)$"));
        const QRegularExpression header(QStringLiteral("^\\[(ti|ar|al|re|by):[^\\]]*\\]$"));
        qint64 last = -1;
        for (int i = 0; i < all.size() && error.isEmpty(); ++i) {
            // Header tags are accepted only while no cue has been kept, so they may also follow
            // timed lines with empty text.
            if (cues.empty() && header.match(all[i]).hasMatch())
                continue;
            const auto m = tag.match(all[i]);
            if (!m.hasMatch())
                return fail(i, QStringLiteral("not a timed line"));
            const qint64 at =
                (m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 1000 +
                m.captured(3).toLongLong() * 10;
            // Equal times pass; only a step back fails.
            if (at < last)
                return fail(i, QStringLiteral("goes back in time"));
            last = at;
            // A timed line with empty text still moves `last` forward but adds no cue. LRC cues
            // keep -1 as their end.
            if (!m.captured(4).isEmpty())
                cues.push_back({at, -1, m.captured(4)});
        }
        return cues;
    }

    const bool vtt = format == u"vtt";
    const QRegularExpression timing(
        vtt ? QStringLiteral("^(\\d\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d) --> "
                             "(\\d\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)$")
            : QStringLiteral("^(\\d\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> "
                             "(\\d\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d)$"));
    int i = 0;
    if (vtt) {
        // The first line must be exactly WEBVTT, with nothing after it on the line, and the second
        // must be empty.
        if (all.size() < 2 || all[0] != u"WEBVTT" || !all[1].isEmpty())
            return fail(0, QStringLiteral("no WEBVTT header"));
        i = 2;
    }
    int number = 0;
    while (i < all.size() && error.isEmpty()) {
        if (!vtt) {
            // Compared as text, so numbering must run 1, 2, 3 without gaps or leading zeros: "01"
            // fails.
            if (all[i] != QString::number(++number))
                return fail(i, QStringLiteral("not cue number %1").arg(number));
            ++i;
        }
        // A number line at the very end of the file leaves no timing line, and the empty match
        // fails the test below.
        const auto m = i < all.size() ? timing.match(all[i]) : QRegularExpressionMatch();
        if (!m.hasMatch())
            return fail(i, QStringLiteral("not a timing line"));
        // Kept so that an order error from add points at the cue's timing line rather than at its
        // blank line.
        const int timingLine = i++;
        QStringList textLines;
        for (; i < all.size() && !all[i].isEmpty(); ++i) {
            if (lineLength > 0 && all[i].size() > lineLength)
                return fail(i, QStringLiteral("longer than %1").arg(lineLength));
            if (all[i].contains(QStringLiteral("-->")))
                return fail(i, QStringLiteral("an arrow in the text"));
            textLines << all[i];
        }
        if (textLines.isEmpty())
            return fail(i, QStringLiteral("a cue without text"));
        // A limit of 0 for lines or line length turns that check off.
        if (lines > 0 && textLines.size() > lines)
            return fail(i, QStringLiteral("more than %1 lines").arg(lines));
        // The last cue also needs its empty line, so a well-formed file ends in two line breaks.
        if (i >= all.size())
            return fail(i, QStringLiteral("no empty line after the cue"));
        ++i;
        // The end time comes from captures 5 to 8 of the same timing match.
        add(timingLine, {ms(m, 1), ms(m, 5), textLines.join(u'\n')});
    }
    return cues;
}

} // namespace SubtitleChecks
