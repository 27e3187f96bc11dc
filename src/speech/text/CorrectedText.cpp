#include "text/CorrectedText.h"

#include "text/TextSearch.h"

#include <algorithm>
#include <cstring>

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

} // namespace

QString LowerCased(QStringView text)
{
    QString out = text.toString();
    lowerInPlace(out.data(), out.size());
    return out;
}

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
    TextSearch(search).findAll(m_text, 0, m_text.size(), matches);
    return apply(matches, search.size(), replacement, maxLength);
}

qsizetype CorrectedText::replaceAllAroundLastInserts(QStringView search, QStringView replacement,
                                                     qsizetype maxLength)
{
    const qsizetype m = search.size();
    std::vector<qsizetype> matches;
    const TextSearch searcher(search);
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
        // The source of the characters of the text before this rewrite.
        const Range first = sourceOf(pieces, at);
        const Range last = sourceOf(pieces, at + m - 1);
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

CorrectedText::Range CorrectedText::sourceOf(const std::vector<Piece> &pieces, qsizetype offset)
{
    auto after =
        std::upper_bound(pieces.begin(), pieces.end(), offset,
                         [](qsizetype value, const Piece &piece) { return value < piece.start; });
    if (after == pieces.begin())
        return {offset, 1};
    const Piece &p = *(after - 1);
    if (offset < p.start + p.length)
        return {p.sourceStart, p.sourceLength};
    return {offset - p.start - p.length + p.sourceStart + p.sourceLength, 1};
}

CorrectedText::Range CorrectedText::toSourceRange(qsizetype offset) const
{
    offset = std::max<qsizetype>(offset, 0);
    if (offset >= m_text.size())
        return {m_sourceLength, 0};
    return sourceOf(m_pieces, offset);
}
