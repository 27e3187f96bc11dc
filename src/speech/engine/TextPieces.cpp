#include "engine/TextPieces.h"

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
    case u';':
    case u':':
    case u'\n':
    case u'\r':
    case u'\x3002': // ideographic full stop
    case u'\xff01':
    case u'\xff1f':
    case u'\x0964': // danda
        return true;
    default:
        return false;
    }
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\xa0';
}

} // namespace

Piece next(QStringView text, qsizetype start, qsizetype minLength, qsizetype maxLength)
{
    const qsizetype size = text.size();
    if (size - start <= maxLength) {
        // Still prefer a sentence break, so that long texts come in pieces of similar size.
        if (size - start <= minLength)
            return {size, true};
    }
    const qsizetype limit = std::min(size, start + maxLength);
    qsizetype lastBlank = -1;
    for (qsizetype i = start; i < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (isBlank(c))
            lastBlank = i + 1;
        if (isSentenceMark(c) && i + 1 - start >= minLength) {
            // The break needs a blank after the mark ("3.5" and "e.g." inside words stay).
            qsizetype j = i + 1;
            if (c != u'\n' && c != u'\r' && c < 0x3000) {
                if (j < size && !isBlank(text[j].unicode()))
                    continue;
            }
            while (j < size && isBlank(text[j].unicode()))
                ++j;
            return {j, true};
        }
    }
    if (limit == size)
        return {size, true};
    if (lastBlank > start)
        return {lastBlank, false};
    qsizetype cut = limit;
    if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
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
        out.codePointOffsets.push_back(qint32(i));
        char32_t cp = piece[i].unicode();
        qsizetype step = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && piece[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(char16_t(cp), piece[i + 1].unicode());
            step = 2;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD;
        } else if (cp == 0) {
            cp = u' ';
        }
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
