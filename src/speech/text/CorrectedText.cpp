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
    m_lowerValid = false;
}

void CorrectedText::replaceLoneSurrogates()
{
    for (QString *text : {&m_text, &m_lower}) {
        if (text == &m_lower && !m_lowerValid)
            continue;
        for (qsizetype i = 0; i < text->size(); ++i) {
            const QChar c = text->at(i);
            if (c.isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                (*text)[i] = QChar::ReplacementCharacter;
        }
    }
}

const QString &CorrectedText::lowerText()
{
    if (!m_lowerValid) {
        m_lower = m_text;
        // A buffer still shared with the text would be changed under it.
        m_lower.detach();
        lowerInPlace(m_lower.data(), m_lower.size());
        m_lowerValid = true;
    }
    return m_lower;
}

std::vector<CorrectedText::Edit> CorrectedText::editsAt(const std::vector<qsizetype> &starts,
                                                        qsizetype length,
                                                        QStringView replacement) const
{
    std::vector<Edit> edits;
    edits.reserve(starts.size());
    for (qsizetype start : starts)
        edits.push_back({start, length, replacement});
    return edits;
}

qsizetype CorrectedText::replaceAll(QStringView search, QStringView replacement,
                                    qsizetype maxLength)
{
    std::vector<qsizetype> matches;
    TextSearch(search).findAll(m_text, 0, m_text.size(), matches);
    return apply(editsAt(matches, search.size(), replacement), false, maxLength);
}

qsizetype CorrectedText::replaceAllCaseBlind(QStringView search, QStringView replacement,
                                             qsizetype maxLength)
{
    std::vector<qsizetype> matches;
    const QString &lower = lowerText();
    TextSearch(search).findAll(lower, 0, lower.size(), matches);
    return apply(editsAt(matches, search.size(), replacement), true, maxLength);
}

qsizetype CorrectedText::replaceAllAroundLastInserts(QStringView search, QStringView replacement,
                                                     qsizetype maxLength, bool caseBlind)
{
    const qsizetype m = search.size();
    const QString &text = caseBlind ? lowerText() : m_text;
    std::vector<qsizetype> matches;
    const TextSearch searcher(search);
    // Matches may start up to m - 1 characters before an insert and anywhere inside it;
    // searching the stretches in order with one running position keeps the left-to-right,
    // no-overlap choice of a full search.
    qsizetype from = 0;
    for (const Insert &insert : m_lastInserts) {
        const qsizetype begin = std::max(from, insert.start - (m - 1));
        const qsizetype end = std::min(text.size(), insert.start + insert.length + (m - 1));
        if (end - begin < m)
            continue;
        from = searcher.findAll(text, begin, end, matches);
    }
    return apply(editsAt(matches, m, replacement), caseBlind, maxLength);
}

qsizetype CorrectedText::replace(const std::vector<Edit> &edits, qsizetype maxLength)
{
    return apply(edits, false, maxLength);
}

namespace
{

// `source` with `edits` applied, written into `out` (resized to `newSize`); `replacement`,
// when not null, stands in for every edit's own.
void splice(const QString &source, QString &out, const std::vector<CorrectedText::Edit> &edits,
            qsizetype newSize, QStringView replacement = {})
{
    // A buffer still shared with another text would be copied first.
    if (!out.isDetached())
        out = QString();
    out.resize(newSize);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const char16_t *src = reinterpret_cast<const char16_t *>(source.constData());
    // memcpy may not be handed a null pointer even for nothing: an empty spoken form has none.
    const auto copy = [&dst](const char16_t *from, qsizetype count) {
        if (count > 0)
            std::memcpy(dst, from, std::size_t(count) * sizeof(char16_t));
        dst += count;
    };
    qsizetype from = 0;
    for (const CorrectedText::Edit &edit : edits) {
        const QStringView inserted = replacement.isNull() ? edit.replacement : replacement;
        copy(src + from, edit.start - from);
        copy(inserted.utf16(), inserted.size());
        from = edit.start + edit.length;
    }
    copy(src + from, source.size() - from);
}

} // namespace

qsizetype CorrectedText::apply(const std::vector<Edit> &edits, bool keepLower, qsizetype maxLength)
{
    const auto count = qsizetype(edits.size());
    if (count == 0)
        return 0;
    const qsizetype n = m_text.size();
    // Each edit lies in the text and each replacement in memory, so 64 bits hold the sum.
    qsizetype growth = 0;
    for (const Edit &edit : edits)
        growth += edit.replacement.size() - edit.length;
    if (growth > 0 && growth > maxLength - n)
        return -1;
    const qsizetype newSize = n + growth;

    splice(m_text, m_spare, edits, newSize);
    m_text.swap(m_spare);
    if (keepLower && m_lowerValid) {
        splice(m_lower, m_spareLower, edits, newSize);
        m_lower.swap(m_spareLower);
    } else {
        m_lowerValid = false;
    }

    composeMap(edits);
    // From here on the inserts are where they now stand.
    m_lastInserts.clear();
    m_lastInserts.reserve(edits.size());
    qsizetype shift = 0;
    for (const Edit &edit : edits) {
        m_lastInserts.push_back({edit.start + shift, edit.replacement.size()});
        shift += edit.replacement.size() - edit.length;
    }
    return count;
}

void CorrectedText::composeMap(const std::vector<Edit> &edits)
{
    std::vector<Piece> &pieces = m_pieces;
    std::vector<Piece> &out = m_sparePieces;
    out.clear();
    out.reserve(pieces.size() + 2 * edits.size());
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
    for (const Edit &edit : edits) {
        const qsizetype at = edit.start;
        const qsizetype m = edit.length;
        const qsizetype r = edit.replacement.size();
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
