/*
 * Lower-cases a text and applies search and replacement records from a list to it, keeping a Layer
 * per replacement so a position in the corrected text can be traced back to the source.
 * correctWith reads two-field records and calls CorrectedText::replaceAll for each one, then turns
 * %crlf marks into line breaks whenever the text may hold new ones. Each apply() stores the old
 * match starts, lengths and old size. toSourceRange walks the Layers newest first through mapChar.
 * SpokenWordSelection uses that mapping to widen a spoken offset to a whole word of the document,
 * and WordEventOffset halves an engine byte offset into UTF-16 units.
 */
#include "speech/Pronunciation.h"

#include "app/ProgramFolder.h"
#include "speech/ListReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// One-to-one case mapping, as the platform's lower-casing of the original did; a character
// whose lower case needs a different number of UTF-16 units stays as it is.
void lowerInPlace(QChar *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                p[i] = QChar(char16_t(c + 32));
            continue;
        }
        // A surrogate pair is lowered as one code point and written back only if the result still
        // needs two units, so the length never changes; ++i then skips the low half.
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, p[i + 1].unicode()));
            if (QChar::requiresSurrogates(lower)) {
                p[i] = QChar(QChar::highSurrogate(lower));
                p[i + 1] = QChar(QChar::lowSurrogate(lower));
            }
            ++i;
            continue;
        }
        // Qt leaves the dotted capital I alone for its two-character full mapping.
        const char32_t lower = c == 0x0130 ? U'i' : QChar::toLower(char32_t(c));
        // A BMP character whose lower case lies outside the BMP keeps its upper case, again so the
        // length stays fixed.
        if (!QChar::requiresSurrogates(lower))
            p[i] = QChar(char16_t(lower));
    }
}

// The result has exactly the length of the input, because lowerInPlace never changes a length.
QString lowered(QStringView text)
{
    QString out = text.toString();
    lowerInPlace(out.data(), out.size());
    return out;
}

// Horspool search over UTF-16, with the skip table indexed by the low byte of a character
// (the shortest skip among characters sharing a byte, so no match is ever skipped).
class Searcher {
public:
    // Each needle character except the last gets its distance to the needle's end; every other
    // byte gets m. For "abc", 'a' skips 2, 'b' skips 1 and the rest skip 3. The cap at 0xFFFF only
    // shortens skips, so no match is missed.
    explicit Searcher(QStringView needle) : m_needle(needle)
    {
        const qsizetype m = needle.size();
        const auto full = static_cast<quint16>(std::min<qsizetype>(m, 0xFFFF));
        m_skip.fill(full);
        for (qsizetype i = 0; i + 1 < m; ++i)
            m_skip[needle[i].unicode() & 0xFF] = static_cast<quint16>(std::min<qsizetype>(m - 1 - i, 0xFFFF));
    }

    // Starts of the non-overlapping occurrences lying wholly in [from, to), left to right;
    // returns where a further search has to start.
    qsizetype findAll(QStringView text, qsizetype from, qsizetype to,
                      std::vector<qsizetype> &out) const
    {
        const qsizetype m = m_needle.size();
        // An empty needle finds nothing and reports `to` as the next start.
        if (m == 0)
            return to;
        const char16_t *t = text.utf16();
        const char16_t *p = m_needle.utf16();
        qsizetype pos = from;
        if (m == 1) {
            for (; pos < to; ++pos) {
                if (t[pos] == p[0])
                    out.push_back(pos);
            }
            return pos;
        }
        const char16_t last = p[m - 1];
        const std::size_t headBytes = std::size_t(m - 1) * sizeof(char16_t);
        // Only positions where the whole needle ends before `to` are tried. After a match pos
        // jumps by m, so matches never overlap, and the returned pos can lie past `to - m`.
        while (pos <= to - m) {
            const char16_t c = t[pos + m - 1];
            if (c == last && std::memcmp(t + pos, p, headBytes) == 0) {
                out.push_back(pos);
                pos += m;
            } else {
                // The skip comes from the text character under the needle's last position.
                pos += m_skip[c & 0xFF];
            }
        }
        return pos;
    }

private:
    QStringView m_needle;
    std::array<quint16, 256> m_skip{};
};

const QString kCrlfMark = QStringLiteral("%crlf");
const QString kCrlf = QStringLiteral("\r\n");

// Stops at the end of the list or at the first record that fails to read. On failure the text
// keeps the replacements made so far.
CorrectedText correctWith(ListReader &reader, const QString &text, ErrorRecord &error,
                          qsizetype maxLength)
{
    CorrectedText result(text);
    bool lowerCased = false;
    bool mayHoldMark = false;
    bool firstMarkSearch = true;
    std::array<ListField, 2> record;
    while (!reader.atEnd()) {
        if (!reader.readRecord(record.data(), 2))
            break;
        // The text is lowered only once a record has been read, so an empty list leaves its case
        // as it was.
        if (!lowerCased) {
            result.lowerCase();
            lowerCased = true;
            mayHoldMark = true;
        }
        // Both fields are lowered so the search matches the lowered text.
        const QString search = lowered(record[0].text);
        const QString replacement = lowered(record[1].text);
        if (!search.isEmpty()) {
            const qsizetype count = result.replaceAll(search, replacement, maxLength);
            // A negative count means the text would grow past maxLength; apply() leaves the text
            // unchanged in that case.
            if (count < 0) {
                reader.fail(ListError::OutOfMemory,
                            QStringLiteral("the corrected text grows too long"));
                break;
            }
            mayHoldMark = mayHoldMark || count > 0;
        }
        // Turning marks into line breaks never makes a new mark, so the text needs another
        // look only after a record has changed it.
        if (mayHoldMark) {
            // The first look scans the whole text. Later ones happen only after a record changed
            // it, so the last Layer holds that record's inserts and only the text around them
            // needs searching.
            if (firstMarkSearch)
                result.replaceAll(kCrlfMark, kCrlf, maxLength);
            else
                result.replaceAllAroundLastInserts(kCrlfMark, kCrlf, maxLength);
            firstMarkSearch = false;
            mayHoldMark = false;
        }
    }
    // `error` is written only on failure and is left untouched otherwise.
    if (reader.failed())
        error = reader.error();
    return result;
}

bool isWordCore(QChar c)
{
    // Surrogates count as word characters, so characters outside the BMP join words.
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

bool isConnector(QChar c)
{
    return c == u'-' || c == u'\'' || c == u'\u2019' || c == u'\u00AD';
}

bool isWordAt(QStringView text, qsizetype i)
{
    if (isWordCore(text[i]))
        return true;
    // A connector counts only between two core characters: the apostrophe in "don't" does, a
    // hyphen at the end of "well-" does not.
    return isConnector(text[i]) && i > 0 && i + 1 < text.size() && isWordCore(text[i - 1]) &&
           isWordCore(text[i + 1]);
}

} // namespace

// m_sourceLength keeps the length before any change, and SpokenWordSelection uses it to bound the
// spoken span.
CorrectedText::CorrectedText(QString source)
    : m_text(std::move(source)), m_sourceLength(m_text.size())
{
}

void CorrectedText::lowerCase()
{
    lowerInPlace(m_text.data(), m_text.size());
}

qsizetype CorrectedText::replaceAll(QStringView search, QStringView replacement,
                                    qsizetype maxLength)
{
    Layer layer;
    Searcher(search).findAll(m_text, 0, m_text.size(), layer.oldStarts);
    layer.oldLength = search.size();
    return apply(std::move(layer), replacement, maxLength);
}

qsizetype CorrectedText::replaceAllAroundLastInserts(QStringView search, QStringView replacement,
                                                     qsizetype maxLength)
{
    if (m_layers.empty())
        return replaceAll(search, replacement, maxLength);
    const Layer &last = m_layers.back();
    const qsizetype m = search.size();
    Layer layer;
    layer.oldLength = m;
    const Searcher searcher(search);
    // Matches may start up to m - 1 characters before an insert and anywhere inside it;
    // searching the stretches in order with one running position keeps the left-to-right,
    // no-overlap choice of a full search.
    qsizetype from = 0;
    for (std::size_t i = 0; i < last.oldStarts.size(); ++i) {
        const qsizetype insert = last.newStart(i);
        // Starting at `from` or later stops a stretch from finding a match that overlaps one found
        // in the stretch before.
        const qsizetype begin = std::max(from, insert - (m - 1));
        const qsizetype end = std::min(m_text.size(), insert + last.newLength + (m - 1));
        // A stretch shorter than the needle cannot hold a match.
        if (end - begin < m)
            continue;
        from = searcher.findAll(m_text, begin, end, layer.oldStarts);
    }
    return apply(std::move(layer), replacement, maxLength);
}

qsizetype CorrectedText::apply(Layer layer, QStringView replacement, qsizetype maxLength)
{
    const auto count = qsizetype(layer.oldStarts.size());
    if (count == 0)
        return 0;
    const qsizetype m = layer.oldLength;
    const qsizetype r = replacement.size();
    const qsizetype n = m_text.size();
    // This rejects growth that would reach n + count*(r-m) > maxLength without multiplying. With
    // n=10, m=1, r=3, count=4 and maxLength=15, (15-10)/4 is 1, 2 > 1 holds, and -1 is returned
    // because the size would be 18.
    if (r > m && (r - m) > (maxLength - n) / count)
        return -1;
    const qsizetype newSize = n + count * (r - m);

    // m_spare is reused: after the swap the old text becomes the buffer for the next apply().
    QString &out = m_spare;
    // A buffer still shared with the caller's text would be copied first.
    if (!out.isDetached())
        out = QString();
    out.resize(newSize);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const char16_t *src = reinterpret_cast<const char16_t *>(m_text.constData());
    qsizetype from = 0;
    for (qsizetype start : layer.oldStarts) {
        std::memcpy(dst, src + from, std::size_t(start - from) * sizeof(char16_t));
        dst += start - from;
        std::memcpy(dst, replacement.utf16(), std::size_t(r) * sizeof(char16_t));
        dst += r;
        from = start + m;
    }
    std::memcpy(dst, src + from, std::size_t(n - from) * sizeof(char16_t));

    // The Layer keeps the replacement length and the old size so mapChar and toSourceRange can
    // undo this step.
    layer.newLength = r;
    layer.oldSize = n;
    m_layers.push_back(std::move(layer));
    m_text.swap(out);
    return count;
}

CorrectedText::Range CorrectedText::mapChar(const Layer &layer, qsizetype offset)
{
    // The last match that starts at or before `offset`.
    std::size_t lo = 0;
    std::size_t hi = layer.oldStarts.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // The binary search finds the last match whose start in the new text is at or before
        // offset.
        if (layer.newStart(mid) <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    // An offset before every match is unchanged.
    if (lo == 0)
        return {offset, 1};
    const std::size_t i = lo - 1;
    const qsizetype newStart = layer.newStart(i);
    // A character inside an inserted replacement maps to the whole matched old span.
    if (offset < newStart + layer.newLength)
        return {layer.oldStarts[i], layer.oldLength};
    // Past an insert, the shift is undone. Take "abXcd" with X replaced by "YYY": offset 5 ('c')
    // gives 5-2-3+2+1 = 3, which is 'c' in the old text.
    return {offset - newStart - layer.newLength + layer.oldStarts[i] + layer.oldLength, 1};
}

CorrectedText::Range CorrectedText::toSourceRange(qsizetype offset) const
{
    offset = std::max<qsizetype>(offset, 0);
    // An offset at or past the end becomes an empty range at the end, and each Layer maps it to
    // its old size.
    Range range = offset < m_text.size() ? Range{offset, 1} : Range{m_text.size(), 0};
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
        if (range.length == 0) {
            range = {layer->oldSize, 0};
            continue;
        }
        const Range first = mapChar(*layer, range.start);
        const Range last = mapChar(*layer, range.start + range.length - 1);
        // The first and last characters are mapped separately and joined, so a range that touches
        // a replacement spans the whole old match.
        range = {first.start, last.start + last.length - first.start};
    }
    return range;
}

QString PronunciationListPath()
{
    return ResourcesFolder() + QStringLiteral("/language.dat");
}

CorrectedText CorrectPronunciationList(const QString &text, QByteArrayView list,
                                       const QString &listName, ErrorRecord &error,
                                       qsizetype maxLength)
{
    ListReader reader(list, listName);
    return correctWith(reader, text, error, maxLength);
}

CorrectedText CorrectPronunciation(const QString &text, ErrorRecord &error)
{
    ListReader reader = ListReader::fromFile(PronunciationListPath());
    return correctWith(reader, text, error, MaxCorrectedLength);
}

void CorrectPronunciation(QString &text)
{
    // Any failure goes to CurrentError, and only the corrected text is kept.
    text = CorrectPronunciation(text, CurrentError).text();
}

DocumentSelection SpokenWordSelection(QStringView document, qsizetype spokenStart,
                                      const CorrectedText &spoken, qsizetype spokenOffset)
{
    const qsizetype docSize = document.size();
    // The spoken span is clamped into the document so every index below is valid.
    const qsizetype spokenLo = std::clamp<qsizetype>(spokenStart, 0, docSize);
    const qsizetype spokenHi =
        std::clamp<qsizetype>(spokenStart + spoken.sourceLength(), spokenLo, docSize);
    // An offset past the spoken text selects nothing, at the end of the span.
    if (spokenOffset >= spoken.text().size())
        return {spokenHi, 0};

    const CorrectedText::Range source = spoken.toSourceRange(spokenOffset);
    qsizetype lo = spokenStart + source.start;
    if (lo >= spokenHi)
        return {spokenHi, 0};
    lo = std::max(lo, spokenLo);
    qsizetype hi = std::clamp(spokenStart + source.start + source.length, lo, spokenHi);

    // The engine may report the blank or the punctuation before a word.
    while (lo < spokenHi && !isWordAt(document, lo))
        ++lo;
    if (lo == spokenHi)
        return {spokenHi, 0};
    // Walks back to the start of the word, so an offset in the middle of a word selects all of it.
    while (lo > spokenLo && isWordAt(document, lo - 1))
        --lo;
    // The selection holds at least one character before it is widened to the word's end.
    hi = std::max(hi, lo + 1);
    while (hi < spokenHi && isWordAt(document, hi))
        ++hi;
    // Trailing punctuation or blanks left by the source range are trimmed.
    while (hi > lo && !isWordAt(document, hi - 1))
        --hi;
    return {lo, hi - lo};
}

// Byte offsets become UTF-16 units, and an odd byte count rounds to the even neighbour: 7 gives 4
// and 5 gives 2; zero or a negative offset gives 0.
qsizetype WordEventOffset(qint32 byteOffset)
{
    if (byteOffset <= 0)
        return 0;
    const qsizetype half = byteOffset / 2;
    // x.5 goes to the even neighbour.
    if (byteOffset % 2 != 0 && half % 2 != 0)
        return half + 1;
    return half;
}
