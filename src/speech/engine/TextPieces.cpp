/*
 * Scans UTF-16 text for sentence marks, closing quotes and runs of blanks, to cut it into pieces
 * and to find sentence starts. next and startAfter apply the same rules: a sentence ends at a
 * mark, any further marks and closers, then a blank unless the mark is at or above U+3000; an
 * empty line also ends one. The two must change together. sentenceStart and lastBreak call
 * startAfter and next repeatedly, and encode turns a piece into UTF-8 with a UTF-16 offset for
 * each code point.
 */
#include "engine/TextPieces.h"

#include <algorithm>

namespace TextPieces
{

namespace
{

bool isSentenceMark(char16_t c)
{
    switch (c) {
    case u'.':
    case u'!':
    case u'?':
    case u'\x3002': // ideographic full stop
    case u'\xff01':
    case u'\xff0e':
    case u'\xff1f':
    case u'\x0964': // danda
    case u'\x0965':
        return true;
    default:
        return false;
    }
}

// Marks of languages that write no blank after a sentence.
bool endsWithoutBlank(char16_t c)
{
    // U+3002 and the fullwidth marks pass; the danda (U+0964) does not, so it needs a blank after
    // it, like '.'.
    return c >= 0x3000;
}

// What may close a sentence after its mark: quotes and brackets.
bool isCloser(char16_t c)
{
    switch (c) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case u'\x00bb': // »
    case u'\x2019':
    case u'\x201d':
    case u'\x300d':
    case u'\x300f':
        return true;
    default:
        return false;
    }
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\x2029';
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\xa0' || isLineBreak(c);
}

// Past the blanks from `at`, and how many lines end among them (CR LF counting once).
qsizetype skipBlanks(QStringView text, qsizetype at, int *lineEnds)
{
    int ends = 0;
    for (; at < text.size() && isBlank(text[at].unicode()); ++at) {
        const char16_t c = text[at].unicode();
        // A CR counts only when no LF follows it, so "\r\n\r\n" gives two line ends, which is an
        // empty line.
        if (c == u'\n' || c == u'\x2029' ||
            (c == u'\r' && !(at + 1 < text.size() && text[at + 1] == u'\n')))
            ++ends;
    }
    if (lineEnds)
        *lineEnds = ends;
    return at;
}

// The start of the first sentence after `from`, which is a sentence start; text.size() when
// there is none.
qsizetype startAfter(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size;) {
        const char16_t c = text[i].unicode();
        if (isBlank(c)) {
            int lineEnds = 0;
            const qsizetype after = skipBlanks(text, i, &lineEnds);
            // Two line ends within one run of blanks make a paragraph break; at the text's end it
            // starts no sentence.
            if (lineEnds >= 2 && after > from && after < size)
                return after;
            i = after;
            continue;
        }
        ++i;
        if (!isSentenceMark(c))
            continue;
        while (i < size && (isSentenceMark(text[i].unicode()) || isCloser(text[i].unicode())))
            ++i;
        // In "3.5" a digit follows the mark, so scanning goes on.
        if (!endsWithoutBlank(c) && i < size && !isBlank(text[i].unicode()))
            continue;
        const qsizetype after = skipBlanks(text, i, nullptr);
        if (after < size)
            return after;
        i = after;
    }
    return size;
}

} // namespace

// Walks sentence starts from 0, so the cost grows with the position. For "Hi. Yo." and at 5,
// startAfter gives 4, then 7 (the end), so 4 is returned.
qsizetype sentenceStart(QStringView text, qsizetype at)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype next = startAfter(text, start);
        if (next > at || next >= text.size())
            return start;
        start = next;
    }
}

qsizetype nextSentenceStart(QStringView text, qsizetype at)
{
    return startAfter(text, sentenceStart(text, at));
}

Piece next(QStringView text, qsizetype start, qsizetype minLength, qsizetype maxLength)
{
    const qsizetype size = text.size();
    const qsizetype limit = std::min(size, start + maxLength);
    qsizetype lastBlank = -1;
    bool spoken = false; // something but blanks in the piece so far
    for (qsizetype i = start; i < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (isBlank(c)) {
            int lineEnds = 0;
            const qsizetype after = skipBlanks(text, i, &lineEnds);
            // An empty line ends a paragraph, however short the piece.
            if (spoken && lineEnds >= 2)
                return {after, true};
            // A cut after this run of blanks, clipped to limit, is kept for when no sentence ends
            // within reach; i then resumes after the run.
            lastBlank = std::min(after, limit);
            i = after - 1;
            continue;
        }
        spoken = true;
        // Length counts from start through the mark, so with minLength 160 a mark 100 characters
        // in is passed over and short sentences join.
        if (!isSentenceMark(c) || i + 1 - start < minLength)
            continue;
        // The break needs a blank after the mark ("3.5" and "e.g." inside words stay).
        qsizetype j = i + 1;
        while (j < size && (isSentenceMark(text[j].unicode()) || isCloser(text[j].unicode())))
            ++j;
        if (!endsWithoutBlank(c) && j < size && !isBlank(text[j].unicode()))
            continue;
        // The piece takes the blanks after the mark, so the next piece starts at a word.
        return {skipBlanks(text, j, nullptr), true};
    }
    if (limit == size)
        return {size, true};
    if (lastBlank > start)
        return {lastBlank, false};
    qsizetype cut = limit;
    // limit is below size here, so text[cut] exists; a cut between a high and a low surrogate
    // moves back by one.
    if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return {cut, false};
}

Piece nextInPart(QStringView part, qsizetype start, bool partEndsSentence)
{
    Piece piece = next(part, start);
    // A part cut inside a sentence ends its last piece without a pause.
    if (piece.end == part.size() && !partEndsSentence)
        piece.sentenceEnd = false;
    return piece;
}

qsizetype blanksBefore(QStringView text, qsizetype at, qsizetype most)
{
    qsizetype count = 0;
    while (count < most && at - count > 0 && isBlank(text[at - count - 1].unicode()))
        ++count;
    return count;
}

Piece lastBreak(QStringView text)
{
    Piece best;
    for (qsizetype at = 0; at < text.size();) {
        // With minLength 1 and maxLength covering the rest of the text, limit is the text's size,
        // so each call returns the first sentence or paragraph end, or the text's end.
        const Piece piece = next(text, at, 1, text.size() - at);
        if (piece.end >= text.size())
            break;
        best = piece;
        at = piece.end;
    }
    if (best.end > 0)
        return best;
    for (qsizetype i = text.size(); i > 0; --i) {
        if (isBlank(text[i - 1].unicode()))
            return {i, false};
    }
    // A high surrogate at the end is left out, so a pair split across parts stays whole in the
    // next part.
    qsizetype cut = text.size();
    if (cut > 1 && text[cut - 1].isHighSurrogate())
        --cut;
    return {cut, false};
}

void encode(QStringView piece, Encoded &out)
{
    out.utf8.clear();
    out.utf8.reserve(piece.size() * 3 / 2 + 8);
    out.codePointOffsets.clear();
    out.codePointOffsets.reserve(piece.size() + 1);
    const qsizetype n = piece.size();
    for (qsizetype i = 0; i < n;) {
        // The offset is pushed before encoding, so a surrogate pair takes one entry: for "a", a
        // pair and "b" the offsets are 0, 1, 3 and then 4.
        out.codePointOffsets.push_back(qint32(i));
        char32_t cp = piece[i].unicode();
        qsizetype step = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && piece[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(char16_t(cp), piece[i + 1].unicode());
            step = 2;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        } else if (cp == 0 || cp == u'\n' || cp == u'\r' || cp == 0x2029) {
            // Lines are the file's, not the speaker's: the voice pauses at sentences and at
            // the piece's end, which an empty line makes.
            cp = u' ';
        }
        // UTF-8 by hand: U+00E9 takes the second branch as C3 A9.
        if (cp < 0x80) {
            out.utf8.append(char(cp));
        } else if (cp < 0x800) {
            out.utf8.append(char(0xC0 | (cp >> 6)));
            out.utf8.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.utf8.append(char(0xE0 | (cp >> 12)));
            out.utf8.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.utf8.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.utf8.append(char(0xF0 | (cp >> 18)));
            out.utf8.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.utf8.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.utf8.append(char(0x80 | (cp & 0x3F)));
        }
        i += step;
    }
    out.codePointOffsets.push_back(qint32(n));
}

} // namespace TextPieces
