#include "text/Pronunciation.h"

#include "program/ProgramFolder.h"
#include "text/ListReader.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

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
        if (!QChar::requiresSurrogates(lower))
            p[i] = QChar(char16_t(lower));
    }
}

QString lowered(QStringView text)
{
    QString out = text.toString();
    lowerInPlace(out.data(), out.size());
    return out;
}

// Horspool search over UTF-16, with the skip table indexed by the low byte of a character
// (the shortest skip among characters sharing a byte, so no match is ever skipped). Long
// search forms, whose worst case under Horspool grows with their length, use Knuth-Morris-
// Pratt, which never looks at a character of the text twice.
class Searcher
{
public:
    static constexpr qsizetype LongNeedle = 32;

    explicit Searcher(QStringView needle) : m_needle(needle)
    {
        const qsizetype m = needle.size();
        if (m > LongNeedle) {
            m_border.assign(std::size_t(m), 0);
            qsizetype k = 0;
            for (qsizetype i = 1; i < m; ++i) {
                while (k > 0 && needle[i] != needle[k])
                    k = m_border[std::size_t(k - 1)];
                if (needle[i] == needle[k])
                    ++k;
                m_border[std::size_t(i)] = k;
            }
            return;
        }
        m_skip.fill(quint16(m));
        for (qsizetype i = 0; i + 1 < m; ++i)
            m_skip[needle[i].unicode() & 0xFF] = quint16(m - 1 - i);
    }

    // Starts of the non-overlapping occurrences lying wholly in [from, to), left to right;
    // returns where a further search has to start.
    qsizetype findAll(QStringView text, qsizetype from, qsizetype to,
                      std::vector<qsizetype> &out) const
    {
        const qsizetype m = m_needle.size();
        if (m == 0)
            return to;
        const char16_t *t = text.utf16();
        const char16_t *p = m_needle.utf16();
        if (m > LongNeedle)
            return findLong(t, from, to, out);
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
#if defined(__SSE2__)
        pos = findWide(t, pos, to, out);
#endif
        while (pos <= to - m) {
            const char16_t c = t[pos + m - 1];
            if (c == last && std::memcmp(t + pos, p, headBytes) == 0) {
                out.push_back(pos);
                pos += m;
            } else {
                pos += m_skip[c & 0xFF];
            }
        }
        return pos;
    }

private:
#if defined(__SSE2__)
    // Eight places at a time: only where both the first and the last character match is the
    // rest compared. Stops where fewer than eight places with room for the whole form remain.
    qsizetype findWide(const char16_t *t, qsizetype pos, qsizetype to,
                       std::vector<qsizetype> &out) const
    {
        const qsizetype m = m_needle.size();
        const char16_t *p = m_needle.utf16();
        const __m128i first = _mm_set1_epi16(short(p[0]));
        const __m128i last = _mm_set1_epi16(short(p[m - 1]));
        const std::size_t middleBytes = std::size_t(m - 2) * sizeof(char16_t);
        while (pos + m - 1 + 8 <= to) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + pos));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + pos + m - 1));
            auto mask = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
            qsizetype next = pos + 8;
            while (mask != 0) {
                const qsizetype at = pos + std::countr_zero(mask) / 2;
                if (std::memcmp(t + at + 1, p + 1, middleBytes) == 0) {
                    out.push_back(at);
                    // No overlap: go on after the match, which may be inside these eight.
                    next = at + m;
                    break;
                }
                mask &= mask - 1;
                mask &= mask - 1;
            }
            pos = next;
        }
        return pos;
    }
#endif

    qsizetype findLong(const char16_t *t, qsizetype from, qsizetype to,
                       std::vector<qsizetype> &out) const
    {
        const qsizetype m = m_needle.size();
        const char16_t *p = m_needle.utf16();
        qsizetype matched = 0;
        for (qsizetype i = from; i < to; ++i) {
            while (matched > 0 && t[i] != p[matched])
                matched = m_border[std::size_t(matched - 1)];
            if (t[i] == p[matched])
                ++matched;
            if (matched == m) {
                out.push_back(i + 1 - m);
                matched = 0;
            }
        }
        // A match begun before `to` may still end after it.
        return to - matched;
    }

    QStringView m_needle;
    std::array<quint16, 256> m_skip{};
    std::vector<qsizetype> m_border;
};

const QString kCrlfMark = QStringLiteral("%crlf");
const QString kCrlf = QStringLiteral("\r\n");

bool isWordCore(QChar c)
{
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
    return isConnector(text[i]) && i > 0 && i + 1 < text.size() && isWordCore(text[i - 1]) &&
           isWordCore(text[i + 1]);
}

} // namespace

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
    std::vector<qsizetype> matches;
    Searcher(search).findAll(m_text, 0, m_text.size(), matches);
    return apply(matches, search.size(), replacement, maxLength);
}

qsizetype CorrectedText::replaceAllAroundLastInserts(QStringView search, QStringView replacement,
                                                     qsizetype maxLength)
{
    const qsizetype m = search.size();
    std::vector<qsizetype> matches;
    const Searcher searcher(search);
    // Matches may start up to m - 1 characters before an insert and anywhere inside it;
    // searching the stretches in order with one running position keeps the left-to-right,
    // no-overlap choice of a full search.
    qsizetype from = 0;
    for (qsizetype insert : m_lastInserts) {
        const qsizetype begin = std::max(from, insert - (m - 1));
        const qsizetype end = std::min(m_text.size(), insert + m_lastInsertLength + (m - 1));
        if (end - begin < m)
            continue;
        from = searcher.findAll(m_text, begin, end, matches);
    }
    return apply(matches, m, replacement, maxLength);
}

qsizetype CorrectedText::apply(std::vector<qsizetype> &matches, qsizetype searchLength,
                               QStringView replacement, qsizetype maxLength)
{
    const auto count = qsizetype(matches.size());
    if (count == 0)
        return 0;
    const qsizetype m = searchLength;
    const qsizetype r = replacement.size();
    const qsizetype n = m_text.size();
    if (r > m && (r - m) > (maxLength - n) / count)
        return -1;
    const qsizetype newSize = n + count * (r - m);

    QString &out = m_spare;
    // A buffer still shared with the caller's text would be copied first.
    if (!out.isDetached())
        out = QString();
    out.resize(newSize);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const char16_t *src = reinterpret_cast<const char16_t *>(m_text.constData());
    qsizetype from = 0;
    for (qsizetype start : matches) {
        std::memcpy(dst, src + from, std::size_t(start - from) * sizeof(char16_t));
        dst += start - from;
        std::memcpy(dst, replacement.utf16(), std::size_t(r) * sizeof(char16_t));
        dst += r;
        from = start + m;
    }
    std::memcpy(dst, src + from, std::size_t(n - from) * sizeof(char16_t));
    m_text.swap(out);

    composeMap(matches, m, r);
    // From here on the matches are where the inserts now stand.
    for (qsizetype i = 0; i < count; ++i)
        matches[std::size_t(i)] += i * (r - m);
    m_lastInserts.swap(matches);
    m_lastInsertLength = r;
    return count;
}

void CorrectedText::composeMap(const std::vector<qsizetype> &matches, qsizetype m, qsizetype r)
{
    std::vector<Piece> &pieces = m_pieces;
    // The source of one character of the text before this rewrite.
    auto sourceOf = [&pieces](qsizetype offset) -> Range {
        auto after = std::upper_bound(
            pieces.begin(), pieces.end(), offset,
            [](qsizetype value, const Piece &piece) { return value < piece.start; });
        if (after == pieces.begin())
            return {offset, 1};
        const Piece &p = *(after - 1);
        if (offset < p.start + p.length)
            return {p.sourceStart, p.sourceLength};
        return {offset - p.start - p.length + p.sourceStart + p.sourceLength, 1};
    };

    std::vector<Piece> &out = m_sparePieces;
    out.clear();
    out.reserve(pieces.size() + 2 * matches.size());
    auto push = [&out](const Piece &piece) {
        // Deletions side by side become one.
        if (piece.length == 0 && !out.empty() && out.back().length == 0 &&
            out.back().start == piece.start) {
            out.back().sourceLength =
                piece.sourceStart + piece.sourceLength - out.back().sourceStart;
            return;
        }
        out.push_back(piece);
    };

    std::size_t j = 0;
    qsizetype shift = 0;
    for (qsizetype at : matches) {
        while (j < pieces.size() && pieces[j].start + pieces[j].length <= at) {
            Piece piece = pieces[j++];
            piece.start += shift;
            push(piece);
        }
        const Range first = sourceOf(at);
        const Range last = sourceOf(at + m - 1);
        // A piece reaching into the match from the left keeps its part before the match...
        if (j < pieces.size() && pieces[j].start < at) {
            push({pieces[j].start + shift, at - pieces[j].start, pieces[j].sourceStart,
                  pieces[j].sourceLength});
        }
        // ...pieces inside it are swallowed, and one reaching out of it keeps its part after.
        while (j < pieces.size() && pieces[j].start < at + m) {
            Piece &piece = pieces[j];
            const qsizetype end = piece.start + piece.length;
            if (end > at + m) {
                piece.length = end - (at + m);
                piece.start = at + m;
                break;
            }
            ++j;
        }
        push({at + shift, r, first.start, last.start + last.length - first.start});
        shift += r - m;
    }
    while (j < pieces.size()) {
        Piece piece = pieces[j++];
        piece.start += shift;
        push(piece);
    }
    pieces.swap(out);
}

CorrectedText::Range CorrectedText::toSourceRange(qsizetype offset) const
{
    offset = std::max<qsizetype>(offset, 0);
    if (offset >= m_text.size())
        return {m_sourceLength, 0};
    auto after =
        std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                         [](qsizetype value, const Piece &piece) { return value < piece.start; });
    if (after == m_pieces.begin())
        return {offset, 1};
    const Piece &p = *(after - 1);
    if (offset < p.start + p.length)
        return {p.sourceStart, p.sourceLength};
    return {offset - p.start - p.length + p.sourceStart + p.sourceLength, 1};
}

qsizetype MaxCorrectedLength(qsizetype textLength)
{
    return std::max<qsizetype>(qsizetype(1) << 24, 4 * textLength);
}

QString PronunciationListPath(const ProgramFolder &folder)
{
    return folder.resource(QStringLiteral("language.dat"));
}

std::shared_ptr<const PronunciationList>
PronunciationList::readAll(ListReader &reader, const QString &listName, ErrorRecord &error)
{
    auto result = std::make_shared<PronunciationList>();
    result->m_name = listName;
    std::array<ListField, 2> record;
    while (!reader.atEnd() && reader.readRecord(record.data(), 2)) {
        result->m_records.push_back(
            {lowered(record[0].text), lowered(record[1].text), reader.recordLine()});
    }
    if (reader.failed())
        error = reader.error();
    return result;
}

std::shared_ptr<const PronunciationList>
PronunciationList::read(QByteArrayView list, const QString &listName, ErrorRecord &error)
{
    ListReader reader(list, listName);
    return readAll(reader, listName, error);
}

std::shared_ptr<const PronunciationList> PronunciationList::fromFile(const QString &listPath,
                                                                     ErrorRecord &error)
{
    ListReader reader = ListReader::fromFile(listPath);
    return readAll(reader, QFileInfo(listPath).fileName(), error);
}

CorrectedText PronunciationList::correct(const QString &text, ErrorRecord &error,
                                         qsizetype maxLength) const
{
    CorrectedText result(text);
    if (m_records.empty())
        return result;
    if (maxLength < 0)
        maxLength = MaxCorrectedLength(text.size());
    result.lowerCase();
    bool mayHoldMark = true;
    bool firstMarkSearch = true;
    for (const Record &record : m_records) {
        if (!record.search.isEmpty()) {
            const qsizetype count = result.replaceAll(record.search, record.replacement, maxLength);
            if (count < 0) {
                error.set(ErrorNumber::OutOfMemory,
                          QStringLiteral("%1, line %2: the corrected text grows too long")
                              .arg(m_name)
                              .arg(record.line));
                break;
            }
            mayHoldMark = mayHoldMark || count > 0;
        }
        // Turning marks into line breaks never makes a new mark, so the text needs another
        // look only after a record has changed it.
        if (mayHoldMark) {
            if (firstMarkSearch)
                result.replaceAll(kCrlfMark, kCrlf, maxLength);
            else
                result.replaceAllAroundLastInserts(kCrlfMark, kCrlf, maxLength);
            firstMarkSearch = false;
            mayHoldMark = false;
        }
    }
    return result;
}

CorrectedText CorrectPronunciationList(const QString &text, QByteArrayView list,
                                       const QString &listName, ErrorRecord &error,
                                       qsizetype maxLength)
{
    return PronunciationList::read(list, listName, error)->correct(text, error, maxLength);
}

CorrectedText CorrectPronunciation(const QString &text, const QString &listPath, ErrorRecord &error)
{
    return PronunciationList::fromFile(listPath, error)->correct(text, error);
}

DocumentSelection SpokenWordSelection(QStringView document, qsizetype spokenStart,
                                      const CorrectedText &spoken, qsizetype spokenOffset)
{
    const qsizetype docSize = document.size();
    const qsizetype spokenLo = std::clamp<qsizetype>(spokenStart, 0, docSize);
    const qsizetype spokenHi =
        std::clamp<qsizetype>(spokenStart + spoken.sourceLength(), spokenLo, docSize);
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
    while (lo > spokenLo && isWordAt(document, lo - 1))
        --lo;
    hi = std::max(hi, lo + 1);
    while (hi < spokenHi && isWordAt(document, hi))
        ++hi;
    while (hi > lo && !isWordAt(document, hi - 1))
        --hi;
    return {lo, hi - lo};
}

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
