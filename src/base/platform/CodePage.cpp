/*
 * Converts between QString and Windows-1252 bytes using a fixed table for the range 0x80–0x9F.
 * Every other byte value maps to the code point with the same number. decode maps each byte to
 * exactly one character. encode and canEncode both test 32 UTF-16 units at a time for pure ASCII
 * and fall back to a per-character lookup with byteFor for any block that is not.
 */
#include "platform/CodePage.h"

#include <array>

namespace
{

// 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteFor(char16_t c)
{
    // The ranges below 0x80 and 0xA0–0xFF encode to the same byte value. Only the remaining
    // characters are searched for in the 32-entry table, and a character found nowhere gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

constexpr qsizetype kBlock = 32;

bool isAsciiBlock(const char16_t *in)
{
    // OR-ing all the units gives a value below 0x80 exactly when every unit is below 0x80. The
    // caller must ensure that 32 units can be read starting at in.
    char16_t any = 0;
    for (qsizetype k = 0; k < kBlock; ++k)
        any |= in[k];
    return any < 0x80;
}

} // namespace

namespace CodePage
{

QString decode(QByteArrayView bytes)
{
    // Each byte becomes exactly one QChar, so the result has the same length as the input and
    // every slot is written.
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
    // Each step writes at most one byte for each unit it consumes: a surrogate pair consumes two
    // units and writes one byte. The output therefore never outgrows this buffer, and the truncate
    // below trims it to the bytes actually written.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII goes in whole blocks, which the compiler turns into vector code.
        if (i + kBlock <= size && isAsciiBlock(in + i)) {
            for (qsizetype k = 0; k < kBlock; ++k)
                out[n + k] = static_cast<char>(in[i + k]);
            n += kBlock;
            i += kBlock;
            continue;
        }
        const char16_t c = in[i];
        // A surrogate pair is one character and becomes one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
            ++i;
        // For a pair, c is still the high surrogate, and byteFor returns -1 for it. A lone
        // surrogate also gives -1, so both become '?'.
        const int b = byteFor(c);
        out[n++] = b < 0 ? '?' : static_cast<char>(b);
        ++i;
    }
    bytes.truncate(n);
    return bytes;
}

bool canEncode(QStringView text)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Whole blocks are checked first. A block that is not pure ASCII is checked unit by unit, so
    // any surrogate or character missing from the table ends the check with false.
    for (; i + kBlock <= size; i += kBlock) {
        if (isAsciiBlock(in + i))
            continue;
        for (qsizetype k = i; k < i + kBlock; ++k) {
            if (byteFor(in[k]) < 0)
                return false;
        }
    }
    // The last units, fewer than 32, are always checked one by one. Empty text reaches this point
    // and gives true.
    for (; i < size; ++i) {
        if (byteFor(in[i]) < 0)
            return false;
    }
    return true;
}

} // namespace CodePage
