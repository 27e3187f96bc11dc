/*
 * Converts between UTF-16 text and a single-byte code page: bytes below 0x80 and from 0xA0 to 0xFF
 * stand for the code point of the same value, bytes 0x80 to 0x9F for kHighTable's entries. encode
 * writes "?" for a character no byte stands for, and canEncode tells beforehand whether any such
 * character is present.
 */
#include "platform/CodePage.h"

#include <array>

namespace {

// 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returns the byte for c, or -1 when none has it; the table is searched linearly.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

namespace CodePage {

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighTable[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encode(QStringView text)
{
    // Sized for one byte per UTF-16 unit and truncated afterwards, since a surrogate pair gives
    // one byte for two units.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair is one character and becomes one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // For a pair, c is still the high surrogate, which no byte stands for, so the pair yields
        // "?".
        const int b = byteFor(c);
        out[n++] = b < 0 ? '?' : static_cast<char>(b);
    }
    bytes.truncate(n);
    return bytes;
}

bool canEncode(QStringView text)
{
    // Checks each UTF-16 unit on its own, so any surrogate makes the result false.
    for (QChar c : text) {
        if (byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace CodePage
