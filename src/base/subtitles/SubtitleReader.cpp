/*
 * Decodes a subtitle file's bytes into lines, settles on SRT or WebVTT, and turns timing lines and
 * the text after them into cues, noting each oddity with its 1-based line number. decodeLines
 * settles the encoding for the whole file or, in a mixed file, line by line, and marks the lines
 * that fell back to the code page. read picks the format from the first non-blank line and gives
 * the lines to Parser. Parser::run walks the lines once, holding a small state: whether a cue is
 * open, whether a block is being skipped, and one waiting identifier line. It sorts cues and
 * problems at the end. The remaining functions turn problems into text or language keys, and turn
 * cue lists into plain documents and back.
 */
#include "subtitles/SubtitleReader.h"

#include "platform/CodePage.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace SubtitleReader
{

namespace
{

// notUtf8 is set only for a code-page line in a file that also has real UTF-8 lines, and Parser
// reports each such line.
struct Line {
    QString text;
    bool notUtf8 = false;
};

bool validUtf8(QByteArrayView bytes)
{
    // A stateless decoder judges this view alone, so a sequence cut off at the end is an error
    // rather than being held back for more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isAscii(QByteArrayView bytes)
{
    // Pure ASCII passes the UTF-8 test too, so this separates lines that merely pass from lines
    // holding real multi-byte sequences.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

std::vector<QString> splitLines(QStringView text)
{
    std::vector<QString> lines;
    qsizetype start = 0;
    // A lone CR or LF ends a line, and CR LF counts as one break because its LF is skipped:
    // "a\r\n\nb" gives "a", "", "b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.push_back(text.sliced(start, i - start).toString());
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final break leaves no trailing empty line, and empty text gives no lines.
    if (start < text.size())
        lines.push_back(text.sliced(start).toString());
    return lines;
}

// The lines of the file as text. A mark names the encoding; else a file that is UTF-8 is
// read as UTF-8 and one without a single UTF-8 sequence as Windows-1252, as documents are.
// A file that mixes the two has each line read as what it is.
std::vector<Line> decodeLines(QByteArrayView bytes)
{
    std::vector<Line> lines;
    const auto wholeText = [&lines](const QString &text) {
        for (QString &line : splitLines(text))
            lines.push_back({std::move(line), false});
    };
    // The three-byte mark is dropped, and the rest still goes through the UTF-8 test below.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The two-byte marks select little- or big-endian UTF-16; the whole text is decoded before
        // it is split, and no line is marked.
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        wholeText(decoder.decode(bytes.sliced(2)));
        return lines;
    }
    // A file that passes as UTF-8, plain ASCII included, ends here with every line unmarked.
    if (validUtf8(bytes)) {
        wholeText(QString::fromUtf8(bytes));
        return lines;
    }
    // Lines by their bytes: LF, CR LF and CR end a line in every one of these encodings.
    std::vector<QByteArrayView> raw;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        raw.push_back(bytes.sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        raw.push_back(bytes.sliced(start));
    // someUtf8 is true only when some line holds non-ASCII UTF-8. Only then are the code-page
    // lines flagged, so a file with no such line is read as plain code page without any report.
    const bool someUtf8 = std::any_of(raw.begin(), raw.end(), [](QByteArrayView line) {
        return !isAscii(line) && validUtf8(line);
    });
    for (const QByteArrayView line : raw) {
        // Each line is tested alone, so an ASCII line counts as UTF-8 either way, and a line with
        // one bad byte goes whole to CodePage::decode.
        if (validUtf8(line))
            lines.push_back({QString::fromUtf8(line), false});
        else
            lines.push_back({CodePage::decode(line), someUtf8});
    }
    return lines;
}

// "01:02:03,456", "02:03.456", "1:02:03.4" and the like, in milliseconds; -1 when it is none.
qint64 parseTime(QStringView token)
{
    // Two fields are minutes:seconds and three are hours:minutes:seconds, so "12" or "1:2:3:4"
    // gives -1.
    const QStringList fields = token.toString().split(u':');
    if (fields.size() < 2 || fields.size() > 3)
        return -1;
    qint64 ms = 0;
    // toLongLong alone would accept a sign, so each field must also begin with a digit. The first
    // field is never capped, so "75:00.000" is 75 minutes; only a minutes field after hours must
    // be at most 59.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        bool ok = false;
        const qint64 value = fields[i].toLongLong(&ok);
        if (!ok || value < 0 || fields[i].isEmpty() || !fields[i][0].isDigit() ||
            (i > 0 && value > 59))
            return -1;
        ms = ms * 60 + value;
    }
    // A comma or a dot starts the fraction, and one to three digits are scaled to milliseconds:
    // ".4" is 400, ".45" is 450, ".456" is 456.
    QString last = fields.last();
    last.replace(u',', u'.');
    const qsizetype dot = last.indexOf(u'.');
    const QString wholePart = dot < 0 ? last : last.left(dot);
    const QString fraction = dot < 0 ? QString() : last.mid(dot + 1);
    bool ok = false;
    const qint64 seconds = wholePart.toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > 59 || wholePart.isEmpty() || !wholePart[0].isDigit() ||
        fraction.size() > 3 ||
        !std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c.isDigit(); }))
        return -1;
    qint64 millis = 0;
    if (!fraction.isEmpty())
        millis = fraction.toLongLong() * (fraction.size() == 1   ? 100
                                          : fraction.size() == 2 ? 10
                                                                 : 1);
    // For "01:02:03,456", the loop leaves 1*60+2 = 62 minutes, so the result is (62*60+3)*1000+456
    // = 3723456.
    return (ms * 60 + seconds) * 1000 + millis;
}

// The two times of a timing line ("start --> end [settings]").
bool parseTiming(QStringView line, qint64 &start, qint64 &end)
{
    const qsizetype arrow = line.indexOf(u"-->");
    if (arrow < 0)
        return false;
    // Both outputs are written even when parsing fails; only the return value says whether they
    // are usable.
    const QStringView before = line.first(arrow).trimmed();
    QStringView after = line.sliced(arrow + 3).trimmed();
    // Cue settings and SRT's box coordinates follow the end time.
    const auto blank =
        std::find_if(after.begin(), after.end(), [](QChar c) { return c.isSpace(); });
    // Only the first word after the arrow counts, so "00:01.000 --> 00:02.000 align:start" reads
    // 1000 and 2000.
    after = after.first(blank - after.begin());
    start = parseTime(before);
    end = parseTime(after);
    return start >= 0 && end >= 0;
}

// Any line containing the arrow counts as a timing, whether or not it can be read. A text line
// with an arrow therefore ends the open cue and is reported as BadTiming.
bool isTiming(QStringView line)
{
    return line.contains(u"-->");
}

bool isNumber(QStringView line)
{
    return !line.isEmpty() &&
           std::all_of(line.begin(), line.end(), [](QChar c) { return c.isDigit(); });
}

// The word must stand alone or be followed by a blank, with case significant: "NOTES" and "note"
// do not count, while "NOTE this" does.
bool startsBlock(QStringView line, QStringView word)
{
    return line.startsWith(word) && (line.size() == word.size() || line[word.size()].isSpace());
}

QString decodeEntities(QStringView text)
{
    static const std::pair<const char16_t *, const char16_t *> entities[] = {
        {u"&amp;", u"&"},      {u"&lt;", u"<"},       {u"&gt;", u">"},    {u"&nbsp;", u"\u00a0"},
        {u"&lrm;", u"\u200e"}, {u"&rlm;", u"\u200f"}, {u"&quot;", u"\""}, {u"&apos;", u"'"}};
    QString out;
    out.reserve(text.size());
    // Only the listed entities are replaced, and any other '&' stays as text. A replacement is
    // never read again, so "&amp;lt;" gives "&lt;".
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'&') {
            for (const auto &[name, value] : entities) {
                const QStringView entity(name);
                if (text.sliced(i).startsWith(entity)) {
                    out += QStringView(value);
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// A line of cue text without its markup: <i>, <font ...>, <v Name>, <c.class>, <00:01.000>,
// {\an8}. Anything else in angle brackets is text ("<3").
QString plainText(QStringView line, SubtitleFormat format)
{
    // Tags match only these names followed by '.', a blank or '>', so "<3" and "<br>" stay as
    // text. Inline timestamps and "{\...}" blocks are removed as well.
    static const QRegularExpression markup(
        QStringLiteral("</?(?:i|b|u|s|c|v|lang|ruby|rt|font)(?:[.\\s][^>]*)?>|"
                       "<\\d+(?::\\d+)+\\.\\d+>|\\{\\\\[^}]*\\}"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = line.toString();
    out.remove(markup);
    // Entities are decoded only for WebVTT and only after the tags are gone, so an escaped
    // "&lt;i&gt;" survives as the text "<i>". simplified then folds runs of blanks.
    if (format == SubtitleFormat::Vtt)
        out = decodeEntities(out);
    return out.simplified();
}

// A blank line closes the current cue, and a timing line opens a new one. A line in between is cue
// text, a candidate identifier, or part of a skipped block. m_pending holds at most one candidate
// line until a timing claims it or a blank line drops it.
class Parser
{
public:
    Parser(std::vector<Line> lines, SubtitleFormat format) : m_lines(std::move(lines))
    {
        m_result.format = format;
    }

    Result run()
    {
        // These reports are added first, but the final sort puts all problems in line order.
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].notUtf8)
                problem(i, Problem::NotUtf8);
        }
        size_t i = 0;
        // Only WebVTT has a header to skip; for SRT the walk starts at the first line.
        if (m_result.format == SubtitleFormat::Vtt)
            i = skipHeader();
        for (; i < m_lines.size(); ++i) {
            const QStringView line = QStringView(m_lines[i].text).trimmed();
            // A blank line ends everything that is open: the cue is stored, a waiting line that is
            // not a number is reported, and any skipped block ends.
            if (line.isEmpty()) {
                closeCue();
                dropPending();
                m_skipping = false;
                continue;
            }
            if (isTiming(line)) {
                m_skipping = false;
                timing(i, line);
                continue;
            }
            // The lines of a left-out block (a note, a style, a region, or a cue whose timing
            // failed) are ignored until a blank line or the next timing.
            if (m_skipping)
                continue;
            // Markup-only lines become empty strings here, and closeCue drops them.
            if (m_inCue) {
                m_text << plainText(line, m_result.format);
                continue;
            }
            // Before a timing: a cue's number or identifier, or a WebVTT block that is no cue.
            if (m_pending < 0) {
                if (m_result.format == SubtitleFormat::Vtt &&
                    (startsBlock(line, u"NOTE") || startsBlock(line, u"STYLE") ||
                     startsBlock(line, u"REGION"))) {
                    m_skipping = true;
                    continue;
                }
                // The first such line waits as a possible identifier. A following timing claims it
                // silently; a blank line hands it to dropPending instead.
                m_pending = qsizetype(i);
                continue;
            }
            // A second line before any timing makes this stray text. The first line is reported
            // unless it is a number, and the rest of the block, this line included, is skipped
            // without further reports.
            dropPending();
            m_skipping = true;
        }
        // The end of the file closes the last cue and weighs a waiting line, just as a blank line
        // would.
        closeCue();
        dropPending();
        // Stable sorts keep file order among cues with the same start and among problems on the
        // same line.
        std::stable_sort(
            m_result.cues.begin(), m_result.cues.end(),
            [](const SubtitleCue &a, const SubtitleCue &b) { return a.startMs < b.startMs; });
        std::stable_sort(m_result.problems.begin(), m_result.problems.end(),
                         [](const Problem &a, const Problem &b) { return a.line < b.line; });
        return std::move(m_result);
    }

private:
    size_t skipHeader()
    {
        size_t i = 0;
        while (i < m_lines.size() && m_lines[i].text.trimmed().isEmpty())
            ++i;
        if (i >= m_lines.size() ||
            !startsBlock(QStringView(m_lines[i].text).trimmed(), u"WEBVTT")) {
            problem(i < m_lines.size() ? i : 0, Problem::MissingHeader);
            return i;
        }
        // The header runs to the first empty line (or to a timing, when that is missing).
        for (++i; i < m_lines.size(); ++i) {
            const QString &line = m_lines[i].text;
            if (line.trimmed().isEmpty() || isTiming(line))
                break;
        }
        // The blank line or timing that ends the header is left for the main loop to handle.
        return i;
    }

    void timing(size_t i, QStringView line)
    {
        // The open cue is stored before this one starts, so its text is not lost.
        if (m_inCue) {
            // No empty line before this timing: a number just before it was its cue's.
            if (!m_text.isEmpty() && isNumber(QStringView(m_text.last())))
                m_text.removeLast();
            problem(i, Problem::MissingBlankLine);
            closeCue();
        }
        // A waiting line is taken as this cue's identifier and is never reported.
        m_pending = -1;
        qint64 start = 0, end = 0;
        if (!parseTiming(line, start, end)) {
            problem(i, Problem::BadTiming);
            m_skipping = true;
            return;
        }
        // m_lastStart is the greatest start so far, so with starts 5000, 3000 and 4000 both later
        // cues are reported, and the sort places them by time.
        if (start < m_lastStart)
            problem(i, Problem::StartsBackwards);
        if (end < start) {
            problem(i, Problem::EndsBeforeStart);
            // For example, 4000 --> 3000 becomes 4000 --> 4000.
            end = start;
        }
        m_lastStart = std::max(m_lastStart, start);
        m_inCue = true;
        // The text stays empty until closeCue joins the collected lines.
        m_cue = {start, end, QString(), int(i) + 1};
    }

    void closeCue()
    {
        if (m_inCue) {
            // A cue with no text left after markup removal is not stored at all, though its timing
            // problems stay reported.
            m_text.removeAll(QString());
            if (!m_text.isEmpty()) {
                m_cue.text = m_text.join(u'\n');
                m_result.cues.push_back(m_cue);
            }
        }
        m_inCue = false;
        m_text.clear();
    }

    // A line before no timing: a lone cue number goes unsaid, text is reported.
    void dropPending()
    {
        if (m_pending >= 0 && !isNumber(QStringView(m_lines[size_t(m_pending)].text).trimmed()))
            problem(size_t(m_pending), Problem::TextWithoutTiming);
        m_pending = -1;
    }

    void problem(size_t index, Problem::Kind kind)
    {
        // Indices inside the parser are 0-based; reported lines are 1-based.
        m_result.problems.push_back({int(index) + 1, kind});
    }

    std::vector<Line> m_lines;
    Result m_result;
    bool m_inCue = false;
    bool m_skipping = false;  // the rest of a block that is left out
    qsizetype m_pending = -1; // a line that may be the next cue's identifier
    SubtitleCue m_cue;
    QStringList m_text;
    // The greatest start so far; it begins at 0, and parsed times are never negative.
    qint64 m_lastStart = 0;
};

} // namespace

// Only the first non-blank line can switch the format to WebVTT. An assumed Vtt is kept even
// without the header, and the missing header is then reported.
Result read(QByteArrayView bytes, SubtitleFormat assumed)
{
    std::vector<Line> lines = decodeLines(bytes);
    // An assumed Lrc is read as SRT.
    SubtitleFormat format = assumed == SubtitleFormat::Lrc ? SubtitleFormat::Srt : assumed;
    for (const Line &line : lines) {
        if (line.text.trimmed().isEmpty())
            continue;
        if (startsBlock(QStringView(line.text).trimmed(), u"WEBVTT"))
            format = SubtitleFormat::Vtt;
        break;
    }
    return Parser(std::move(lines), format).run();
}

std::optional<SubtitleFormat> formatOfPath(const QString &path)
{
    // Only the last suffix counts, without regard to case: "film.en.VTT" is Vtt, and a .lrc file
    // gives nothing.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(u"srt", Qt::CaseInsensitive) == 0)
        return SubtitleFormat::Srt;
    if (suffix.compare(u"vtt", Qt::CaseInsensitive) == 0)
        return SubtitleFormat::Vtt;
    return std::nullopt;
}

QString problemText(const Problem &problem)
{
    const char *what = "";
    switch (problem.kind) {
    case Problem::BadTiming:
        what = "the timing cannot be read; the cue is left out";
        break;
    case Problem::TextWithoutTiming:
        what = "text without a timing is left out";
        break;
    case Problem::MissingBlankLine:
        what = "no empty line before this cue";
        break;
    case Problem::StartsBackwards:
        what = "the cue starts before the one before it; it is placed by its time";
        break;
    case Problem::EndsBeforeStart:
        what = "the cue ends before it starts; it ends where it starts";
        break;
    case Problem::NotUtf8:
        what = "the line is not UTF-8; it is read as Windows-1252";
        break;
    case Problem::MissingHeader:
        what = "the WebVTT file does not begin with WEBVTT";
        break;
    }
    return QStringLiteral("line %1: %2").arg(problem.line).arg(QLatin1String(what));
}

// MissingHeader, like any value outside the listed kinds, reaches the return after the switch.
const char *problemKey(Problem::Kind kind)
{
    switch (kind) {
    case Problem::BadTiming:
        return "Subtitles_BadTiming";
    case Problem::TextWithoutTiming:
        return "Subtitles_TextWithoutTiming";
    case Problem::MissingBlankLine:
        return "Subtitles_MissingBlankLine";
    case Problem::StartsBackwards:
        return "Subtitles_StartsBackwards";
    case Problem::EndsBeforeStart:
        return "Subtitles_EndsBeforeStart";
    case Problem::NotUtf8:
        return "Subtitles_NotUtf8";
    case Problem::MissingHeader:
        break;
    }
    return "Subtitles_MissingHeader";
}

QString documentText(const std::vector<SubtitleCue> &cues)
{
    // Each cue becomes one paragraph with its breaks and repeated blanks folded to single spaces,
    // so "Hello\n  world" gives "Hello world". A cue that is all blanks becomes an empty
    // paragraph, which documentParagraphs does not give back.
    QStringList paragraphs;
    for (const SubtitleCue &cue : cues)
        paragraphs << QString(cue.text).replace(u'\n', u' ').simplified();
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Lines within a paragraph are joined with one space, so documentText's output splits back into
// its non-empty paragraphs. A run of empty lines counts as one break, and blank text gives no
// paragraphs.
std::vector<QString> documentParagraphs(QStringView text)
{
    std::vector<QString> paragraphs;
    QString current;
    for (const QString &line : splitLines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            if (!current.isEmpty())
                paragraphs.push_back(current);
            current.clear();
            continue;
        }
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + trimmed;
    }
    if (!current.isEmpty())
        paragraphs.push_back(current);
    return paragraphs;
}

} // namespace SubtitleReader
