#include "speaking/SpokenTextMap.h"

#include <algorithm>

namespace
{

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

// The word at or after `offset` of `text`, as [start, end); the empty range at the end when
// there is none.
std::pair<qsizetype, qsizetype> wordIn(QStringView text, qsizetype offset)
{
    const qsizetype size = text.size();
    qsizetype lo = offset;
    if (lo >= size)
        return {size, size};
    // The engine may report the blank or the punctuation before a word.
    while (lo < size && !isWordAt(text, lo))
        ++lo;
    if (lo == size)
        return {size, size};
    while (lo > 0 && isWordAt(text, lo - 1))
        --lo;
    qsizetype hi = std::max(offset, lo) + 1;
    while (hi < size && isWordAt(text, hi))
        ++hi;
    while (hi > lo && !isWordAt(text, hi - 1))
        --hi;
    return {lo, hi};
}

} // namespace

void SpokenTextMap::add(qsizetype documentStart, const QString &text)
{
    Stretch stretch;
    stretch.textOffset = m_size;
    stretch.documentStart = documentStart;
    stretch.text = text;
    m_stretches.push_back(std::move(stretch));
    m_size += text.size();
}

void SpokenTextMap::edited(const DocumentEdit &edit)
{
    for (Stretch &stretch : m_stretches) {
        // Typing is one insertion after another: they add up to one.
        if (!stretch.edits.empty() && edit.removed == 0) {
            DocumentEdit &last = stretch.edits.back();
            if (last.removed == 0 && last.position + last.added == edit.position) {
                last.added += edit.added;
                continue;
            }
        }
        stretch.edits.push_back(edit);
    }
}

qsizetype SpokenTextMap::toDocument(Stretch &stretch, qsizetype offset)
{
    const QString &text = stretch.text;
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const auto isBreak = [&text](qsizetype at) {
        return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n';
    };
    for (; stretch.countedTo < offset; ++stretch.countedTo)
        stretch.breaksBefore += isBreak(stretch.countedTo) ? 1 : 0;
    for (; stretch.countedTo > offset; --stretch.countedTo)
        stretch.breaksBefore -= isBreak(stretch.countedTo - 1) ? 1 : 0;
    return stretch.documentStart + offset - stretch.breaksBefore;
}

std::optional<DocumentSelection> SpokenTextMap::word(qsizetype offset, qsizetype documentLength)
{
    auto after = std::upper_bound(
        m_stretches.begin(), m_stretches.end(), offset,
        [](qsizetype value, const Stretch &stretch) { return value < stretch.textOffset; });
    if (after == m_stretches.begin())
        return std::nullopt;
    Stretch &stretch = *(after - 1);

    const auto [lo, hi] = wordIn(stretch.text, offset - stretch.textOffset);
    qsizetype start = toDocument(stretch, lo);
    qsizetype end = toDocument(stretch, hi);
    for (const DocumentEdit &edit : stretch.edits) {
        if (end <= edit.position)
            continue;
        if (start >= edit.position + edit.removed) {
            start += edit.added - edit.removed;
            end += edit.added - edit.removed;
            continue;
        }
        return std::nullopt;
    }
    const qsizetype last = std::max<qsizetype>(0, documentLength);
    start = std::min(start, last);
    end = std::min(end, last);
    return DocumentSelection{start, end - start};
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
